/*
 * Works out a frame's byte size, row step and top-row offset from its pixel format. Packed RGB
 * goes through BottomUp and packed YUV through TopDown.
 */
#include "VendorFrameLayout.h"

#include "SectorRange.h"

namespace tovrin {
namespace {

constexpr size_t kV210RowAlignment = 128;

VendorFrameLayout TopDown(size_t rowBytes, size_t height)
{
    return {rowBytes * height, static_cast<ptrdiff_t>(rowBytes)};
}

VendorFrameLayout BottomUp(size_t rowBytes, size_t height)
{
    // The top row is stored last, so reading starts there and steps back. A height of 0 would wrap
    // the subtraction.
    return {rowBytes * height, -static_cast<ptrdiff_t>(rowBytes), height == 0 ? 0 : rowBytes * (height - 1)};
}

} // namespace

VendorFrameLayout GetFrameSizeAndStride(uint32_t width, uint32_t height, HostPixelFormat format)
{
    const size_t pixels = width;
    const auto isOneOf = [format](auto... formats) { return ((format == formats) || ...); };
    if (isOneOf("BGRA"_pixels, "BGR4"_pixels)) return BottomUp(4 * pixels, height);
    if (isOneOf("BGR3"_pixels)) return BottomUp(3 * pixels, height);
    if (isOneOf("YUYV"_pixels, "UYVY"_pixels, "YUY2"_pixels)) return TopDown(2 * pixels, height);
    // Six pixels take 16 bytes: a width of 1280 gives 3413, rounded up to 3456.
    if (isOneOf("v210"_pixels)) return TopDown(Importer::RoundUp(pixels * 8 / 3, kV210RowAlignment), height);
    // The stride is the luma plane's; chroma adds half the luma size.
    if (isOneOf("I420"_pixels, "NV12"_pixels, "YV12"_pixels)) return {pixels * height * 3 / 2, width};
    return {0, width};
}

} // namespace tovrin
