/*
 * Reads the tables that say how long samples last, where they are, how big they are and which are
 * sync samples. The constructor checks sizes, then chunks, then times, because the later steps
 * need the sample count. The tables stay in their packed form: RunCursor walks the run-length
 * ones, and SizeOfSample() picks out single sizes. ForEachSample() joins them into one record per
 * sample, in decoding order and within the limits of an allowance, and Expand() collects those
 * records.
 */
#include "SampleTables.h"

#include <climits>

namespace QT {
namespace {

constexpr size_t kRunEntrySize = 8;       // A number of samples and their value.
constexpr size_t kChunkRunEntrySize = 12; // The first chunk, its number of samples and their description.

EntryTable ParseTable(ByteSpan payload, size_t entrySize)
{
    FullBoxReader reader(payload);
    return {reader, entrySize};
}

std::optional<EntryTable> FindTable(const BoxList& boxes, FourCC type, size_t entrySize)
{
    const std::optional<ByteSpan> payload = boxes.Find(type);
    // An absent table is kept apart from an empty one, since for sync samples the two can mean
    // different things.
    if (!payload) return std::nullopt;
    return ParseTable(*payload, entrySize);
}

// Walks a run-length table. An empty one gives 0 for every sample; any other throws when it runs out.
class RunCursor {
public:
    // Starting at 0 makes the first call load the first run. An empty table starts with one run
    // long enough for any sample count.
    explicit RunCursor(const EntryTable& runs) : mRuns(runs), mLeft(runs.Count() == 0 ? UINT32_MAX : 0) {}

    uint32_t LeftInRun()
    {
        // A loop, because a run may cover no samples.
        while (mLeft == 0) {
            FieldReader run = mRuns[mNextRun++];
            mLeft = run.U32();
            mValue = run.U32();
        }
        return mLeft;
    }

