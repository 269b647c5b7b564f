#include <Quorn/Timecode.h>
#include <zebcore/Strings.h>
#include <zebmediatypes/Time.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace zebmediatypes {

namespace {

int64_t Saturate(__int128 ticks)
{
    using Limits = std::numeric_limits<int64_t>;
    return static_cast<int64_t>(std::clamp<__int128>(ticks, Limits::min(), Limits::max()));
}

} // namespace

TickTime::TickTime(int64_t frame, FrameRate rate) : mTicks(Saturate(__int128{frame} * rate.TicksPerFrame()))
{}

TickTime TickTime::FromSeconds(int64_t numerator, int64_t denominator)
{
    return TickTime(Saturate(__int128{numerator} * kTicksPerSecond / denominator));
}

TimeDisplay GetTimeDisplayForFrameRate(FrameRate rate, bool dropFrame)
{
    constexpr int64_t kFastestDisplay = 1'000'000;
    const int64_t rounded = (kTicksPerSecond + rate.TicksPerFrame() / 2) / rate.TicksPerFrame();
    return {static_cast<int>(std::clamp<int64_t>(rounded, 1, kFastestDisplay)),
            dropFrame && (rate == kFrameRate2997 || rate == kFrameRate5994)};
}

std::u16string TimeToTimecode(TickTime time, FrameRate rate, TimeDisplay display)
{
    const auto [hours, minutes, seconds, frames] = Quorn::Timecode(time, rate, display).GetHMSF();
    std::ostringstream text;
    text << std::setfill('0');
    for (const int field : {hours, minutes, seconds})
        text << std::setw(2) << field << (display.dropFrame ? ';' : ':');
    text << std::setw(2) << frames;
    return zebcore::string::UTF8to16(text.view());
}

} // namespace zebmediatypes
