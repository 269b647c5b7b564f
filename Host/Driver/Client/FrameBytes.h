// A frame's pixels as other programs expect them.
#pragma once

#include <Plenar/Plenar.h>

#include <vector>

namespace Client {

// In the frame's own format, with the rows top-down and unpadded and an ignored fourth component opaque.
// Compressed frames come as they are.
std::vector<uint8_t> TopDownBytes(const Pln::Plenar& frame);

// Null when the frame has no pixels to convert.
Pln::PlenarPtr ConvertFrame(const Pln::Plenar& frame, HostPixelFormat format);

} // namespace Client
