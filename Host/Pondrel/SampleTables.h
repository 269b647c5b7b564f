// A track's sample tables, checked against each other and otherwise left as compact as the file has them.
#pragma once

#include "BoxReader.h"
#include "MovieLimits.h"

#include <Pondrel/Samples.h>

#include <algorithm>
#include <functional>

namespace QT {

struct MediaSample {
    SampleRecord record; // Its timeOffset is the decoding time.
    int32_t compositionOffset = 0;
    bool isPartialSync = false; // Decoding can start here, but not for the pictures shown before this one.

    int64_t DisplayTime() const { return static_cast<int64_t>(record.timeOffset) + compositionOffset; }
};

struct Chunk {
    uint64_t fileOffset = 0;
    uint32_t firstSample = 0;
    uint32_t sampleCount = 0;
};

struct MediaTimes {
    int64_t firstDisplayTime = 0;
    int64_t displayEnd = 0;
    int64_t duration = 0; // Of all samples together.
    uint32_t firstSampleDuration = 0;
    bool hasVariableDurations = false;
};

// What the size of a file justifies.
struct SampleAllowance {
    uint64_t count = 0;
    uint64_t size = 0;
    uint64_t mediaInFile = 0; // The file's size; 0 when the samples are in another.
};

class SampleTables {
public:
    SampleTables() = default;
    explicit SampleTables(const BoxList& boxes);

    uint32_t SampleCount() const { return mSampleCount; }
    size_t ChunkCount() const { return mChunkOffsets.Count(); }
    const MediaTimes& Times() const { return mTimes; }
    bool HasDeltaSamples() const { return mSyncSamples && mSyncSamples->Count() < mSampleCount; }
    bool ListsPartialSyncSamples() const { return mPartialSyncSamples.Count() != 0; }

    // 0 when the sizes are listed one by one.
    uint32_t UniformSampleSize() const { return mUniformSize; }
    uint64_t SizeOf(const Chunk& chunk) const;

    // Visits the chunks that hold samples, in the samples' order.
    template <std::invocable<const Chunk&> Visit>
    void ForEachChunk(Visit visit) const;

    // In decoding order.
    void ForEachSample(const SampleAllowance& allowance,
                       const std::function<void(const MediaSample&)>& visit) const;
    std::vector<MediaSample> Expand(const SampleAllowance& allowance) const;

private:
    struct ChunkRun {
        size_t firstChunk = 0;
        size_t endChunk = 0;
        uint32_t samplesPerChunk = 0;
    };

    void ParseSizes(const BoxList& boxes);
    void ParseChunks(const BoxList& boxes);
    void MeasureTimes();
    ChunkRun GetChunkRun(size_t index) const;
    uint32_t SizeOfSample(uint32_t index) const;

    uint64_t ChunkOffset(size_t index) const
    {
        const uint64_t offset = mHasWideOffsets ? mChunkOffsets[index].U64() : mChunkOffsets[index].U32();
        Require(offset <= Limits::kFileOffset);
        return offset;
    }

    uint32_t mSampleCount = 0;
    uint32_t mUniformSize = 0;
    uint32_t mBitsPerSize = 0;
    ByteSpan mSizes;
    EntryTable mDurations;
    EntryTable mCompositionOffsets;
    EntryTable mChunkRuns;
    EntryTable mChunkOffsets;
    bool mHasWideOffsets = false;
    std::optional<EntryTable> mSyncSamples; // Without the table, every sample is one.
    EntryTable mPartialSyncSamples;
    MediaTimes mTimes;
};

template <std::invocable<const Chunk&> Visit>
void SampleTables::ForEachChunk(Visit visit) const
{
    uint32_t sample = 0;
    for (size_t index = 0; index < mChunkRuns.Count(); ++index) {
        const ChunkRun run = GetChunkRun(index);
        for (size_t chunk = run.firstChunk; chunk < run.endChunk; ++chunk) {
            const uint32_t count = std::min(run.samplesPerChunk, mSampleCount - sample);
            if (count != 0) visit(Chunk{ChunkOffset(chunk), sample, count});
            sample += count;
        }
    }
}

} // namespace QT
