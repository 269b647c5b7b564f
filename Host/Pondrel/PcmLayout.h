// Where the frames of uncompressed sound are. It works chunk by chunk and never makes a record for a frame.
#pragma once

#include "Timeline.h"

namespace QT {

class PcmLayout {
public:
    // The tables must outlive it. The sound has a sample format, channels and a rate.
    PcmLayout(const SampleTables& tables, const SoundDescription& sound, uint32_t timescale);

    uint64_t SizeOf(const Chunk& chunk) const { return FramesIn(chunk) * mBytesPerFrame; }
    uint64_t CountFrames(const Timeline& timeline) const;
    AudioRanges ListRanges(const Timeline& timeline) const;

private:
    uint64_t FramesIn(const Chunk& chunk) const;
    uint64_t ToFrames(int64_t length) const;
    uint64_t FrameAt(int64_t displayTime) const;

    const SampleTables& mTables;
    uint32_t mBytesPerFrame;
    bool mSamplesAreFrames = false;
    uint64_t mFrameCount = 0;
};

} // namespace QT
