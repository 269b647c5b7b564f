/*
 * Converts frames and seconds to ticks, and ticks to the timecode that is displayed. Tick products
 * are formed in 128 bits and clamped to 64, so a far time stops at the limit instead of wrapping
 * round.
 */
#include <Quorn/Timecode.h>
#include <zebcore/Strings.h>
#include <zebmediatypes/Time.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace zebmediatypes {

namespace {

int64_t Saturate(__int128 ticks)
{
    using Limits = std::numeric_limits<int64_t>;
    return static_cast<int64_t>(std::clamp<__int128>(ticks, Limits::min(), Limits::max()));
}

// A rate without a length is the caller's fault, and would divide by 0 here.
int64_t LengthOf(FrameRate rate)
{
    if (rate.TicksPerFrame() <= 0) throw std::invalid_argument("a frame rate needs a positive length");
    return rate.TicksPerFrame();
}

} // namespace

TickTime::TickTime(int64_t frame, FrameRate rate) : mTicks(Saturate(__int128{frame} * LengthOf(rate))) {}

TickTime TickTime::FromSeconds(int64_t numerator, int64_t denominator)
{
    // The denominator mustn't be 0; the division cuts toward zero.
    return TickTime(Saturate(__int128{numerator} * kTicksPerSecond / denominator));
}

TimeDisplay GetTimeDisplayForFrameRate(FrameRate rate, bool dropFrame, bool /*preferTimecode*/,
                                       int32_t /*displayType*/, bool /*audioTime*/)
{
    constexpr int64_t kFastestDisplay = 1'000'000;
    const int64_t length = LengthOf(rate);
    // Rounded to the nearest whole rate: with 30000 ticks a second and 1001 a frame, 30500 / 1001
    // gives 30. A frame longer than two seconds would give 0, hence the clamp to 1.
    const int64_t rounded = (kTicksPerSecond + length / 2) / length;
    // Drop-frame counting is granted at these two rates only, whatever was asked.
    return {static_cast<int>(std::clamp<int64_t>(rounded, 1, kFastestDisplay)),
            dropFrame && (rate == kFrameRate2997 || rate == kFrameRate5994)};
}

std::u16string TimeToTimecode(TickTime time, FrameRate rate, TimeDisplay display, uint32_t /*flags*/)
{
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    Quorn::Timecode(time, rate, display).GetHMSF(hours, minutes, seconds, frames);
    std::ostringstream text;
    text << std::setfill('0');
    // Semicolons mark drop-frame counting, as in 01;00;00;02 against 01:00:00:02.
    for (const int field : {hours, minutes, seconds})
        text << std::setw(2) << field << (display.dropFrame ? ';' : ':');
    text << std::setw(2) << frames;
    return zebcore::string::UTF8to16(text.view());
}

} // namespace zebmediatypes
