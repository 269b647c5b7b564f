// A moment of calendar time, to the second, from 1970 on; or no time at all.
#pragma once

#include "CQelString.h"

#include <Windows/Clocks.h>

#include <compare>

class CQelTime {
public:
    constexpr CQelTime() = default;
    // Seconds since the start of 1970 in UTC; -1 is no time.
    constexpr explicit CQelTime(int64_t value) : mValue(value) {}

    // These answer the invalid time for what they can't read or the calendar doesn't hold.
    static CQelTime Now();
    static CQelTime FromFileTime(Windows::FileTime fileTime);
    static CQelTime FromTm(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                           uint32_t second);    // local time
    static CQelTime Parse(CQelString text);     // "2020-02-29 23:59:59", in UTC
    static CQelTime ParseDate(CQelString text); // "2020-02-29", at local midnight

    int64_t GetValue() const { return mValue; }
    bool IsValid() const { return mValue != kNoTime; }
    auto operator<=>(const CQelTime&) const = default;

    // Fields are in local time. Those of the invalid time are the start of year 0.
    int32_t GetYear() const;
    int32_t GetMonth() const;   // 1 to 12
    int32_t GetQuarter() const; // 1 to 4
    int32_t GetDay() const { return GetLocalFields().tm_mday; }
    int32_t GetWeekday() const { return GetLocalFields().tm_wday; }   // Sunday is 0
    int32_t GetDayOfYear() const { return GetLocalFields().tm_yday; } // from 0
    int32_t GetHour() const { return GetLocalFields().tm_hour; }
    int32_t GetMinute() const { return GetLocalFields().tm_min; }
    int32_t GetSecond() const { return GetLocalFields().tm_sec; }

    void SetNow() { *this = Now(); }
    // A field beyond its range carries over into the next. The invalid time stays invalid.
    CQelTime SetYear(uint32_t year);
    CQelTime SetMonth(uint32_t month);
    CQelTime SetDay(uint32_t day) { return SetField(&std::tm::tm_mday, day); }
    CQelTime SetHour(uint32_t hour) { return SetField(&std::tm::tm_hour, hour); }
    CQelTime SetMinute(uint32_t minute) { return SetField(&std::tm::tm_min, minute); }
    CQelTime SetSecond(uint32_t second) { return SetField(&std::tm::tm_sec, second); }

    // All empty for the invalid time.
    CQelString ToUTCString() const;
    CQelString ToDateString(bool local) const;
    CQelString ToTimeString(bool twentyFourHour, bool local) const;
    CQelString ToLocaleDateString() const { return ToText("%x", true); }
    CQelString ToLocaleDateTimeString() const { return ToText("%c", true); }
    CQelString ToLocaleTimeString() const { return ToText("%X", true); }

    // In the dictionary's language.
    static CQelString GetMonthName(int32_t month);

private:
    static constexpr int64_t kNoTime = -1;

    static CQelTime FromFields(const std::tm& fields, Windows::TimeZone zone);
    std::tm GetLocalFields() const;
    CQelTime SetField(int std::tm::* field, uint32_t value);
    CQelString ToText(const char* format, bool local) const;

    int64_t mValue = kNoTime;
};

inline constexpr CQelTime InvalidTime;
