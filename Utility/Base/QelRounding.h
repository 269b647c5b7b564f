// Rounding sizes and addresses up to a unit, which need not be a power of two.
#pragma once

#include <cstdint>

// What `value` lacks to be a multiple of `unit`. Everything is a multiple of 0.
constexpr uint64_t QelPaddingTo(uint64_t value, uint64_t unit)
{
    return unit == 0 ? 0 : (unit - value % unit) % unit;
}

constexpr uint64_t QelRoundUp(uint64_t value, uint64_t unit)
{
    return value + QelPaddingTo(value, unit);
}
