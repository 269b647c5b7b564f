// Colour descriptions, and the 16-byte identifiers under which requests and the frame cache name them.
#pragma once

#include <zebcore/Guid.h>

// The codes of ITU-T H.273, and from 1000 on the host's own for cameras.
enum class PrimariesCode : uint32_t {
    BT709 = 1,
    Unspecified = 2,
    BT601PAL = 5,
    BT601NTSC = 6,
    BT2020 = 9,
    DCIP3 = 11,
    SGamut = 1010,
    SGamut3 = 1011,
    SGamut3Cine = 1012,
    VGamut = 1020,
    CinemaGamut = 1030,
    DGamut = 1055,
};

enum class TransferCode : uint32_t {
    BT709 = 1,
    Unspecified = 2,
    Linear = 8,
    PQ = 16,
    HLG = 18,
    SLog2 = 1000,
    SLog3 = 1001,
    VLog = 1010,
    CanonLog2 = 1020,
    CanonLog3 = 1021,
    HandsetLog = 1050,
    DLog = 1055,
    NLog = 1075,
};

enum class MatrixCode : uint32_t { Identity = 0, BT709 = 1, Unspecified = 2, BT2020 = 9 };

struct vmxSEIColorCodesRec {
    PrimariesCode primaries = PrimariesCode::Unspecified;
    TransferCode transfer = TransferCode::Unspecified;
    MatrixCode matrix = MatrixCode::Unspecified;
    uint32_t bitDepth = 0;
    uint32_t isFullRange = 0;
    uint32_t isRGB = 0;
    uint32_t isFromCamera = 0;

    bool operator==(const vmxSEIColorCodesRec&) const = default;
};
static_assert(sizeof(vmxSEIColorCodesRec) == 28);

namespace zebmediatypes {

// The colour space that a frame is tagged with.
struct ColorSpace {
    PrimariesCode primaries = PrimariesCode::BT709;
    TransferCode transfer = TransferCode::BT709;
    MatrixCode matrix = MatrixCode::BT709;

    bool operator==(const ColorSpace&) const = default;
};

} // namespace zebmediatypes

namespace Ost {

zebcore::utility::Guid SEIColorSpaceToVmxSDKColorSpaceID(const vmxSEIColorCodesRec& codes);
// Rec. 709 for all zeros and for any identifier that the host didn't make.
zebmediatypes::ColorSpace VmxSDKColorSpaceIDtoZEBColorSpace(const zebcore::utility::Guid& identifier);

namespace ColorSpaces {
zebcore::utility::Guid OR709VmxSDKColorSpaceID();
}

namespace ColorSpaceUtils {
bool IsPreNCMFeatureEnabled();
bool IsMPEG4ColorManaged();
} // namespace ColorSpaceUtils

} // namespace Ost
