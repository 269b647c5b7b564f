// PNG files, through libavcodec's encoder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Libav {

// From top-down, unpadded rows of the bytes B, G, R and A. Throws when the encoder fails.
std::vector<uint8_t> EncodePng(std::span<const uint8_t> pixels, int width, int height, bool keepAlpha);

} // namespace Libav
