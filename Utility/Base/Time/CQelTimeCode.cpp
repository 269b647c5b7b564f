/*
 * Converts timecodes between clock fields, counts of frames, packed words and text. CountAt and
 * FromCount are the two directions between fields and frames, both built on FrameNumbering, and
 * the arithmetic goes through a count that FromCount splits again. The readers of words and text
 * end in the constructor, which checks the fields. Bad input isn't refused; it leaves a time that
 * carries its complaint in mErrorText and mHasError. A time may lack a rate, and GetEffectiveFPS
 * then puts 24 in its place.
 */
#include "CQelTimeCode.h"

#include <climits>
#include <cmath>
#include <optional>

namespace {

using TimeCodeFields = std::array<uint32_t, 4>; // hours, minutes, seconds, frames

constexpr double kRateTolerance = 1e-9;
constexpr double kFallbackRate = 24;
constexpr double kDropFrameRate = 30;
constexpr double kHighestRate = 256;

constexpr int64_t kClockHours = 24;
constexpr int64_t kClockMinutes = 60;
constexpr int64_t kClockSeconds = 60;
constexpr int64_t kDroppedPerMinute = 2;
constexpr int64_t kMinutesPerCycle = 10; // the first minute of each cycle drops nothing

constexpr uint32_t kDecimalDigits = 10;
constexpr uint32_t kNibbleBits = 4;
constexpr uint32_t kNibbleMask = 0xF;

constexpr uint32_t kPackedCountMask = 0xFFFFFF;
constexpr uint32_t kPackedRateShift = 24;
constexpr uint32_t kPackedRateMask = 0xF;
constexpr uint32_t kPackedDropFrame = 0x10000000;
// ToPacked writes a rate's index in this list into the word and FromPacked reads it back, so the
// order is part of the format.
constexpr double kPackedRates[] = {25, 24, 30, 60}; // by code; the first also stands for all others

bool SameRate(double a, double b)
{
    return std::abs(a - b) <= kRateTolerance;
}

// Gives how many frame numbers a second has: 30 for 29.97 and 24 for 23.976. Zero, NaN and rates
// below a half give 1, so code that divides by the result never meets a 0.
int64_t RoundedRate(double fps)
{
    // Far above any real rate, and low enough that no count of frames overflows.
    constexpr double kCeiling = 1 << 30;
    const double rounded = std::round(std::abs(fps));
    return rounded >= 1 ? static_cast<int64_t>(std::min(rounded, kCeiling)) : 1;
}

// How frames are numbered at one rate.
struct FrameNumbering {
    FrameNumbering(double fps, bool dropFrame)
        : perSecond(RoundedRate(fps)), dropped(dropFrame ? kDroppedPerMinute : 0)
    {}

    // Drop frame skips two numbers, not pictures, at the start of a minute, except in every tenth
    // one. At 30 that leaves 1798 numbers in a dropping minute, 17982 in ten minutes and 2589408
    // in a day.
    int64_t PerMinute() const { return perSecond * kClockSeconds - dropped; }
    int64_t PerCycle() const { return PerMinute() * kMinutesPerCycle + dropped; }
    int64_t PerDay() const { return PerCycle() * (kClockHours * kClockMinutes / kMinutesPerCycle); }

