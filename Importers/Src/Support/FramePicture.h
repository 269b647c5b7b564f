// The pixels of a frame as the importer passes them around: where they start, as the host reports it, and
// what a conversion needs to know of them. It owns nothing.
#pragma once

#include <zebmediatypes/PixelFormat.h>

#include <cstddef>
#include <cstdint>

namespace Importer {

template <class Byte>
struct BasicPicture {
    // The row at the frame's pixel address, which for the host's bottom-up formats is the bottom one.
    Byte* pixels = nullptr;
    ptrdiff_t rowBytes = 0;
    int width = 0;
    int height = 0;
    HostPixelFormat format = Pixels::kInvalid;

    Byte* Row(int index) const { return pixels + index * rowBytes; }
    // The same memory with its rows in the opposite order. For formats of one plane only.
    BasicPicture Flipped() const { return {Row(height - 1), -rowBytes, width, height, format}; }
    operator BasicPicture<const uint8_t>() const { return {pixels, rowBytes, width, height, format}; }
};

using Picture = BasicPicture<uint8_t>;
using ConstPicture = BasicPicture<const uint8_t>;

} // namespace Importer
