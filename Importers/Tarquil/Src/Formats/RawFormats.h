// The pixel formats and colour spaces into which ProRes RAW and Canon Cinema RAW Light are developed.
#pragma once

#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/PixelFormat.h>

#include <vector>

namespace Tarquil {

// ProRes RAW, in an application that takes it.
bool IsSupportedProResRaw(FourCC codec);

bool IsProResRawColorManaged();
HostPixelFormat GetProResRawPixelFormat();
std::vector<HostPixelFormat> GetProResRawPixelFormats();
// All that is offered without a decoder: frames of one colour.
inline constexpr HostPixelFormat kProResRawPlaceholderFormat = Pixels::kBGRX8;

// In the order in which the source settings count them.
std::vector<vmxSEIColorCodesRec> GetProResRawColorSpaces();
std::vector<vmxSEIColorCodesRec> GetCanonRawColorSpaces(HostPixelFormat format);

// 0 for a format without pixels.
uint32_t BitsPerChannel(zebmediatypes::PixelFormat format);

} // namespace Tarquil