    int64_t perSecond;
    int64_t dropped;
};

CQelTimeCode TimeCodeOf(const TimeCodeFields& fields, double fps, bool dropFrame, bool negative = false)
{
    return {fields[0], fields[1], fields[2], fields[3], fps, dropFrame, negative};
}

TimeCodeFields FieldsOf(const CQelTimeCode& time)
{
    return {time.GetHours(), time.GetMinutes(), time.GetSeconds(), time.GetFrames()};
}

TimeCodeFields Reversed(TimeCodeFields fields)
{
    std::ranges::reverse(fields);
    return fields;
}

// Two digits a field, the first field in the high byte.
uint32_t EncodeBCD(const TimeCodeFields& fields)
{
    uint32_t word = 0;
    for (const uint32_t field : fields) {
        const uint32_t digits = (field / kDecimalDigits << kNibbleBits) | field % kDecimalDigits;
        word = word << CHAR_BIT | static_cast<uint8_t>(digits);
    }
    return word;
}

TimeCodeFields DecodeBCD(uint32_t word)
{
    // The loop takes the low byte first and so finds the last field first. Digits aren't checked:
    // 0x1F reads as 10 + 15 = 25.
    TimeCodeFields lowFirst{};
    for (uint32_t& field : lowFirst) {
        field = (word >> kNibbleBits & kNibbleMask) * kDecimalDigits + (word & kNibbleMask);
        word >>= CHAR_BIT;
    }
    return Reversed(lowFirst);
}

// The low halves of the eight bytes, side by side.
uint32_t LowNibblesOf(uint64_t word)
{
    uint32_t nibbles = 0;
    // For example, 0x0102030405060708 becomes 0x12345678.
    for (uint32_t byte = 0; byte < sizeof word; ++byte, word >>= CHAR_BIT)
        nibbles |= static_cast<uint32_t>(word & kNibbleMask) << byte * kNibbleBits;
    return nibbles;
}

CQelTimeCode ZeroWithError(const CQelString& message)
{
    CQelTimeCode zero;
    zero.AddError(message);
    return zero;
}

void ShareRate(CQelTimeCode& a, CQelTimeCode& b)
{
    // At most one of these lines acts: once the first has given b a rate, the second finds both
    // rated. The drop frame flag travels with the rate, and two times without a rate stay as they
    // are.
    if (a.HasRate() && !b.HasRate()) b.SetFPS(a.GetFPS(), a.IsDropFrame());
    if (b.HasRate() && !a.HasRate()) a.SetFPS(b.GetFPS(), b.IsDropFrame());
}

// Reads "-01:02:03:04 (30 fps, DropFrame)". Each step answers its complaint, and what was read before stays.
struct TimeCodeReader {
    using Complaint = std::optional<CQelString>;

    Complaint Read()
    {
        CQelString rest = text.Trimmed();
        CQelString token;
        rest.ExtractToken(" ", token);
        const Complaint complaint = ReadFields(token);
        return complaint ? complaint : ReadRate(rest);
    }

    Complaint ReadFields(CQelString rest)
    {
        static constexpr const char* kNames[] = {"hours", "minutes", "seconds", "frames"};
        negative = rest.StripPrefix("-");
        for (size_t i = 0; i < fields.size(); ++i) {
            CQelString field = rest;
            const bool isLast = i + 1 == fields.size();
            if (!isLast && !rest.ExtractToken(":", field)) return About("Invalid timecode format string");
            if (!field.Trimmed().ToU32(fields[i]))
                return About(CQelString::Formatted("Invalid timecode format string (%s)", kNames[i]));
        }
        return std::nullopt;
    }

    Complaint ReadRate(CQelString rest)
    {
        CQelString rate;
        // With no rate in the text, fps and dropFrame stay as the caller gave them.
        if (!rest.ExtractToken("(), ", rate)) return std::nullopt;
        if (!rate.Trimmed("FPSfps").ToDouble(fps, 0))
            return About("Invalid fps specification in timecode format string");

        rest.StripPrefix("fps", QelCase::Ignore);
        rest.Trim(" ,)\n\t\r");
        if (!rest.IsEmpty() && !rest.EqualsNoCase("DropFrame"))
            return "Invalid drop frame specification in timecode format string - expected DropFrame instead "
                   "of '" +
                   rest + "'";
        // Text that states its rate also states whether it drops frames.
        dropFrame = !rest.IsEmpty();
        return std::nullopt;
    }

    CQelString About(const CQelString& problem) const { return problem + ": '" + text + "'"; }

    const CQelString& text;
    double fps;
    bool dropFrame;
    bool negative = false;
    TimeCodeFields fields{};
};

} // namespace

// Stores each field in a byte but checks the full numbers: 300 hours are kept as 44, with an
// error. A rate within the tolerance of 0 becomes exactly 0, which stands for no rate.
CQelTimeCode::CQelTimeCode(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames, double fps,
                           bool dropFrame, bool negative)
    : mNegative(negative),
      mHours(static_cast<uint8_t>(hours)),
      mMinutes(static_cast<uint8_t>(minutes)),
      mSeconds(static_cast<uint8_t>(seconds)),
      mFrames(static_cast<uint8_t>(frames)),
      mDropFrame(dropFrame),
      mFPS(SameRate(fps, 0) ? 0 : fps)
{
    const auto check = [&](const char* name, uint32_t value, int64_t count) {
        if (value < count) return;
        AddError(CQelString::Formatted("TimeCode's %s value exceeds %d (%d)", name,
                                       static_cast<int>(count - 1), static_cast<int>(value)));
    };
    check("Hour", hours, kClockHours);
    check("Minute", minutes, kClockMinutes);
    check("Second", seconds, kClockSeconds);
    ValidateFrames(minutes, seconds, frames);
    WarnOfDropFrameRate();
}

