/*
 * Serves reads of interleaved audio tracks from shared blocks, so that one file read brings in the
 * adjoining chunks of all tracks. AddTrack declares the tracks one by one and checks how their
 * chunks lie; reads are refused until the number given to SetFileInfo is reached. AggregatedRead
 * then finds the group of chunks around an offset, looks up its block and fills it if need be.
 * False means that the caller has to get the data another way. One recursive mutex guards a
 * reader's state.
 */
#include "QTNativeAudioAggregatedTrackReader.h"

#include "Diagnostics.h"
#include "RecursiveLock.h"
#include "SectorRange.h"

#include <zebcore/Profiling.h>

#include <algorithm>
#include <cstring>

namespace Importer {
namespace {

constexpr uint32_t kMinStreams = 2;
constexpr uint64_t kMaxBlockBytes = 3 << 20;
constexpr size_t kMaxBlocksWithData = 4;
constexpr size_t kMaxEmptyBlocks = 10;
constexpr size_t kNeighbourhood = 3;

constinit std::atomic<bool> aggregationIsEnabled = true;
constinit std::atomic<uint32_t> useCounter = 0;

uint32_t NextStamp()
{
    return useCounter.fetch_add(1, std::memory_order_relaxed);
}

// The oldest of the blocks that hold data, or of those that don't, once there are as many as the limit.
auto OldestAtLimit(std::map<size_t, AggregatedBuffer>& blocks, bool holdingData, size_t limit)
{
    auto oldest = blocks.end();
    size_t count = 0;
    for (auto entry = blocks.begin(); entry != blocks.end(); ++entry) {
        if (entry->second.HoldsData() != holdingData) continue;
        // The first match is taken without looking at oldest, which still is the end iterator
        // then.
        if (count++ == 0 || entry->second.Stamp() < oldest->second.Stamp()) oldest = entry;
    }
    return count >= limit ? oldest : blocks.end();
}

} // namespace

std::span<uint8_t> AggregatedBuffer::Allocate(uint64_t start, size_t size)
{
    // Reset also forgets the tracks served so far, so a newly filled block counts them afresh.
    Reset();
    if (size == 0) return {};
    mMemory = std::make_unique<zebcore::allocator::RecycledMemory>(size);
    mStart = start;
    mSize = size;
    return mMemory->Bytes();
}

// Frees the data but keeps the stamp and the served tracks, which still count when a later group
// is judged. mWasEmptied bars AggregatedRead from filling the block again.
void AggregatedBuffer::Empty()
{
    mMemory.reset();
    mStart = 0;
    mSize = 0;
    mWasEmptied = true;
}

void AggregatedBuffer::Reset()
{
    Empty();
    mWasEmptied = false;
    mServed.reset();
    mStamp = NextStamp();
}

bool AggregatedBuffer::CopyRange(std::span<uint8_t> destination, uint64_t offset, uint32_t track)
{
    // Marked even if the copy fails, so the count covers the tracks that asked, not just those
    // that got data.
    mServed.set(track % kMaxStreams);
    // The test against mStart comes first because the subtraction is unsigned and would wrap. With
    // mStart 4096 and mSize 8192, 500 bytes at 12000 are refused, as 7904 + 500 exceeds 8192.
    if (!HoldsData() || offset < mStart || offset - mStart + destination.size() > mSize) return false;
    mStamp = NextStamp();
    std::memcpy(destination.data(), mMemory->Data() + (offset - mStart), destination.size());
    return true;
}

QTNativeAudioAggregatedTrackReader::QTNativeAudioAggregatedTrackReader()
{
    aggregationIsEnabled = GetDebugDatabaseBool("QT.EnableAudioAggregation", true);
}

void QTNativeAudioAggregatedTrackReader::SetFileInfo(uint32_t streamCount, uint32_t alignment)
{
    const Importer::RecursiveLock lock(mMutex);
    mStreamCount = streamCount;
    mAlignment = alignment;
}

uint32_t QTNativeAudioAggregatedTrackReader::GetAddedTrackCount() const
{
    const Importer::RecursiveLock lock(mMutex);
    return mAddedTrackCount;
}

// Returns the index of the added track. The stride must grow after the check, which needs the
// bytes per frame of the earlier tracks alone. A layout found inconsistent stays so.
uint32_t QTNativeAudioAggregatedTrackReader::AddTrack(const QT::AudioRanges& ranges, uint32_t bytesPerFrame)
{
    const Importer::RecursiveLock lock(mMutex);
    if (!aggregationIsEnabled) return mAddedTrackCount;
    IMPORTER_TRACE(kAggregationTrace, 8, "AddTrack: ", mAddedTrackCount, " Starting at ",
                   ranges.empty() ? 0 : ranges.front().fileOffset);
    if (mAddedTrackCount == 0) {
        mFirstTrackRanges = ranges;
        IndexGroups();
    } else if (mIsLayoutConsistent) {
        mIsLayoutConsistent = FollowsEarlierTracks(ranges);
    }
    if (mIsLayoutConsistent) mFrameStride += bytesPerFrame;
    return mAddedTrackCount++;
}

// Groups are sorted by file offset for the binary search in AggregatedRead. Their ordinals keep
// the order of the first track's ranges, which also indexes mIsSideBySide and mBlocks.
void QTNativeAudioAggregatedTrackReader::IndexGroups()
{
    mGroups.reserve(mFirstTrackRanges.size());
    mIsSideBySide.assign(mFirstTrackRanges.size(), true);
    for (const QT::AudioRange& range : mFirstTrackRanges)
        mGroups.push_back({range.fileOffset, mGroups.size()});
    if (!std::ranges::is_sorted(mGroups, {}, &Group::fileOffset))
        std::ranges::sort(mGroups, {},
                          [](const Group& group) { return std::pair(group.fileOffset, group.ordinal); });
}

// The tracks must agree in time, chunk by chunk. A group whose chunks don't lie side by side is only left to
// plain reads: a movie whose edit ends inside its last chunk has one, and so does one that was copied in a
// loop.
bool QTNativeAudioAggregatedTrackReader::FollowsEarlierTracks(const QT::AudioRanges& ranges)
{
    const auto agreesInTime = [](const QT::AudioRange& range, const QT::AudioRange& first) {
        return range.firstFrame == first.firstFrame && range.frameCount == first.frameCount;
    };
    if (ranges.empty() || !std::ranges::equal(ranges, mFirstTrackRanges, agreesInTime)) return false;
    for (size_t ordinal = 0; ordinal < ranges.size(); ++ordinal) {
        const QT::AudioRange& first = mFirstTrackRanges[ordinal];
        // With a first chunk at 4096, 1000 frames and two earlier tracks of 2 bytes per frame, the
        // third track's chunk must start at 4096 + 4 * 1000 = 8096.
        if (ranges[ordinal].fileOffset != first.fileOffset + mFrameStride * first.frameCount)
            mIsSideBySide[ordinal] = false;
    }
    return true;
}

// The stride is incomplete until the last track is added, and a group read before that would be
// too short. AggregatedRead calls this with the lock held, which needs the mutex to be recursive.
bool QTNativeAudioAggregatedTrackReader::IsAggregationActive() const
{
    const Importer::RecursiveLock lock(mMutex);
    return aggregationIsEnabled && mIsLayoutConsistent && mStreamCount >= kMinStreams &&
           mStreamCount <= AggregatedBuffer::kMaxStreams && mAddedTrackCount == mStreamCount;
}

bool QTNativeAudioAggregatedTrackReader::AggregatedRead(Quorn::File& file, std::span<uint8_t> destination,
                                                        uint32_t track, uint64_t offset, uint64_t fileSize)
{
    // Another thread may hold the lock for a whole file read, so the request is turned down
    // instead of waiting.
    const Importer::RecursiveLock lock(mMutex, std::try_to_lock);
    if (!lock.OwnsLock() || !IsAggregationActive()) return false;
    if (mGroups.empty()) {
        IMPORTER_TRACE(kAggregationTrace, 8, "No range info.", offset);
        return false;
    }
    // The group before the first one that starts past the offset is the one wanted: with groups at
    // 1000, 9000 and 17000, offset 12000 gives 9000. An offset ahead of them all falls to the
    // first.
    const auto next = std::ranges::upper_bound(mGroups, offset, {}, &Group::fileOffset);
    const Group& group = next == mGroups.begin() ? *next : *std::prev(next);
    if (!mIsSideBySide[group.ordinal]) return false;

    const auto [block, servedNearby] = FindCachedBuffer(group.ordinal);
    if (block.CopyRange(destination, offset, track)) {
        IMPORTER_TRACE(kAggregationTrace, 10, "Using cached data ", offset, " track ", track);
        return true;
    }
    // Requests that span more groups than the cache holds would have every stream read all the others'
    // chunks.
    if (!file.IsOpen() || block.WasEmptied()) return false;
    // A count of zero gives nothing to judge by, so the read goes ahead. With eight tracks, 1 to 4
    // served are too few and 5 are enough.
    if (servedNearby > 0 && servedNearby <= mAddedTrackCount / 2) {
        IMPORTER_TRACE(kAggregationTrace, 8,
                       "Neighborhood activity not enough for aggregation: ", servedNearby);
        return false;
    }
    // The copy can still fail after a good read, if the request reaches beyond the block.
    return ReadGroup(file, group, block, track, fileSize) && block.CopyRange(destination, offset, track);
}

bool QTNativeAudioAggregatedTrackReader::ReadGroup(Quorn::File& file, const Group& group,
                                                   AggregatedBuffer& block, uint32_t track, uint64_t fileSize)
{
    const SectorRange range(group.fileOffset, mFrameStride * mFirstTrackRanges[group.ordinal].frameCount,
                            mAlignment);
    // A start below fileSize also keeps the subtraction after the read from wrapping.
    if (range.length == 0 || range.start >= fileSize) return false;
    if (range.length > kMaxBlockBytes) {
        IMPORTER_TRACE(kAggregationTrace, 8, "Read too big: ", range.length);
        return false;
    }
    // Refilling a block that holds data doesn't raise their number, so no other has to give way.
    // The size checks come earlier so that nothing is emptied for a read that won't happen.
    if (!block.HoldsData()) MakeRoomForData();

    const zebcore::utility::Timer timer;
    const std::span<uint8_t> bytes = block.Allocate(range.start, range.length);
    if (file.SetFilePointer(range.start) != Status::Ok) {
        IMPORTER_TRACE(kAggregationTrace, 8, "Aggregated seek failed.");
        block.Empty();
        return false;
    }
    const Quorn::Transfer transfer = file.Read(bytes);
    // A read at the end of the file may come back short: with start 8192, length 4096 and a file
    // of 10000 bytes, 1808 are enough.
    if (transfer.status != Status::Ok ||
        transfer.byteCount < std::min(range.length, fileSize - range.start)) {
        IMPORTER_TRACE(kAggregationTrace, 8, "Aggregated read failed.");
        block.Empty();
        return false;
    }
    block.Shorten(transfer.byteCount);
    IMPORTER_TRACE(kAggregationTrace, 8, "Aggregated read ", range.start, " Track ", track, " took ",
                   timer.ElapsedMilliseconds(), " ms");
    return true;
}

QTNativeAudioAggregatedTrackReader::FoundBuffer
QTNativeAudioAggregatedTrackReader::FindCachedBuffer(size_t ordinal)
{
    if (const auto found = mBlocks.find(ordinal); found != mBlocks.end()) return {found->second};
    // Counted first, because the erase below may remove one of the neighbours.
    const size_t servedNearby = CountServedBefore(ordinal);
    // Has to precede the erase, since the block it empties joins those without data and counts
    // towards their limit.
    MakeRoomForData();
    if (const auto oldest = OldestAtLimit(mBlocks, false, kMaxEmptyBlocks); oldest != mBlocks.end())
        mBlocks.erase(oldest);
    return {mBlocks[ordinal], servedNearby};
}

size_t QTNativeAudioAggregatedTrackReader::CountServedBefore(size_t ordinal) const
{
    size_t most = 0;
    // The cap at ordinal keeps the subtraction from wrapping. For ordinal 5, blocks 4, 3 and 2 are
    // looked at, up to the first gap.
    for (size_t back = 1; back <= std::min(kNeighbourhood, ordinal); ++back) {
        const auto found = mBlocks.find(ordinal - back);
        if (found == mBlocks.end()) break;
        most = std::max(most, found->second.ServedCount());
    }
    return most;
}

void QTNativeAudioAggregatedTrackReader::MakeRoomForData()
{
    // The block is emptied but its entry stays, as a record that the group has had its turn.
    if (const auto oldest = OldestAtLimit(mBlocks, true, kMaxBlocksWithData); oldest != mBlocks.end())
        oldest->second.Empty();
}

void QTNativeAudioAggregatedTrackReader::ReleaseCachedBuffers()
{
    const Importer::RecursiveLock lock(mMutex);
    // This drops the emptied entries too, so their groups can be read again.
    mBlocks.clear();
}

std::shared_ptr<QTNativeAudioAggregatedTrackReader> GetAggregatedReaderForFile(const std::u16string& path,
                                                                               uint32_t streamCount)
{
    static zebcore::threads::RecursiveMutex mutex;
    static std::map<std::u16string, std::shared_ptr<QTNativeAudioAggregatedTrackReader>> readers;

    // Held while GetAddedTrackCount takes the reader's own lock, so code under a reader's lock
    // must not call this function.
    const Importer::RecursiveLock lock(mutex);
    const auto found = readers.find(path);
    if (found == readers.end()) {
        if (streamCount < kMinStreams) return nullptr;
        return readers.emplace(path, std::make_shared<QTNativeAudioAggregatedTrackReader>()).first->second;
    }
    auto reader = found->second;
    // Callers are expected to add their track after each call, so the count is one short when the
    // last track asks. With three streams the third call removes the entry, and a later opening of
    // the path gets a fresh reader. The copy taken above keeps this one alive.
    if (reader->GetAddedTrackCount() == streamCount - 1) readers.erase(found);
    return reader;
}

} // namespace Importer
