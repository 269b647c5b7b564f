// The width of a pixel over its height.
#pragma once

#include <cstdint>

namespace zebmediatypes {

// Keeps a pixel's shape as an exact fraction, square by default, with constants for video whose
// pixels aren't square.
struct PixelAspectRatio {
    uint32_t numerator = 1;
    uint32_t denominator = 1;

    // Compares the terms, not the quotient: 768/702 is unequal to its reduced form, 128/117.
    bool operator==(const PixelAspectRatio&) const = default;
};

inline constexpr PixelAspectRatio kPixelAspectRatio_DVNTSC{10, 11};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVNTSCWide{40, 33};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVPAL{768, 702};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVPALWide{1024, 702};
// Stretches 1440 stored pixels to 1920 square ones.
inline constexpr PixelAspectRatio kPixelAspectRatio_HDAnamorphic1080{4, 3};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVCProHD{3, 2};

} // namespace zebmediatypes