void CQelTimeCode::ValidateFrames(uint32_t minutes, uint32_t seconds, uint32_t frames)
{
    const auto rate = static_cast<int>(RoundedRate(mFPS));
    const auto shown = static_cast<int>(frames);
    if (mFPS > 0 && frames >= static_cast<uint32_t>(rate))
        AddError(CQelString::Formatted("TimeCode's Frame value outside range 0..%d(%d)", rate - 1, shown));
    if (mFPS < 0) AddError("TimeCode's fps value is < 0 - invalid");
    // 00:01:00:00 and 00:01:00:01 don't exist in drop frame, where 00:00:59:29 is followed by
    // 00:01:00:02. 00:10:00:00 does exist.
    if (mDropFrame && seconds == 0 && minutes % kMinutesPerCycle != 0 && frames < kDroppedPerMinute)
        AddError(CQelString::Formatted(
            "TimeCode's Frame value outside range valid for drop frame TimeCode (%d)", shown));
}

void CQelTimeCode::WarnOfDropFrameRate()
{
    // Goes to the text without AddError, so mHasError stays as it was: a warning, not an error.
    if (mDropFrame && !SameRate(mFPS, kDropFrameRate))
        mErrorText += "Drop frame unspecified for FPS values other than 30\n";
}

// Leaves the fields alone, so the count of frames changes with the rate: 01:00:00:00 is 86400
// frames at 24 and 90000 at 25. A rate that draws an error is stored all the same.
void CQelTimeCode::SetFPS(double fps, bool dropFrame)
{
    mFPS = fps;
    mDropFrame = dropFrame;
    if (fps < -kRateTolerance) AddError("TimeCode's FPS value is < 0 - invalid");
    if (fps > kHighestRate) AddError("FPS > 256 is not supported");
    WarnOfDropFrameRate();
}

void CQelTimeCode::AddError(const CQelString& message)
{
    mErrorText += message + "\n";
    mHasError = true;
}

bool CQelTimeCode::HasRate() const
{
    return mFPS > kRateTolerance;
}

double CQelTimeCode::GetEffectiveFPS() const
{
    return SameRate(mFPS, 0) ? kFallbackRate : mFPS;
}

int64_t CQelTimeCode::CountAt(double fps) const
{
    const FrameNumbering numbering(fps, mDropFrame);
    const int64_t minutes = mHours * kClockMinutes + mMinutes;
    // The first minute of a cycle is two frames longer than PerMinute, and the skipped numbers
    // make up for it. 00:01:00:02 at 30 in drop frame is 1798 + 0 + 2 = 1800, right after
    // 00:00:59:29 with 1799.
    const int64_t count = minutes / kMinutesPerCycle * numbering.PerCycle() +
                          minutes % kMinutesPerCycle * numbering.PerMinute() +
                          mSeconds * numbering.perSecond + mFrames;
    return mNegative ? -count : count;
}

int32_t CQelTimeCode::ToFrames() const
{
    return static_cast<int32_t>(CountAt(mFPS));
}

CQelTimeCode CQelTimeCode::FromCount(int64_t count, double fps, bool dropFrame)
{
    if (std::isnan(fps) || fps <= 0)
        return ZeroWithError("Invalid frames per second value (must be greater than 0)");
    const FrameNumbering numbering(fps, dropFrame);
    // A count beyond a day starts over, and the sign is kept apart: at 24, -1 becomes -00:00:00:01
    // and 2073600 becomes 00:00:00:00.
    const int64_t inDay = std::abs(count) % numbering.PerDay();
    const int64_t inCycle = inDay % numbering.PerCycle();
    // Taking off the dropped numbers allows for the longer first minute. At 30 in drop frame, 1799
    // gives 1797 / 1798 = 0 and stays in minute 0, while 1800 gives 1798 / 1798 = 1 with 2 frames
    // left over, 00:01:00:02.
    const int64_t minuteInCycle = std::max<int64_t>(inCycle - numbering.dropped, 0) / numbering.PerMinute();
    const int64_t minutes = inDay / numbering.PerCycle() * kMinutesPerCycle + minuteInCycle;
    const int64_t inMinute = inCycle - minuteInCycle * numbering.PerMinute();
    return TimeCodeOf({static_cast<uint32_t>(minutes / kClockMinutes),
                       static_cast<uint32_t>(minutes % kClockMinutes),
                       static_cast<uint32_t>(inMinute / numbering.perSecond),
                       static_cast<uint32_t>(inMinute % numbering.perSecond)},
                      fps, dropFrame, count < 0);
}

