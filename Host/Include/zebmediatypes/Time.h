// Time in the host's ticks, frame rates, and timecode text.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace zebmediatypes {

inline constexpr int64_t kTicksPerSecond = 254'016'000'000;

class FrameRate {
public:
    // The length must be positive: a caller that has none passes the largest value, a frame that lasts for
    // ever.
    constexpr explicit FrameRate(int64_t ticksPerFrame) : mTicksPerFrame(ticksPerFrame) {}

    constexpr int64_t TicksPerFrame() const { return mTicksPerFrame; }
    bool operator==(const FrameRate&) const = default;

private:
    int64_t mTicksPerFrame;
};

inline constexpr FrameRate kFrameRate2997{8'475'667'200};
inline constexpr FrameRate kFrameRate5994{4'237'833'600};

class TickTime {
public:
    constexpr TickTime() = default;
    constexpr explicit TickTime(int64_t ticks) : mTicks(ticks) {}
    // The start of a frame. Saturates where that doesn't fit.
    TickTime(int64_t frame, FrameRate rate);
    // The tick in which that many seconds end. Saturates too; the denominator must be positive.
    static TickTime FromSeconds(int64_t numerator, int64_t denominator);

    constexpr int64_t Ticks() const { return mTicks; }
    auto operator<=>(const TickTime&) const = default;

private:
    int64_t mTicks = 0;
};

struct TimeDisplay {
    int framesPerSecond = 1; // the rate rounded to whole frames
    bool dropFrame = false;
};

// Drop-frame counting is granted only at 29.97 and 59.94 frames a second. The last three choose among
// displays of the host's timeline that this host doesn't offer; it has the one timecode display.
TimeDisplay GetTimeDisplayForFrameRate(FrameRate rate, bool dropFrame, bool preferTimecode,
                                       int32_t displayType, bool audioTime);

// "01:02:03:04", or "01;02;03;04" in drop-frame counting. This host knows no flags.
std::u16string TimeToTimecode(TickTime time, FrameRate rate, TimeDisplay display, uint32_t flags);

} // namespace zebmediatypes
