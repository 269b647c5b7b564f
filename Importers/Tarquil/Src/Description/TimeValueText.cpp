/*
 * Formats a time as a frame count, as feet and frames or as timecode, whichever the kind in the
 * display flags asks for. FormatTimeValue is the way in: it turns away a context with a zero in
 * it, limits the value and settles NTSC's older rate before it picks a format. The helpers below
 * divide by the context without checks of their own and so rely on that. FormatTimecodeDigits only
 * lays out a frame number that has already been worked out.
 */
#include "TimeValueText.h"

#include <HostSDK/Records.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Tarquil {

using namespace TimeDisplayFlags;

namespace {

// NTSC's rate as older movies and the display flags state it, and the whole rate at which it is counted.
constexpr TimeContext kOldNTSCRate{2997, 100};
constexpr int64_t kNTSCFramesPerSecond = 30;
constexpr TimeContext kNTSCRate{30000, 1001};

constexpr int64_t kSecondsInMinute = 60;
constexpr int64_t kMinutesInHour = 60;
constexpr int64_t kHoursInDay = 24;
constexpr int64_t kHoursCounted = 60; // before they wrap at a day, like the minutes

// Over thirty years at 29.97 frames a second in 30,000ths, and small enough for no product here to overflow.
constexpr int64_t kLongestTime = int64_t{1} << 45;

std::string Digits(int64_t value, size_t width)
{
    const std::string digits = std::to_string(value);
    // Taking the smaller of the two keeps the unsigned difference from wrapping. A number wider
    // than the field is written whole.
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

std::string SignOf(int64_t value)
{
    return value < 0 ? "-" : "";
}

int64_t DisplayRateOf(uint32_t flags)
{
    const uint32_t rate = flags & kRateMask;
    // A rate of 0 in the flags becomes 1, so the callers can divide by the result.
    return rate == kOldNTSCRate.timescale ? kNTSCFramesPerSecond : std::max(rate, 1u);
}

// A rate of a thousand frames a second is that of sound, whose times are shown in NTSC's frames.
bool IsAudioRate(TimeContext context)
{
    constexpr uint32_t kLowestAudioRate = 1000;
    return context.timescale / context.frameDuration >= kLowestAudioRate;
}

std::string FormatFeetAndFrames(int64_t value, TimeContext context, int64_t framesPerFoot)
{
    // Sound of 96,000 samples at 48,000 a second is 96000 * 30000 / 48000 / 1001, or 59 frames. At
    // 16 frames to the foot that reads "3+11".
    const int64_t frames = IsAudioRate(context)
                               ? value * kNTSCRate.timescale / context.timescale / kNTSCRate.frameDuration
                               : value / context.frameDuration;
    const int64_t count = std::abs(frames);
    // The sign comes from the frames and not the value, so a negative time shorter than one frame
    // has no minus.
    return SignOf(frames) + std::to_string(count / framesPerFoot) + "+" + Digits(count % framesPerFoot, 2);
}

// Drop-frame timecode skips two numbers at the start of every minute but each tenth.
int64_t AddDroppedNumbers(int64_t frames)
{
    constexpr int64_t kDropped = 2;
    constexpr int64_t kShortMinutesInTen = 9;
    constexpr int64_t kWholeMinute = kSecondsInMinute * kNTSCFramesPerSecond;
    constexpr int64_t kShortMinute = kWholeMinute - kDropped;
    // 1,800 + 9 * 1,798, or 17,982 frames.
    constexpr int64_t kTenMinutes = kWholeMinute + kShortMinutesInTen * kShortMinute;

    const int64_t rest = frames % kTenMinutes;
    // The first of the ten minutes keeps all its numbers. Frame 1,799 stays as it is, 1,800 begins
    // a short minute and becomes 1,802, shown as 01:00;02, and 17,982 gains 18 to become 18,000,
    // exactly ten minutes.
    const int64_t shortMinutesBegun = rest < kWholeMinute ? 0 : 1 + (rest - kWholeMinute) / kShortMinute;
    return frames + kDropped * (kShortMinutesInTen * (frames / kTenMinutes) + shortMinutesBegun);
}

std::string FormatTimecode(int64_t value, TimeContext context, uint32_t flags)
{
    const int64_t rate = DisplayRateOf(flags);
    // The value is in units of the timescale and the frame duration plays no part: 1,500 in 600ths
    // at a rate of 24 is frame 60, shown as 00:02:12. The semicolon marks the drop-frame kind.
    const int64_t frames = value * rate / context.timescale;
    const std::string text = (flags & kKindMask) == kDropFrameTimecode
                                 ? FormatTimecodeDigits(AddDroppedNumbers(frames), rate, flags, ';')
                                 : FormatTimecodeDigits(frames, rate, flags, ':');
    return flags & kTrimLeadingZeros ? TrimLeadingZeroTime(text) : text;
}

} // namespace

std::string FormatTimeValue(int64_t value, TimeContext context, uint32_t flags)
{
    if (context.timescale == 0 || context.frameDuration == 0) return {};

    // Comes before any arithmetic on the value, so that the sums and products below start from a
    // bounded number.
    value = std::clamp(value, -kLongestTime, kLongestTime);
    if (context.timescale == kOldNTSCRate.timescale && context.frameDuration == kOldNTSCRate.frameDuration) {
        const int64_t frame = context.frameDuration;
        // Rounds to the nearest frame, with halves away from zero: 149 gives 1, 250 gives 3 and
        // -150 gives -2. From here on the value counts whole frames, which the context of 30 and 1
        // says to the formats below.
        value = (value + (value < 0 ? -frame : frame) / 2) / frame;
        context = {kNTSCFramesPerSecond, 1};
    }

    switch (flags & kKindMask) {
    case kFrameCount: return std::to_string(value / context.frameDuration);
    case kFeetAndFrames: return FormatFeetAndFrames(value, context, DisplayRateOf(flags));
    case kTimecode:
    case kDropFrameTimecode: return FormatTimecode(value, context, flags);
    default: return "----";
    }
}

std::string FormatTimecodeDigits(int64_t frames, int64_t framesPerSecond, uint32_t flags, char separator)
{
    const int64_t seconds = std::abs(frames) / framesPerSecond;
    const int64_t minutes = seconds / kSecondsInMinute;
    // The two wraps aren't the same as one: hour 25 shows as 1, but hour 60 shows as 0, where a
    // wrap at the day alone would give 12.
    const int64_t hours = minutes / kMinutesInHour % kHoursCounted % kHoursInDay;

    std::string text = SignOf(frames);
    if (!(flags & kSecondsOnly)) {
        if (flags & kHourTens) text += std::to_string(hours / 10);
        if (flags & kHourUnits) text += std::to_string(hours % 10) + separator;
        text += Digits(minutes % kMinutesInHour, 2) + separator;
    }
    // As wide as the highest frame number, and at least two: 30 a second needs two digits for 29,
    // 120 needs three for 119.
    const size_t frameDigits = std::max<size_t>(std::to_string(framesPerSecond - 1).size(), 2);
    return text + Digits(seconds % kSecondsInMinute, 2) + separator +
           Digits(std::abs(frames) % framesPerSecond, frameDigits);
}

std::string TrimLeadingZeroTime(const std::string& text)
{
    // "00:00:05:12" becomes "5:12". When all is zero the last character is kept, leaving "0". A
    // minus isn't among the characters skipped, so a negative time keeps its zeros. An empty text
    // is returned first because its size less 1 would wrap.
    return text.empty() ? text : text.substr(std::min(text.find_first_not_of(" 0:;"), text.size() - 1));
}

} // namespace Tarquil
