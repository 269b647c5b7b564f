#include <Quorn/Timecode.h>

#include <algorithm>

namespace Quorn {

namespace {

constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kMinutesPerHour = 60;
constexpr int64_t kHoursPerDay = 24;

// Drop-frame counting skips the first numbers of every minute but each tenth: two at 30 frames a second.
int64_t CountSkippedNumbers(int64_t frame, int64_t framesPerSecond)
{
    const int64_t skippedPerMinute = framesPerSecond / 15;
    const int64_t shortMinute = framesPerSecond * kSecondsPerMinute - skippedPerMinute;
    const int64_t tenMinutes = 10 * shortMinute + skippedPerMinute;
    const int64_t shortMinutesBegun =
        std::max<int64_t>(frame % tenMinutes - skippedPerMinute, 0) / shortMinute;
    return skippedPerMinute * (9 * (frame / tenMinutes) + shortMinutesBegun);
}

} // namespace

Timecode::Timecode(zebmediatypes::TickTime time, zebmediatypes::FrameRate rate,
                   zebmediatypes::TimeDisplay display)
{
    int64_t number = std::max<int64_t>(time.Ticks(), 0) / rate.TicksPerFrame();
    if (display.dropFrame) number += CountSkippedNumbers(number, display.framesPerSecond);

    const int64_t seconds = number / display.framesPerSecond;
    const int64_t minutes = seconds / kSecondsPerMinute;
    mHours = static_cast<int32_t>(minutes / kMinutesPerHour % kHoursPerDay);
    mMinutes = static_cast<int32_t>(minutes % kMinutesPerHour);
    mSeconds = static_cast<int32_t>(seconds % kSecondsPerMinute);
    mFrames = static_cast<int32_t>(number % display.framesPerSecond);
}

} // namespace Quorn
