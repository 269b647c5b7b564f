/*
 * Finds uncompressed sound in the file by counting frames. The constructor decides whether a
 * sample is one frame or a packet of them, and the other methods build on that choice. Timeline
 * positions become frame numbers in proportion to the media's duration, and ListRanges() cuts the
 * chunks to the frames played.
 */
#include "PcmLayout.h"

#include <climits>

namespace QT {

PcmLayout::PcmLayout(const SampleTables& tables, const SoundDescription& sound, uint32_t timescale)
    : mTables(tables), mBytesPerFrame(sound.channelCount * sound.sampleSizeInBits / CHAR_BIT)
{
    // QuickTime counts frames and gives them a size that means nothing, often 1. Others store packets of
    // frames.
    const uint32_t size = tables.UniformSampleSize();
    // A stated size above one frame is still disregarded when the durations show that each sample
    // lasts one frame.
    const bool eachLastsOneFrame =
        timescale == sound.sampleRate && tables.Times().duration == tables.SampleCount();
    mSamplesAreFrames = size != 0 && (size <= mBytesPerFrame || eachLastsOneFrame);
    if (mSamplesAreFrames)
        mFrameCount = tables.SampleCount();
    else
        mFrameCount = tables.SizeOf({.sampleCount = tables.SampleCount()}) / mBytesPerFrame;
}

uint64_t PcmLayout::FramesIn(const Chunk& chunk) const
{
    if (mSamplesAreFrames) return chunk.sampleCount;
    const uint64_t size = mTables.SizeOf(chunk);
    // A chunk that ends within a frame would shift the frames after it, so it is refused.
    Require(size % mBytesPerFrame == 0);
    return size / mBytesPerFrame;
}

// By proportion, since the timescale need not be the sample rate.
uint64_t PcmLayout::ToFrames(int64_t length) const
{
    return RescaleTime(length, mTables.Times().duration, mFrameCount);
}

uint64_t PcmLayout::FrameAt(int64_t displayTime) const
{
    return std::min(ToFrames(displayTime - mTables.Times().firstDisplayTime), mFrameCount);
}

uint64_t PcmLayout::CountFrames(const Timeline& timeline) const
{
    const uint64_t played = FrameAt(timeline.end) - FrameAt(timeline.start);
    // Silence alone doesn't count as sound.
    return played == 0 ? 0 : ToFrames(timeline.delay) + played;
}

AudioRanges PcmLayout::ListRanges(const Timeline& timeline) const
{
    const uint64_t silence = ToFrames(timeline.delay);
    const uint64_t start = FrameAt(timeline.start);
    const uint64_t end = FrameAt(timeline.end);
    AudioRanges ranges;
    ranges.reserve(mTables.ChunkCount());
    uint64_t chunkStart = 0;
    mTables.ForEachChunk([&](const Chunk& chunk) {
        const uint64_t chunkEnd = chunkStart + FramesIn(chunk);
        const uint64_t from = std::max(chunkStart, start);
        const uint64_t to = std::min(chunkEnd, end);
        // With chunks of 1000 frames and 500 to 1500 played, the first gives 500 frames from its
        // middle, placed at 0, and the second its first 500, placed at 500. Silence moves both
        // later.
        if (from < to)
            ranges.push_back(
                {silence + from - start, to - from, chunk.fileOffset + (from - chunkStart) * mBytesPerFrame});
        // Advanced even for chunks that aren't played, or the later ones would be misplaced.
        chunkStart = chunkEnd;
    });
    return ranges;
}

} // namespace QT