CQelTimeCode CQelTimeCode::FromFrames(int32_t frames, double fps, bool dropFrame)
{
    return FromCount(frames, fps, dropFrame);
}

uint32_t CQelTimeCode::FramesPerDay(double fps, bool dropFrame)
{
    return static_cast<uint32_t>(FrameNumbering(fps, dropFrame).PerDay());
}

void CQelTimeCode::Advance(int64_t frames)
{
    *this = FromCount(EffectiveCount() + frames, GetEffectiveFPS(), mDropFrame);
}

CQelTimeCode& CQelTimeCode::operator+=(uint32_t frames)
{
    Advance(frames);
    return *this;
}

CQelTimeCode& CQelTimeCode::operator-=(uint32_t frames)
{
    // Widened before the minus, since an unsigned 1 would turn into 4294967295.
    Advance(-int64_t{frames});
    return *this;
}

void CQelTimeCode::AddSeconds(uint32_t seconds)
{
    // A second is taken as a full set of frame numbers, so at 30 in drop frame 60 seconds are 1800
    // frames and lead from 00:00:00:00 to 00:01:00:02.
    Advance(seconds * RoundedRate(GetEffectiveFPS()));
}

CQelTimeCode operator+(CQelTimeCode a, CQelTimeCode b)
{
    ShareRate(a, b);
    return CQelTimeCode::FromCount(a.EffectiveCount() + b.EffectiveCount(), a.GetEffectiveFPS(),
                                   b.mDropFrame);
}

CQelTimeCode operator-(CQelTimeCode a, CQelTimeCode b)
{
    ShareRate(a, b);
    return CQelTimeCode::FromCount(a.EffectiveCount() - b.EffectiveCount(), a.GetEffectiveFPS(),
                                   a.mDropFrame);
}

bool CQelTimeCode::operator==(const CQelTimeCode& other) const
{
    return EffectiveCount() == other.EffectiveCount() && mDropFrame == other.mDropFrame &&
           SameRate(GetEffectiveFPS(), other.GetEffectiveFPS());
}

// Orders by the fields shown, not by duration: they form one number, 01:00:00:00 being 0x01000000,
// and rates don't count. 00:00:01:00 at 24 and at 30 therefore rank the same although == tells
// them apart, so the order is weak.
std::weak_ordering CQelTimeCode::operator<=>(const CQelTimeCode& other) const
{
    const auto rank = [](const CQelTimeCode& time) {
        int64_t magnitude = 0;
        for (const uint32_t field : FieldsOf(time))
            magnitude = magnitude << CHAR_BIT | field;
        return time.mNegative ? -magnitude : magnitude;
    };
    return rank(*this) <=> rank(other);
}

uint32_t CQelTimeCode::ToBCD() const
{
    return EncodeBCD(FieldsOf(*this));
}

CQelTimeCode CQelTimeCode::FromBCD(uint32_t value)
{
    // The word holds no rate, so 0 is passed for none and the frames go without an upper bound.
    return TimeCodeOf(DecodeBCD(value), 0, false);
}

uint32_t CQelTimeCode::ToBCDLowHours() const
{
    // 12:34:56:07 gives 0x07563412, where ToBCD gives 0x12345607.
    return EncodeBCD(Reversed(FieldsOf(*this)));
}

CQelTimeCode CQelTimeCode::FromBCDLowHours(uint32_t value, double fps, bool dropFrame)
{
    return TimeCodeOf(Reversed(DecodeBCD(value)), fps, dropFrame);
}

uint32_t CQelTimeCode::ToPacked() const
{
    uint32_t rateCode = 0;
    for (uint32_t code = 0; code < std::size(kPackedRates); ++code)
        if (SameRate(mFPS, kPackedRates[code])) rateCode = code;
    const auto count = static_cast<uint32_t>(std::abs(CountAt(mFPS)));
    // The low 24 bits hold the count, the next four the rate code and bit 28 the drop frame flag.
    // 01:00:00:00 at 24 is 86400 with code 1, so 0x01015180. The sign is not kept.
    return (count & kPackedCountMask) | rateCode << kPackedRateShift | (mDropFrame ? kPackedDropFrame : 0);
}

CQelTimeCode CQelTimeCode::FromPacked(uint32_t value)
{
    const uint32_t rateCode = value >> kPackedRateShift & kPackedRateMask;
    const double fps = kPackedRates[rateCode < std::size(kPackedRates) ? rateCode : 0];
    return FromCount(value & kPackedCountMask, fps, (value & kPackedDropFrame) != 0);
}

