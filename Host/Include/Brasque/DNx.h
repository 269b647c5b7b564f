// What the compression IDs of DNxHD and DNxHR (SMPTE VC-3) mean. An unknown ID answers false, 0 or no text.
#pragma once

#include <zebmediatypes/Time.h>

#include <cstdint>
#include <string>

namespace Brasque {

bool GetIsValidCompressionID(int32_t id);
bool IsRGBFlavor(int32_t id);
bool IsDeepDNxHDFlavor(int32_t id); // more than 8 bits
bool IsDNx4441080P(int32_t id);
bool IsDNxHR_444(int32_t id);
bool IsDNxHR_HQX(int32_t id);

// Both fields together, without alpha. Only DNxHR's depends on the picture's size; 0 when it doesn't fit.
int32_t GetCompressedFrameSizeFromCompressionID(int32_t id, int32_t width, int32_t height);

// The coded width of a thin-raster flavour, whose descriptions may state the full width; else 0.
int32_t GetDNxOverrideThinRasterSize(int32_t id);

// The flavour's usual name, such as "DNxHD 185X" or "DNxHR HQ".
std::u16string MakeDNxHDString(int32_t id, zebmediatypes::FrameRate rate);

} // namespace Brasque
