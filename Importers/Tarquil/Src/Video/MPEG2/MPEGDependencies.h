// Which pictures an MPEG-2 frame needs. A frame is what the host asks for; a storage frame is an index into
// the sample table, which is in coded order and may begin before the clip does.
#pragma once

#include <Pondrel/Samples.h>

#include <map>

namespace Tarquil {

// Frames by their storage frames. Those before the clip's start are negative.
using GOPPlan = std::map<int64_t, int64_t>;

struct StorageSpan {
    int64_t first = 0; // the storage frame of a picture
    int64_t span = 0;  // from there to the I picture that its chain ends in

    bool operator==(const StorageSpan&) const = default;
};

class MPEGDependencies {
public:
    MPEGDependencies(std::vector<QT::FrameDependencyRecord> records, uint32_t storageOffset)
        : mRecords(std::move(records)), mStorageOffset(storageOffset)
    {}

    int64_t StorageOffset() const { return mStorageOffset; }
    int64_t StorageFrameOf(int64_t frame) const;
    bool IsLast(int64_t frame) const { return frame + mStorageOffset + 1 == std::ssize(mRecords); }

    // The frame's picture and all that it depends on.
    GOPPlan PlanGOPRead(int64_t frame) const;

    // A frame that decodes by itself: with scan the next one, and otherwise the one that the frame depends
    // on.
    std::optional<int64_t> FindDecodableFrame(int64_t frame, bool scan) const;

    // One for each picture of the table, in display order.
    std::vector<StorageSpan> StorageSpans() const;

private:
    // All zeros outside the table.
    QT::FrameDependencyRecord GetFrameDependencyRecord(int64_t frame) const;
    bool IsInTable(int64_t frame) const;
    bool IsDecodable(int64_t frame) const;
    // Where the frame's chain ends, or has got to after the most steps that are ever followed.
    int64_t EndOfChain(int64_t frame) const;

    std::vector<QT::FrameDependencyRecord> mRecords;
    int64_t mStorageOffset;
};

} // namespace Tarquil
