// What a track's own sample tables say of its timing before its edits are applied: the media's durations,
// which alone are exact to the sample.
#pragma once

#include "MovieInput.h"

#include <cstdint>
#include <optional>

namespace CodecSDK {

struct MediaTiming {
    // In the track's time scale: the media header's, unless the samples end first.
    int64_t duration = 0;
    // Of the last sample that starts at the packet's offset; 0 when none does or it has no length.
    int64_t packetDuration = 0;
};

// Null unless the track's tables are plain enough that reading them gives just what libavformat's reading of
// them, without the edits, gives: a single description, one entry for each sample and no fragments.
std::optional<MediaTiming> ReadMediaTiming(MovieInput& input, int trackID, uint64_t packetOffset);

} // namespace CodecSDK
