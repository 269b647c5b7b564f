// The renderer's conversions between pictures, for the host's own libraries, which know a picture by its
// host format rather than by the renderer's code.
#pragma once

#include <HostPicture.h>
#include <Lumbra/Convert.h>

// As the Lmb_Convert of the codes, and false as well when the sizes differ.
[[nodiscard]] bool Lmb_Convert(const Lmb::ConstPicture& source, const Lmb::Picture& destination);

// The destination must be 'bgra'. The source's first row becomes the destination's first row.
[[nodiscard]] bool Lmb_ConvertRGB_444_8uToBGRA_4444_8u(const uint8_t* source, ptrdiff_t sourceRowBytes,
                                                       const Lmb::Picture& destination);

[[nodiscard]] bool Lmb_FillWithColor(const Lmb::Picture& destination, uint32_t color);
