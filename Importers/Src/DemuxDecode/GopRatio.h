// A short cut for fast playback: moves a request to an earlier frame of its group, the more so the further
// playback falls behind.
#pragma once

#include "FrameRequest.h"
#include "VideoIndex.h"

#include <map>

namespace tovrin {

class GopRatio {
public:
    // The frame to show instead, which may be the same.
    DisplayIndex Update(const VideoIndex& index, DisplayIndex wanted, const PlayRecord& play);
    void Reset() { *this = {}; }

private:
    double RatioFor(DisplayIndex frame, const PlayRecord& play);

    std::optional<double> mGopRatio; // the share of a group that is decoded
    std::map<uint32_t, double> mGopRatios;
    CodingIndex mGopAdjustedCoding{0};
};

} // namespace tovrin
