// When a movie's sound tracks are interleaved chunk by chunk, one read of a whole group of chunks can serve
// all their streams. Each stream has its own importer object, so they find this shared reader by the file's
// path. It never fails a read: when it declines, the stream reads the bytes itself.
#pragma once

#include <Pondrel/Samples.h>
#include <Quorn/File.h>
#include <zebcore/RecycledMemory.h>
#include <zebcore/Threads.h>

#include <bitset>
#include <map>
#include <string>

namespace Importer {

// One block of the file, and the streams that have asked it for data.
class AggregatedBuffer {
public:
    static constexpr uint32_t kMaxStreams = 64;

    AggregatedBuffer() { Reset(); }

    bool HoldsData() const { return mMemory != nullptr; }
    bool WasEmptied() const { return mWasEmptied; }
    uint32_t Stamp() const { return mStamp; }
    size_t ServedCount() const { return mServed.count(); }

    std::span<uint8_t> Allocate(uint64_t start, size_t size);
    // For a block that the end of the file cut short.
    void Shorten(size_t size) { mSize = size; }
    // Empty keeps who has asked; Reset forgets that too.
    void Empty();
    void Reset();

    // Counts the stream as served even when the block lacks the bytes.
    bool CopyRange(std::span<uint8_t> destination, uint64_t offset, uint32_t track);

private:
    std::unique_ptr<zebcore::allocator::RecycledMemory> mMemory;
    uint64_t mStart = 0;
    size_t mSize = 0;
    uint32_t mStamp = 0; // higher for a later use
    std::bitset<kMaxStreams> mServed;
    bool mWasEmptied = false;
};

class QTNativeAudioAggregatedTrackReader {
public:
    QTNativeAudioAggregatedTrackReader();

    void SetFileInfo(uint32_t streamCount, uint32_t alignment);
    uint32_t GetAddedTrackCount() const;
    // Answers the track's index. Tracks must be added in the order in which their chunks follow each other.
    uint32_t AddTrack(const QT::AudioRanges& ranges, uint32_t bytesPerFrame);
    bool IsAggregationActive() const;

    // True when the destination was filled from that offset. It never waits for another stream.
    bool AggregatedRead(Quorn::File& file, std::span<uint8_t> destination, uint32_t track, uint64_t offset,
                        uint64_t fileSize);
    void ReleaseCachedBuffers();

private:
    struct Group {
        uint64_t fileOffset = 0;
        size_t ordinal = 0; // among the first track's ranges
    };

    struct FoundBuffer {
        AggregatedBuffer& block;
        size_t servedNearby = 0; // the most streams that asked for one of the groups just before
    };

    void IndexGroups();
    bool FollowsEarlierTracks(const QT::AudioRanges& ranges);
    FoundBuffer FindCachedBuffer(size_t ordinal);
    size_t CountServedBefore(size_t ordinal) const;
    void MakeRoomForData();
    bool ReadGroup(Quorn::File& file, const Group& group, AggregatedBuffer& block, uint32_t track,
                   uint64_t fileSize);

    mutable zebcore::threads::RecursiveMutex mMutex;
    uint32_t mStreamCount = UINT32_MAX;
    uint32_t mAlignment = 1;
    uint32_t mAddedTrackCount = 0;
    bool mIsLayoutConsistent = true;
    uint64_t mFrameStride = 0; // the bytes of one frame of all tracks added so far
    QT::AudioRanges mFirstTrackRanges;
    std::vector<Group> mGroups;                 // by file offset
    std::vector<bool> mIsSideBySide;            // by ordinal: whether the group's chunks follow each other
    std::map<size_t, AggregatedBuffer> mBlocks; // by ordinal
};

// Null for a file with one stream. The file is forgotten once its last stream has asked.
std::shared_ptr<QTNativeAudioAggregatedTrackReader> GetAggregatedReaderForFile(const std::u16string& path,
                                                                               uint32_t streamCount);

inline constexpr char kAggregationTrace[] = "QTAudioAggregation";

} // namespace Importer
