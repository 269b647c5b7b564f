// The performance counter and the calendar.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace Windows {

// Never goes backwards.
int64_t PerformanceCounter();
int64_t PerformanceTicksPerSecond();

// Steps of 100 nanoseconds since the start of 1601, in UTC.
struct FileTime {
    uint64_t ticks = 0;
};

enum class TimeZone { Local, UTC };

// Times are seconds since 1970, and the calendar runs from then to the end of the year 3000.
std::optional<std::tm> ToCalendar(int64_t time, TimeZone zone);
// Fields beyond their range carry over into the next.
std::optional<int64_t> FromCalendar(std::tm fields, TimeZone zone);
// Takes the formats of strftime, and follows the process's locale.
std::u16string FormatCalendar(const std::tm& fields, const char* format);

} // namespace Windows
