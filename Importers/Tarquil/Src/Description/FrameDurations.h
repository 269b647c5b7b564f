// How regular a video track's timing is: which frame durations occur, and whether frames seem to be missing.
#pragma once

#include "LocalizedText.h"

#include <Pondrel/IQTMovie.h>

namespace Tarquil {

struct FrameDurationReport {
    TextHandle text;
    bool hasDroppedFrames = false;
    int64_t countedFrames = 0; // all but those that last no time
};

// Empty when the track's sample table can't be read.
FrameDurationReport DescribeFrameDurations(const QT::IQTMovie& movie, const QT::IQTTrack& track,
                                           const TextFormatter& formatter);

} // namespace Tarquil