    // The value of the next samples, of which there are at most LeftInRun().
    uint32_t Take(uint32_t count)
    {
        // LeftInRun() may load the next run, so it has to come before the value is returned. A
        // larger count would wrap round.
        mLeft = LeftInRun() - count;
        return mValue;
    }

private:
    const EntryTable& mRuns;
    size_t mNextRun = 0;
    uint32_t mLeft;
    uint32_t mValue = 0;
};

// By index, from a table of sample numbers in any order.
std::vector<bool> ListedSamples(const EntryTable& numbers, uint32_t sampleCount)
{
    std::vector<bool> isListed(sampleCount);
    for (size_t i = 0; i < numbers.Count(); ++i) {
        const uint32_t number = numbers[i].U32();
        // Sample numbers start at 1. Zero and numbers past the end are ignored, and a repeated
        // number changes nothing.
        if (number >= 1 && number <= sampleCount) isListed[number - 1] = true;
    }
    return isListed;
}

// The composition offset, reduced if it would have the sample displayed after the media's end.
int32_t KeepWithinMedia(int32_t offset, const SampleRecord& sample, const MediaTimes& media)
{
    // Take four samples of 100 shown from 0 to 400. The last, decoded at 300 with an offset of
    // 200, would end at 600; the latest offset allowed is 400 - 400, so it becomes 0.
    const int64_t latest = media.displayEnd - static_cast<int64_t>(sample.timeOffset + sample.duration);
    return static_cast<int32_t>(std::min<int64_t>(offset, latest));
}

} // namespace

SampleTables::SampleTables(const BoxList& boxes)
    : mDurations(ParseTable(boxes.Get("stts"_fourcc), kRunEntrySize)),
      mCompositionOffsets(FindTable(boxes, "ctts"_fourcc, kRunEntrySize).value_or(EntryTable())),
      mSyncSamples(FindTable(boxes, "stss"_fourcc, sizeof(uint32_t))),
      mPartialSyncSamples(FindTable(boxes, "stps"_fourcc, sizeof(uint32_t)).value_or(EntryTable()))
{
    // QuickTime reads a table with no entries as no table, unless the partial sync samples stand in for it.
    if (mSyncSamples && mSyncSamples->Count() == 0 && !ListsPartialSyncSamples()) mSyncSamples.reset();
    // An unset mSyncSamples makes every sample a sync sample in ForEachSample().
    ParseSizes(boxes);
    ParseChunks(boxes);
    MeasureTimes();
}

void SampleTables::ParseSizes(const BoxList& boxes)
{
    const std::optional<ByteSpan> compact = boxes.Find("stz2"_fourcc);
    FullBoxReader reader(compact ? *compact : boxes.Get("stsz"_fourcc));
    if (compact) {
        // The field's width is in the low byte, and the cast drops the reserved bits above it.
        mBitsPerSize = static_cast<uint8_t>(reader.U32());
        Require(mBitsPerSize == 4 || mBitsPerSize == 8 || mBitsPerSize == 16);
    } else {
        mUniformSize = reader.U32();
        // A uniform size of 0 announces a list of 32-bit sizes. Otherwise there is no list, and a
        // width of 0 makes the length below come out as 0.
        mBitsPerSize = mUniformSize == 0 ? 32 : 0;
    }
    mSampleCount = reader.U32();
    // Rounded up to whole bytes: five 4-bit sizes are 20 bits and take 3 bytes.
    mSizes = reader.Take((uint64_t{mSampleCount} * mBitsPerSize + CHAR_BIT - 1) / CHAR_BIT);
}

void SampleTables::ParseChunks(const BoxList& boxes)
{
    mHasWideOffsets = boxes.Find("co64"_fourcc).has_value();
    mChunkOffsets = mHasWideOffsets ? ParseTable(boxes.Get("co64"_fourcc), sizeof(uint64_t))
                                    : ParseTable(boxes.Get("stco"_fourcc), sizeof(uint32_t));
    mChunkRuns = ParseTable(boxes.Get("stsc"_fourcc), kChunkRunEntrySize);

    uint64_t room = 0;
    for (size_t index = 0; index < mChunkRuns.Count(); ++index) {
        const ChunkRun run = GetChunkRun(index);
        // Runs must start at the first chunk and not go backwards, so that together they cover the
        // chunks without gaps.
        Require(run.firstChunk <= run.endChunk && (index > 0 || run.firstChunk == 0));
        room += (run.endChunk - run.firstChunk) * run.samplesPerChunk;
    }
    // Chunks may have room to spare, but no sample may be left without one.
    Require(room >= mSampleCount);
}

// Goes by runs, because a PCM track has a sample for every frame.
void SampleTables::MeasureTimes()
{
    // An empty duration table would otherwise pass as a duration of 0 for all samples.
    Require(mSampleCount == 0 || mDurations.Count() != 0);
    RunCursor durations(mDurations);
    RunCursor offsets(mCompositionOffsets);
    for (uint32_t done = 0; done < mSampleCount;) {
        // The longest stretch that shares one duration and one offset, so the work grows with the
        // number of runs and not of samples.
        const uint32_t count = std::min({mSampleCount - done, durations.LeftInRun(), offsets.LeftInRun()});
        const uint32_t duration = durations.Take(count);
        const int64_t start = mTimes.duration + static_cast<int32_t>(offsets.Take(count));
        const uint64_t length = uint64_t{count} * duration;
        // Compared with what is left up to the limit, so the sum below can't pass it.
        Require(length <= static_cast<uint64_t>(Limits::kTime - mTimes.duration));

        // Starting from the first sample keeps the initial zeros out of the minimum and maximum.
        if (done == 0)
            mTimes = {.firstDisplayTime = start, .displayEnd = start, .firstSampleDuration = duration};
        // Within a stretch display times don't decrease, so its start and end are enough.
        mTimes.firstDisplayTime = std::min(mTimes.firstDisplayTime, start);
        mTimes.displayEnd = std::max(mTimes.displayEnd, start + static_cast<int64_t>(length));
        mTimes.duration += static_cast<int64_t>(length);
        mTimes.hasVariableDurations |= duration != mTimes.firstSampleDuration;
        done += count;
    }
    // A stream that was cut in decoding order lacks pictures that would be shown before its last one, which
    // moves up into their place.
    if (!mTimes.hasVariableDurations)
        mTimes.displayEnd = std::min(mTimes.displayEnd, mTimes.firstDisplayTime + mTimes.duration);
}

SampleTables::ChunkRun SampleTables::GetChunkRun(size_t index) const
{
    const auto firstChunkOf = [this](size_t run) {
        // A run ends where the next begins, and the last one ends with the chunks. Of 10 chunks,
        // runs stored as 1 and 5 cover 0 to 4 and 4 to 10, ends excluded.
        if (run == mChunkRuns.Count()) return ChunkCount();
        // A stored 0 wraps to a huge number and is brought down to ChunkCount().
        return std::min(mChunkRuns[run].U32() - size_t{1}, ChunkCount());
    };
    return {firstChunkOf(index), firstChunkOf(index + 1), mChunkRuns[index].Skip(sizeof(uint32_t)).U32()};
}

uint32_t SampleTables::SizeOfSample(uint32_t index) const
{
    FieldReader size = FieldReader(mSizes).Skip(uint64_t{index} * mBitsPerSize / CHAR_BIT);
    switch (mBitsPerSize) {
    // Two sizes share a byte, the even index in the upper half. Sample 5 is in the lower half of
    // byte 2.
    case 4: return index % 2 == 0 ? size.U8() >> 4 : size.U8() & 0x0F;
    case 8: return size.U8();
    case 16: return size.U16();
    case 32: return size.U32();
    default: return mUniformSize;
    }
}

uint64_t SampleTables::SizeOf(const Chunk& chunk) const
{
    // A uniform size needs one multiplication, which keeps this cheap for PCM; the loop runs only
    // for listed sizes.
    uint64_t size = uint64_t{mUniformSize} * chunk.sampleCount;
    for (uint32_t i = 0; mUniformSize == 0 && i < chunk.sampleCount; ++i)
        size += SizeOfSample(chunk.firstSample + i);
    Require(size <= Limits::kFileOffset);
    return size;
}

void SampleTables::ForEachSample(const SampleAllowance& allowance,
                                 const std::function<void(const MediaSample&)>& visit) const
{
    // Checked before the lists below take memory for the claimed number of samples.
    Require(mSampleCount <= allowance.count);
    const std::vector<bool> isSync =
        mSyncSamples ? ListedSamples(*mSyncSamples, mSampleCount) : std::vector(mSampleCount, true);
    const std::vector<bool> isPartialSync = ListedSamples(mPartialSyncSamples, mSampleCount);
    RunCursor durations(mDurations);
    RunCursor offsets(mCompositionOffsets);
    uint64_t time = 0;
    uint64_t bytesSinceSync = 0;
    ForEachChunk([&](const Chunk& chunk) {
        uint64_t fileOffset = chunk.fileOffset;
        for (uint32_t i = chunk.firstSample; i < chunk.firstSample + chunk.sampleCount; ++i) {
            const SampleRecord record{fileOffset, durations.Take(1), time, SizeOfSample(i),
                                      isSync[i] || isPartialSync[i]};
            if (record.isSync) bytesSinceSync = 0;
            // Only samples lying wholly within the file count here.
            if (fileOffset + record.size <= allowance.mediaInFile) bytesSinceSync += record.size;
            // This bounds the run of samples from one sync sample to the next, as well as each
            // sample by itself.
            Require(record.size <= allowance.size &&
                    bytesSinceSync <= Limits::kBytesReadTogether.For(allowance.mediaInFile));
            visit({record, KeepWithinMedia(static_cast<int32_t>(offsets.Take(1)), record, mTimes),
                   isPartialSync[i]});
            // Samples lie end to end within a chunk, whereas the time runs on from chunk to chunk.
            fileOffset += record.size;
            time += record.duration;
        }
    });
}

std::vector<MediaSample> SampleTables::Expand(const SampleAllowance& allowance) const
{
    // Repeated from ForEachSample() because the reservation comes before that call.
    Require(mSampleCount <= allowance.count);
    std::vector<MediaSample> samples;
    samples.reserve(mSampleCount);
    ForEachSample(allowance, [&samples](const MediaSample& sample) { samples.push_back(sample); });
    return samples;
}

} // namespace QT
