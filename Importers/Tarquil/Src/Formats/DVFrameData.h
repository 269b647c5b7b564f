// What the first frame of a DV clip says that the movie's structure doesn't.
#pragma once

#include "CDVFrame.h"

namespace Tarquil {

struct DVFrameData {
    // The movie's '24dv' user data, where it is well formed, stands in for the frame's aspect pack.
    DVFrameData(const CDVFrame& frame, std::span<const uint8_t> userData);

    // The host's code for the aspect pack; 0 without one.
    uint32_t FormatCode() const;

    std::optional<DVAspectPack> aspectPack;
    bool is60Hz;
    bool isWide;
    std::optional<DVTimecode> timecode;
    std::optional<DVRecordingTime> recordingTime;
    std::optional<DVRecordingDate> recordingDate;
};

} // namespace Tarquil
