// Conversions, copies and fills. All of them may be called from any thread.
#pragma once

#include <Lumbra/Picture.h>

#include <span>

// Gives the destination the source's picture, the same way up, in its own layout, depth, matrix and range.
// Samples stay exactly as they are where only the packing differs, and between equal formats rows are just
// copied. Alpha is straight; it becomes opaque when the source has none, as does an ignored fourth component.
// The source may be DV. The two must not overlap.
// False, with nothing written, when the sizes differ, a format has no pixels, row bytes are too few for the
// width, or a DV frame can't be decoded.
[[nodiscard]] bool Lmb_Convert(const Lmb::ConstPicture& source, const Lmb::Picture& destination);

// From rows of three bytes a pixel (R, G, B), as many and as wide as the destination's, which must be 'bgra'.
// The source's first row becomes the destination's first row, whatever is up.
[[nodiscard]] bool Lmb_ConvertRGB_444_8uToBGRA_4444_8u(const uint8_t* source, ptrdiff_t sourceRowBytes,
                                                       const Lmb::Picture& destination);

// The colour is 0xAARRGGBB. False for a picture that Lmb_Convert would refuse as its destination.
[[nodiscard]] bool Lmb_FillWithColor(const Lmb::Picture& destination, uint32_t color);

// Copies as much of the source as the destination holds, and answers how many bytes that was.
size_t Lmb_CopyMemory(std::span<const uint8_t> source, std::span<uint8_t> destination);

// The planes of a frame whose buffer starts at this address. A packed format has only the first.
Lmb::PlanarBuffers Lmb_GetPlanarBuffers(uint8_t* pixels, HostPixelFormat format, int width, int height);
