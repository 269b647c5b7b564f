// The image renderer's conversions, copies and fills. All of them may be called from any thread.
#pragma once

#include <zebmediatypes/PixelFormat.h>

#include <cstddef>
#include <cstdint>
#include <span>

// The renderer's own code of a pixel format.
using LmbPixelFormat = uint32_t;

// The renderer's code of the format that the description names; one that it can't handle has no bits of a
// known family.
LmbPixelFormat Lmb_ZEBPixelFormatToLmbPixelFormat(zebmediatypes::PixelFormat format);

// Gives the destination the source's picture, in its own layout, depth, matrix and range. Each address is
// the first row in the format's own order, which for the bottom-up formats is the bottom of the picture,
// and row bytes may be negative for formats of one plane. Samples stay exactly as they are where only the
// packing differs, and between equal formats rows are just copied. Alpha is straight; it becomes opaque
// when the source has none. The source may be DV. The two must not overlap. The mode is taken as given.
// False, with nothing written, when a format has no pixels, row bytes are too few for the width, or a DV
// frame can't be decoded.
[[nodiscard]] bool Lmb_Convert(const void* source, ptrdiff_t sourceRowBytes, LmbPixelFormat sourceFormat,
                               void* destination, ptrdiff_t destinationRowBytes,
                               LmbPixelFormat destinationFormat, int width, int height, int mode);

// From rows of three bytes a pixel (R, G, B) into rows of 'bgra', row for row.
[[nodiscard]] bool Lmb_ConvertRGB_444_8uToBGRA_4444_8u(const void* source, ptrdiff_t sourceRowBytes,
                                                       void* destination, ptrdiff_t destinationRowBytes,
                                                       int width, int height);

// The colour is 0xAARRGGBB. False where Lmb_Convert would refuse the destination. The mode is taken as given.
[[nodiscard]] bool Lmb_FillWithColor(void* pixels, ptrdiff_t rowBytes, int width, int height,
                                     LmbPixelFormat format, uint32_t color, int mode);

// Copies as much of the source as the destination holds, and answers how many bytes that was.
size_t Lmb_CopyMemory(std::span<const uint8_t> source, std::span<uint8_t> destination);

// The planes of a frame whose buffer starts at this address, in the order Y, U, V; planes that the format
// lacks are null with no row bytes. False, with nothing written, for a format without rows.
inline constexpr int kLmbMaxPlanes = 3;
bool Lmb_GetPlanarBuffers(uint8_t* pixels, LmbPixelFormat format, int width, int height,
                          uint8_t* (&planes)[kLmbMaxPlanes], ptrdiff_t (&rowBytes)[kLmbMaxPlanes]);
