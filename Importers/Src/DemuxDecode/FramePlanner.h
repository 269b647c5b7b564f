// Decides which frames one request decodes and keeps, and whether the demultiplexer must seek for them.
#pragma once

#include "DecoderSession.h"

namespace tovrin {

struct PlannedFrame {
    DisplayIndex display;
    uint32_t frameNumber = 0;
    int32_t frameCount = 0; // of the numbers that it is cached under
};

struct FramePlan {
    std::map<CodingIndex, PlannedFrame> frames;
    std::optional<SampleLocation> seek; // the frame whose key frame to go to
};

class FramePlanner {
public:
    FramePlanner(VideoIndex& index, const DecoderSession& session, const PendingFrames& pending)
        : mIndex(index), mSession(session), mPending(pending)
    {}

    void SetFrameMapper(FrameMapper mapper) { mFrameMapper = std::move(mapper); }

    // The target, and those of the next frames that have to be decoded before it anyway. Nothing without a
    // frame mapper, or when the demultiplexer doesn't know one of them.
    std::optional<FramePlan> Reposition(const FrameRequest& request);
    VideoStatus ApplyReposition(const FramePlan& plan);
    bool NeedsReposition(CodingIndex key, CodingIndex lowestNeeded) const;
    // Makes the next request seek, if there is a key frame at or before this one.
    VideoStatus SeekToKeyFrame(DisplayIndex frame);

private:
    std::optional<PlannedFrame> PlanFrame(DisplayIndex display, const FrameRequest& request) const;
    void AnnounceSeek(const SampleLocation& target, const SampleLocation& earliest) const;

    VideoIndex& mIndex;
    const DecoderSession& mSession;
    const PendingFrames& mPending;
    FrameMapper mFrameMapper;
};

} // namespace tovrin
