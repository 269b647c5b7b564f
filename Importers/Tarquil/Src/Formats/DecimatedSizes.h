// Which codecs can be decoded straight to a reduced size. A level counts how often the size is halved.
#pragma once

#include <zebmediatypes/PixelFormat.h>

namespace Tarquil {

// Whether this is a format of the GPU's decoders, on a host that has a GPU. They decode to any size.
bool IsDecodedOnGPU(HostPixelFormat format);

bool CanDecodeDecimatedSize(FourCC codec, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                            int32_t level);

} // namespace Tarquil
