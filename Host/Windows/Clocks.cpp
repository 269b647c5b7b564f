/*
 * Provides a monotonic tick counter and converts between seconds since 1970 and calendar fields,
 * refusing times outside 1970 to 3000.
 */
#include <Windows/Clocks.h>

#include <array>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <filesystem>

namespace Windows {
namespace {

constexpr int64_t kEndOfYear3000 = 32'535'215'999;
constexpr size_t kLongestCalendarText = 255;

bool IsOnCalendar(int64_t time)
{
    return time >= 0 && time <= kEndOfYear3000;
}

} // namespace

int64_t PerformanceCounter()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

int64_t PerformanceTicksPerSecond()
{
    // One second expressed in the clock's own unit, so a difference of two PerformanceCounter
    // values divided by this gives seconds.
    return std::chrono::steady_clock::duration(std::chrono::seconds(1)).count();
}

std::optional<std::tm> ToCalendar(int64_t time, TimeZone zone)
{
    if (!IsOnCalendar(time)) return std::nullopt;
    tzset(); // localtime_r need not notice that the zone has changed
    const std::time_t seconds = time;
    std::tm fields{};
    if (!(zone == TimeZone::Local ? localtime_r(&seconds, &fields) : gmtime_r(&seconds, &fields)))
        return std::nullopt;
    return fields;
}

std::optional<int64_t> FromCalendar(std::tm fields, TimeZone zone)
{
    // Both calls normalise the fields, here in the by-value copy. Their failure value of -1 falls
    // below the accepted range and so becomes nullopt.
    const int64_t time = zone == TimeZone::Local ? std::mktime(&fields) : timegm(&fields);
    return IsOnCalendar(time) ? std::optional(time) : std::nullopt;
}

std::u16string FormatCalendar(const std::tm& fields, const char* format)
{
    // The wide form is Unicode whatever the locale's own encoding.
    const std::wstring wideFormat(format, format + std::strlen(format));
    std::array<wchar_t, kLongestCalendarText + 1> text{};
    // Returns 0 when the text and its terminator don't fit, so a result of more than 255
    // characters comes back empty.
    const size_t length = std::wcsftime(text.data(), text.size(), wideFormat.c_str(), &fields);
    return std::filesystem::path(std::u32string(text.begin(), text.begin() + length)).u16string();
}

} // namespace Windows
