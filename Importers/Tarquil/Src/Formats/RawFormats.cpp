/*
 * Supplies the pixel formats and colour spaces for developed raw clips. Two constant tables pair
 * primaries with transfer curves, and one helper expands either of them into the host's records
 * for a given pixel format. For ProRes RAW that format follows from a debug setting; for Canon raw
 * the caller passes it in.
 */
#include "RawFormats.h"

#include "CodecFamilies.h"
#include "DebugSettings.h"
#include "PixelDescription.h"

#include <Ostrel/Environment.h>
#include <Ostrel/PixelFormats.h>
#include <Vxm/Application.h>

namespace Tarquil {

namespace {

struct RawColorSpace {
    PrimariesCode primaries;
    TransferCode transfer;
    bool isFromCamera = true;
};

// Repeated in the Canon table to fill places that have no codes of their own. Dropping a repeat
// would shift every later entry.
constexpr RawColorSpace kCameraRec709{PrimariesCode::BT709, TransferCode::BT709};

// Positions matter in both tables, since the source settings count the entries. Inserting or
// reordering would make a stored number select a different space.
constexpr RawColorSpace kProResRawSpaces[] = {
    {PrimariesCode::BT709, TransferCode::BT709, false},    {PrimariesCode::BT2020, TransferCode::HLG},
    {PrimariesCode::CinemaGamut, TransferCode::CanonLog2}, {PrimariesCode::DGamut, TransferCode::DLog},
    {PrimariesCode::BT2020, TransferCode::NLog},           {PrimariesCode::VGamut, TransferCode::VLog},
    {PrimariesCode::SGamut3, TransferCode::SLog3},         {PrimariesCode::SGamut3Cine, TransferCode::SLog3},
};

// One for each gamma of each gamut. The looks made for a display have no codes of their own.
constexpr RawColorSpace kCanonRawSpaces[] = {
    {PrimariesCode::CinemaGamut, TransferCode::CanonLog2},
    {PrimariesCode::CinemaGamut, TransferCode::CanonLog3},
    {PrimariesCode::CinemaGamut, TransferCode::BT709},
    kCameraRec709,
    kCameraRec709,
    {PrimariesCode::BT2020, TransferCode::CanonLog2},
    {PrimariesCode::BT2020, TransferCode::CanonLog3},
    {PrimariesCode::BT2020, TransferCode::BT709},
    kCameraRec709,
    {PrimariesCode::BT2020, TransferCode::PQ},
    {PrimariesCode::BT2020, TransferCode::PQ, false},
    {PrimariesCode::DCIP3, TransferCode::CanonLog2},
    {PrimariesCode::DCIP3, TransferCode::CanonLog3},
    kCameraRec709,
    {PrimariesCode::BT709, TransferCode::CanonLog2},
    {PrimariesCode::BT709, TransferCode::CanonLog3},
    kCameraRec709,
    kCameraRec709,
};

std::vector<vmxSEIColorCodesRec> DescribeRawSpaces(std::span<const RawColorSpace> spaces,
                                                   HostPixelFormat code)
{
    const auto format = Ost::SDKToKlsPixelFormat(code);
    std::vector<vmxSEIColorCodesRec> described;
    // Yields one record for each entry, in table order. Bit depth, range and the RGB flag come
    // from the format, so the same table gives different records for different formats.
    for (const RawColorSpace& space : spaces)
        described.push_back({space.primaries, space.transfer, MatrixCode::Identity, BitsPerChannel(format),
                             Importer::PixelDescription::IsFullRange(format),
                             !Importer::PixelDescription::IsYUV(format), space.isFromCamera});
    return described;
}

} // namespace

bool IsSupportedProResRaw(FourCC codec)
{
    return IsProResRawCodec(codec) && Vxm::GetApplicationType() != Vxm::ApplicationType::Lightweight;
}

bool IsProResRawColorManaged()
{
    // Read afresh on each call. The pixel format and the colour spaces both depend on it, so
    // results fetched before and after a change may not match.
    return Importer::GetDebugDatabaseBool("Tarquil.ProResRawColorManaged", false);
}

HostPixelFormat GetProResRawPixelFormat()
{
    return IsProResRawColorManaged() ? Pixels::kBGRXFloatLinear : Pixels::kBGRXFloat;
}

std::vector<HostPixelFormat> GetProResRawPixelFormats()
{
    // The GPU format comes first, with the ordinary float format still offered behind it.
    if (Ost::IsGPUAccelerationAvailable()) return {Pixels::kProResRawGPU, GetProResRawPixelFormat()};
    return {GetProResRawPixelFormat()};
}

std::vector<vmxSEIColorCodesRec> GetProResRawColorSpaces()
{
    // Described for the float format even when the GPU format is offered too.
    return DescribeRawSpaces(kProResRawSpaces, GetProResRawPixelFormat());
}

std::vector<vmxSEIColorCodesRec> GetCanonRawColorSpaces(HostPixelFormat format)
{
    return DescribeRawSpaces(kCanonRawSpaces, format);
}

uint32_t BitsPerChannel(zebmediatypes::PixelFormat format)
{
    // The qualification is needed: a plain BitsPerChannel would find this function itself.
    return Importer::PixelDescription::BitsPerChannel(format);
}

} // namespace Tarquil
