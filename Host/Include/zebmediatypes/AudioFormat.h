// The rate of a sound and the speakers that its channels are meant for.
#pragma once

#include <cstdint>
#include <vector>

namespace zebmediatypes {

enum class Speaker : uint8_t {
    Discrete, // a channel that is meant for none in particular
    FrontLeft,
    FrontRight,
    FrontCenter,
    LowFrequency,
    BackLeft,
    BackRight,
    FrontLeftOfCenter,
    FrontRightOfCenter,
    BackCenter,
    SideLeft,
    SideRight,
};

// One entry for each channel.
using AudioChannelLayout = std::vector<Speaker>;

struct AudioFormat {
    uint32_t sampleRate = 0;
    AudioChannelLayout channelLayout;
};

} // namespace zebmediatypes
