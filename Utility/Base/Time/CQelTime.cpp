/*
 * Turns seconds since 1970 into calendar fields and text, and back. Text is read by the
 * table-driven ReadDateFields and converted by FromFields, and written by ToText; the calendar
 * work is left to the Windows functions, in local time or UTC as each caller picks. A failed
 * conversion ends as the invalid time, whose texts are empty. The setters go through SetField,
 * which works in local time and changes the object as well as returning it.
 */
#include "CQelTime.h"

#include "CQelDictionary.h"

#include <span>

using Windows::TimeZone;

namespace {

constexpr int kFirstTmYear = 1900;
constexpr int kMonthsInQuarter = 3;
constexpr int kDaylightSavingUnknown = -1;
constexpr uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

constexpr const char* kMonthKeys[]{
    "$$$/Months/January=January", "$$$/Months/February=February", "$$$/Months/March=March",
    "$$$/Months/April=April",     "$$$/Months/May=May",           "$$$/Months/June=June",
    "$$$/Months/July=July",       "$$$/Months/August=August",     "$$$/Months/September=September",
    "$$$/Months/October=October", "$$$/Months/November=November", "$$$/Months/December=December",
};

// One row for each part of a date text: where the number goes, what ends it and which values it
// may have.
struct DateTextField {
    int std::tm::* field;
    const char* endsAt;
    uint32_t min;
    uint32_t max;
    uint32_t origin = 0; // the number that std::tm holds as 0
};

constexpr size_t kFieldsOfDate = 3;
constexpr DateTextField kDateTextFields[]{
    {&std::tm::tm_year, "-", 0, INT32_MAX, kFirstTmYear},
    {&std::tm::tm_mon, "-", 1, 12, 1},
    {&std::tm::tm_mday, " ", 1, 31},
    {&std::tm::tm_hour, ":", 0, 23},
    {&std::tm::tm_min, ":", 0, 59},
    {&std::tm::tm_sec, "", 0, 59},
};

// The last field takes all the text that is left.
std::optional<std::tm> ReadDateFields(CQelString text, std::span<const DateTextField> layout)
{
    // A negative tm_isdst asks the conversion to find out by itself whether daylight saving
    // applies.
    std::tm fields{.tm_isdst = kDaylightSavingUnknown};
    text.Trim();
    for (const DateTextField& part : layout) {
        CQelString token;
        uint32_t value = 0;
        if (!text.ExtractToken(&part == &layout.back() ? "" : part.endsAt, token) ||
            !token.ToU32(value, part.min, part.max))
            return std::nullopt;
        // 2020 is stored as 120 and February as 1. For 1899 the unsigned subtraction wraps, and
        // the cast turns the result into -1.
        fields.*part.field = static_cast<int>(value - part.origin);
    }
    return fields;
}

} // namespace

CQelTime CQelTime::Now()
{
    return CQelTime(std::time(nullptr));
}

CQelTime CQelTime::FromFileTime(Windows::FileTime fileTime)
{
    // File times count steps of 100 ns from 1601, so 116'444'736'010'000'000 becomes
    // 11'644'473'601 and then 1, a second into 1970. Parts of a second are cut off.
    const auto time = static_cast<int64_t>(fileTime.ticks / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970;
    // The conversion is only a test here: a moment that the calendar can't hold gives InvalidTime.
    return Windows::ToCalendar(time, TimeZone::UTC) ? CQelTime(time) : InvalidTime;
}

CQelTime CQelTime::FromTm(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                          uint32_t second)
{
    return FromFields({.tm_sec = static_cast<int>(second),
                       .tm_min = static_cast<int>(minute),
                       .tm_hour = static_cast<int>(hour),
                       .tm_mday = static_cast<int>(day),
                       .tm_mon = static_cast<int>(month - 1),
                       .tm_year = static_cast<int>(year - kFirstTmYear),
                       .tm_isdst = kDaylightSavingUnknown},
                      TimeZone::Local);
}

CQelTime CQelTime::Parse(CQelString text)
{
    const auto fields = ReadDateFields(std::move(text), kDateTextFields);
    return fields ? FromFields(*fields, TimeZone::UTC) : InvalidTime;
}

CQelTime CQelTime::ParseDate(CQelString text)
{
    // Only the first three rows are used, so hour, minute and second keep the 0 they began with.
    const auto fields = ReadDateFields(std::move(text), std::span(kDateTextFields).first(kFieldsOfDate));
    return fields ? FromFields(*fields, TimeZone::Local) : InvalidTime;
}

int32_t CQelTime::GetYear() const
{
    return GetLocalFields().tm_year + kFirstTmYear;
}

int32_t CQelTime::GetMonth() const
{
    return GetLocalFields().tm_mon + 1;
}

int32_t CQelTime::GetQuarter() const
{
    // May is 4 in tm_mon, and 4 / 3 + 1 puts it in quarter 2.
    return GetLocalFields().tm_mon / kMonthsInQuarter + 1;
}

CQelTime CQelTime::SetYear(uint32_t year)
{
    return SetField(&std::tm::tm_year, year - kFirstTmYear);
}

// The day stays as it is, so 31 January 2021 set to month 2 asks for 31 February and lands on 3
// March.
CQelTime CQelTime::SetMonth(uint32_t month)
{
    return SetField(&std::tm::tm_mon, month - 1);
}

CQelString CQelTime::ToUTCString() const
{
    return ToText("%Y-%m-%d %H:%M:%S", false);
}

CQelString CQelTime::ToDateString(bool local) const
{
    return ToText("%Y-%m-%d", local);
}

CQelString CQelTime::ToTimeString(bool twentyFourHour, bool local) const
{
    return ToText(twentyFourHour ? "%H:%M:%S" : "%I:%M:%S:%p", local);
}

CQelString CQelTime::GetMonthName(int32_t month)
{
    const bool isMonth = month >= 1 && month <= std::ssize(kMonthKeys);
    return QelLocalize(isMonth ? kMonthKeys[month - 1] : "$$$/Months/Invalid=Invalid Month");
}

CQelTime CQelTime::FromFields(const std::tm& fields, TimeZone zone)
{
    return CQelTime(Windows::FromCalendar(fields, zone).value_or(kNoTime));
}

std::tm CQelTime::GetLocalFields() const
{
    return Windows::ToCalendar(mValue, TimeZone::Local)
        .value_or(std::tm{.tm_mday = 1, .tm_year = -kFirstTmYear});
}

CQelTime CQelTime::SetField(int std::tm::* field, uint32_t value)
{
    std::optional<std::tm> fields = Windows::ToCalendar(mValue, TimeZone::Local);
    if (!fields) return *this;
    (*fields).*field = static_cast<int>(value);

    // The old daylight saving tells the two passes through autumn's repeated hour apart. Carried across a
    // change of the clocks, though, it would move the hour.
    *this = FromFields(*fields, TimeZone::Local);
    // Where July has summer time, noon moved from July to January is first read as summer time and
    // comes out at 11:00 with tm_isdst 0. The mismatch shows it, and the second try leaves the
    // choice to the calendar.
    if (GetLocalFields().tm_isdst != fields->tm_isdst) {
        fields->tm_isdst = kDaylightSavingUnknown;
        *this = FromFields(*fields, TimeZone::Local);
    }
    return *this;
}

CQelString CQelTime::ToText(const char* format, bool local) const
{
    const auto fields = Windows::ToCalendar(mValue, local ? TimeZone::Local : TimeZone::UTC);
    return fields ? CQelString::FromUTF16(Windows::FormatCalendar(*fields, format)) : CQelString();
}
