// The small compound values that the library writes as text and reads back.
#pragma once

#include <array>
#include <cstdint>

struct QelColor {
    uint32_t packed = 0; // red in the low byte, then green, blue and alpha (255 is opaque)
    bool operator==(const QelColor&) const = default;
};

struct QelPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const QelPoint&) const = default;
};

struct QelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const QelRect&) const = default;
};

using QelFloat4 = std::array<float, 4>;
using QelDouble2 = std::array<double, 2>;
using QelDouble3 = std::array<double, 3>;
using QelIPv4 = std::array<uint8_t, 4>;
