// The metadata and the colour spaces of RAW clips.
#pragma once

#include <Brasque/Decompressor.h>
#include <HostSDK/SourceSettings.h>
#include <Ostrel/ColorSpaces.h>

#include <string>

namespace Brasque {

// The identifier of the 'uuid' box that holds a Canon clip's metadata.
zebcore::utility::Guid GetCanonMetadataBoxUuid();

// Fills in what the camera was set to. Only a Canon decoder can read that: false, and the settings stay as
// they are, without one.
bool GetCanonAsShotSettings(const CodecContext& clip, std::span<const uint8_t> frameMetadata,
                            CanonRawSettings& settings);

// The colour description of Canon frames that are developed with these settings into this format.
vmxSEIColorCodesRec GetSEIColorCodesFromOpaqueData(const CanonRawSettings& settings, HostPixelFormat format);

// Names for analytics, never translated; empty for codes that the dialogs don't offer.
namespace RawKwrUtility {

std::string FromCanonRawColorSpaceToString(uint32_t colorSpace, uint32_t gamma);
std::string FromProResRawColorSpaceToString(uint32_t colorSpace);

} // namespace RawKwrUtility
} // namespace Brasque