CQelTimeCode CQelTimeCode::FromDecimal(int32_t value, double fps, bool dropFrame)
{
    constexpr uint32_t kFieldRange = kDecimalDigits * kDecimalDigits;
    // Two decimal digits make a field, so -1020304 is -01:02:03:04. Widening comes first because
    // the lowest int32_t has no positive counterpart in 32 bits.
    const auto frames = static_cast<uint32_t>(std::abs(int64_t{value}));
    const uint32_t seconds = frames / kFieldRange;
    const uint32_t minutes = seconds / kFieldRange;
    const uint32_t hours = minutes / kFieldRange;
    return {hours,    minutes % kFieldRange, seconds % kFieldRange, frames % kFieldRange, fps, dropFrame,
            value < 0};
}

CQelTimeCode CQelTimeCode::FromDecimalText(const CQelString& text, double fps, bool dropFrame)
{
    return FromDecimal(text.ToIntOrZero(), fps, dropFrame);
}

CQelTimeCode CQelTimeCode::FromLTC(uint64_t word, double fps, bool dropFrame, uint32_t* userBits)
{
    // Each byte holds one digit of the time in its low half and one user group in its high half.
    // The digits for tens share their half with flags.
    constexpr uint32_t kDigitsWithoutFlags = 0x3F7F7F3F;
    if (userBits) *userBits = LowNibblesOf(word >> kNibbleBits);
    // The mask leaves two bits for the tens of hours and frames and three for those of minutes and
    // seconds. Tens of 2 in the hours, stored with a flag as 6, read as 2 again.
    return TimeCodeOf(DecodeBCD(LowNibblesOf(word) & kDigitsWithoutFlags), fps, dropFrame);
}

CQelString CQelTimeCode::ToString(TextMode mode) const
{
    CQelString text = CQelString::Formatted("%02i:%02i:%02i:%02i", mHours, mMinutes, mSeconds, mFrames);
    // The minutes go only after the hours have gone: 00:00:05:10 shortens to 05:10, while
    // 01:00:05:10 stays whole. The sign is added later, since a leading minus would hide the
    // zeros.
    if (mode == TextMode::Short && text.StripPrefix("00:")) text.StripPrefix("00:");
    if (mNegative) text = "-" + text;
    if (mode == TextMode::WithRate && HasRate())
        text += " (" + FormatRate(mFPS) + (mDropFrame ? " fps, DropFrame)" : " fps)");
    return text;
}

// Fifteen decimals would show 29.97 as 29.969999999999999, so a rate that needs fewer gets fewer.
CQelString CQelTimeCode::FormatRate(double fps)
{
    constexpr uint32_t kDecimals = 15;
    constexpr uint32_t kNoiselessDecimals = 12;
    CQelString brief = CQelString::ToString(fps, kNoiselessDecimals);
    if (brief.ToDoubleOrZero() == fps) return brief;
    return CQelString::ToString(fps, kDecimals);
}

CQelTimeCode CQelTimeCode::Parse(CQelString text, double fps, bool dropFrame)
{
    constexpr uint32_t kFieldDigits = 2;
    constexpr uint32_t kAllDigits = 8;
    const bool negative = text.StripPrefix("-");
    if (!negative) text.StripPrefix("+");
    if (text.IsEmpty()) return ZeroWithError("Empty timecode");
    // Short text fills up from the right: '1234' becomes 00001234 and so 00:00:12:34. Of longer
    // text the first eight characters count. Colons aren't separators here, unlike in
    // ParseFormatString.
    const CQelString digits = (CQelString('0', kAllDigits) + text.Mid(0, kAllDigits)).Right(kAllDigits);
    TimeCodeFields fields{};
    for (uint32_t i = 0; i < fields.size(); ++i)
        fields[i] = digits.Mid(i * kFieldDigits, kFieldDigits).ToU32OrZero();
    return TimeCodeOf(fields, fps, dropFrame, negative);
}

CQelTimeCode CQelTimeCode::ParseFormatString(const CQelString& text, double fps, bool dropFrame)
{
    TimeCodeReader reader{text, fps, dropFrame};
    const auto complaint = reader.Read();
    CQelTimeCode result = TimeCodeOf(reader.fields, reader.fps, reader.dropFrame, reader.negative);
    // The caller gets a partial time marked by its error, not zero, so the fields alone don't tell
    // whether the text was good.
    if (complaint) result.AddError(*complaint);
    return result;
}
