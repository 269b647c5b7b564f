/*
 * Packs SEI color codes into a 16-byte Guid and unpacks them again, so both directions depend on
 * one struct layout. A signature in the first field tells such identifiers from foreign ones,
 * which unpack to a default color space. The other functions build the 8-bit BT.709 identifier
 * through the same packing and answer two feature questions from the host configuration.
 */
#include "HostConfiguration.h"

#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/FourCC.h>

#include <bit>

namespace Ost {

using zebcore::utility::Guid;

namespace {

// An identifier is the codes themselves, so no table has to remember the ones handed out.
struct ColorSpaceIdentifier {
    static constexpr FourCC kSignature = "colr"_fourcc;

    FourCC signature;
    uint16_t primaries;
    uint16_t transfer;
    uint16_t matrix;
    uint16_t bitDepth;
    uint8_t isFullRange;
    uint8_t isRGB;
    // Two bytes here rather than one bring the fields to 16 without padding, which both bit_casts
    // rely on.
    uint16_t isFromCamera;
};

} // namespace

Guid SEIColorSpaceToVmxSDKColorSpaceID(const vmxSEIColorCodesRec& codes)
{
    // Codes are cut to 16 bits and any nonzero flag becomes 1, so a flag of 2 and a flag of 1 give
    // the same identifier.
    const ColorSpaceIdentifier identifier{ColorSpaceIdentifier::kSignature,
                                          static_cast<uint16_t>(codes.primaries),
                                          static_cast<uint16_t>(codes.transfer),
                                          static_cast<uint16_t>(codes.matrix),
                                          static_cast<uint16_t>(codes.bitDepth),
                                          codes.isFullRange != 0,
                                          codes.isRGB != 0,
                                          codes.isFromCamera != 0};
    return Guid(std::bit_cast<Guid::Bytes>(identifier));
}

zebmediatypes::ColorSpace VmxSDKColorSpaceIDtoZEBColorSpace(const Guid& identifier)
{
    const auto codes = std::bit_cast<ColorSpaceIdentifier>(identifier.GuidToBytes());
    if (codes.signature != ColorSpaceIdentifier::kSignature) return {};
    // Depth, range, RGB and camera flags are dropped, so identifiers that differ in those alone
    // give the same color space.
    return {PrimariesCode{codes.primaries}, TransferCode{codes.transfer}, MatrixCode{codes.matrix}};
}

Guid ColorSpaces::OR709VmxSDKColorSpaceID()
{
    return SEIColorSpaceToVmxSDKColorSpaceID({.primaries = PrimariesCode::BT709,
                                              .transfer = TransferCode::BT709,
                                              .matrix = MatrixCode::BT709,
                                              .bitDepth = 8});
}

bool ColorSpaceUtils::IsPreNCMFeatureEnabled()
{
    return Host::GetConfiguration().managesSourceColorSpaces;
}

bool ColorSpaceUtils::IsMPEG4ColorManaged()
{
    return Host::GetConfiguration().managesMPEG4Color;
}

} // namespace Ost
