// A view of pixels in one of the host's formats, as the host's own libraries pass them to each other. It
// owns nothing.
#pragma once

#include <zebmediatypes/PixelFormat.h>

#include <cstddef>
#include <cstdint>

namespace Lmb {

template <class Byte>
struct BasicPicture {
    // The first row in the format's own order, which for a bottom-up format is the bottom of the picture.
    // A frame's pixel address and row bytes are thus taken as they are. For DV, the compressed frame.
    Byte* pixels = nullptr;
    // From one row to the next; for packed formats it may be negative. Rows needn't be aligned.
    ptrdiff_t rowBytes = 0;
    int width = 0;
    int height = 0;
    HostPixelFormat format = Pixels::kInvalid;

    Byte* Row(int index) const { return pixels + index * rowBytes; }
    // The same memory with its rows in the opposite order. For packed formats only.
    BasicPicture Flipped() const { return {Row(height - 1), -rowBytes, width, height, format}; }
    operator BasicPicture<const uint8_t>() const { return {pixels, rowBytes, width, height, format}; }
};

using Picture = BasicPicture<uint8_t>;
using ConstPicture = BasicPicture<const uint8_t>;

// How a conversion stores the pixels that it writes: through the caches, or past them where the format
// allows, for a picture that isn't read soon and would push out what other threads are working from.
enum class Stores { Cached, Streamed };

} // namespace Lmb
