// How the codec SDK's decoders lay a frame out in each of their output formats.
#pragma once

#include <zebmediatypes/FourCC.h>

#include <cstddef>

namespace tovrin {

struct VendorFrameLayout {
    size_t size = 0;        // 0 for an unknown format
    ptrdiff_t stride = 0;   // negative for RGB, which is stored bottom-up
    size_t startOffset = 0; // of the top row

    bool operator==(const VendorFrameLayout&) const = default;
};

VendorFrameLayout GetFrameSizeAndStride(uint32_t width, uint32_t height, HostPixelFormat format);

} // namespace tovrin
