// Where a track's samples are and when they play. Offsets count from the start of the file that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace QT {

// Times are in the track's timescale. In a file that is still being written, or damaged, a sample may lie
// beyond the end of the file.
struct SampleRecord {
    uint64_t fileOffset = 0;
    uint32_t duration = 0; // The sample's own, even where the edit cuts it short. May be 0.
    uint64_t timeOffset = 0;
    uint32_t size = 0;
    bool isSync = false;

    bool operator==(const SampleRecord&) const = default;
};
static_assert(sizeof(SampleRecord) == 32 && offsetof(SampleRecord, duration) == 8 &&
              offsetof(SampleRecord, timeOffset) == 16 && offsetof(SampleRecord, size) == 24 &&
              offsetof(SampleRecord, isSync) == 28);

using SampleTable = std::vector<SampleRecord>;

enum class SampleOrder {
    Storage,      // By file offset.
    Presentation, // By timeOffset.
};

enum class SampleScope {
    // The samples that the edit shows, with the times at which it shows them. The first has time 0 unless an
    // empty edit delays the track.
    Shown,

    // For codecs whose pictures depend on others. The table is in decoding order, with decoding times from 0.
    // It starts at the sync sample that the first shown picture needs and ends with the last sample that a
    // shown picture needs, so frame 0 of the clip is picture IQTTrack::GetStorageOffset() of the table.
    ForDecoding,
};

// What one MPEG-2 picture needs. Record i describes the i-th picture, in display order, of the ForDecoding
// table. The planner reads a picture, its second reference and then, in turn, the pictures of its chain.
//   I picture: no chain, no second reference
//   P picture: the chain leads to the I or P picture before it
//   B picture: the same, and the second reference is the I or P picture after it
//   B picture that opens a closed group: the chain leads forward to the group's I picture
struct FrameDependencyRecord {
    int8_t storageDelta = 0;         // i + this is the picture's index in the table.
    int8_t chainDelta = 0;           // i + this is the next record of the chain; 0 ends it.
    int8_t secondReferenceDelta = 0; // i + this is the record of the second reference; 0 for none.
    uint8_t reserved1 = 0;
    uint16_t reserved2 = 0;

    bool operator==(const FrameDependencyRecord&) const = default;
};
static_assert(sizeof(FrameDependencyRecord) == 6);

// The most steps of a chain that the planner follows.
constexpr int kMaxDependencySteps = 5;

// A run of PCM sample frames that lie side by side in the file: a chunk, or what the edit leaves of it.
struct AudioRange {
    uint64_t firstFrame = 0;
    uint64_t frameCount = 0; // Never 0.
    uint64_t fileOffset = 0;

    bool operator==(const AudioRange&) const = default;
};

using AudioRanges = std::vector<AudioRange>;

// offset + size never wraps.
struct FileExtent {
    uint64_t offset = 0;
    uint32_t size = 0;

    bool operator==(const FileExtent&) const = default;
};

struct CaptionSample {
    uint64_t number = 0; // Its index in the track's Shown table.
    uint64_t time = 0;   // In the track's timescale, as is the duration.
    uint32_t duration = 0;
    FileExtent data; // The payload of 'cdat' or 'ccdp'; size 0 when there is only 'cdt2'.
    std::optional<FileExtent> secondPart; // The payload of 'cdt2'.
};

} // namespace QT
