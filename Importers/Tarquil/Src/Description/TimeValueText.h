// Track times written as frame counts, timecode, or feet and frames, as the host's display flags ask.
#pragma once

#include <cstdint>
#include <string>

namespace Tarquil {

// The rate against which a time is read.
struct TimeContext {
    uint32_t timescale = 0;
    uint32_t frameDuration = 0;
};

// The flags are TimeDisplayFlags. Empty when the context has no rate.
std::string FormatTimeValue(int64_t value, TimeContext context, uint32_t flags);

std::string FormatTimecodeDigits(int64_t frames, int64_t framesPerSecond, uint32_t flags, char separator);

// Drops leading blanks, zeros and separators, but never the last character.
std::string TrimLeadingZeroTime(const std::string& text);

} // namespace Tarquil
