#include "HdrConversion.h"

#include "PixelDescription.h"

#include <Lumbra/ColorSpaces.h>

#include <algorithm>

namespace Brasque {

namespace {

struct HdrSource {
    HdrTransfer transfer;
    Lmb::ColorSpace space;
    float white; // the luminance, in cd/m², that becomes Rec. 709's white
};

constexpr std::array<HdrSource, 3> kHdrSources{{{HdrTransfer::PQ, Lmb::PQColorSpace{}, 300},
                                                {HdrTransfer::BT709, Lmb::Rec2020ColorSpace{}, 100},
                                                {HdrTransfer::HLG, Lmb::HLGColorSpace{}, 203}}};

// Leaves B, G, R, A in a picture of float pixels. A picture that went to YUV on the way here comes back with
// the matrix that it went with: Rec. 709's when the frame was RGB, else Rec. 2020's, which is what HDR YUV
// is coded with whatever its format's name says.
void ConvertFloatRows(const Importer::Picture& picture, const HdrSource& source,
                      const Lmb::ColorSpace* yuvSpace)
{
    for (int y = 0; y < picture.height; ++y) {
        const std::span row(reinterpret_cast<Lmb::FloatPixel*>(picture.Row(y)), picture.width);
        if (yuvSpace) yuvSpace->ConvertPixelsFromYUVtoRGB(row);
        source.space.ConvertPixelsToRec709(row, Lmb::ScaleMatrix(1 / source.white));
    }
}

} // namespace

bool ConvertHdrToRec709(const Importer::Frame& frame, HdrTransfer transfer)
{
    namespace Description = Importer::PixelDescription;
    const auto* source = std::ranges::find(kHdrSources, transfer, &HdrSource::transfer);
    if (source == kHdrSources.end()) return true;
    const Importer::Picture picture = frame.Picture(BufferAccess::Write);
    if (!picture.pixels) return false;
    if (picture.format == Pixels::kBGRXFloat || picture.format == Pixels::kBGRAFloat) {
        ConvertFloatRows(picture, *source, nullptr);
        return true;
    }

    const auto temporary = Importer::Frame::NewWithPlenar(
        {picture.width, picture.height, Pixels::kVUYAFloat_709},
        Ost::VmxSDKColorSpaceIDtoZEBColorSpace(Ost::ColorSpaces::OR709VmxSDKColorSpaceID()), {1, 1});
    Importer::Picture working = temporary.Picture();
    if (!temporary || !Description::Renderer::Convert(picture, working)) return false;
    constexpr Lmb::Rec709ColorSpace kRec709;
    constexpr Lmb::Rec2020ColorSpace kRec2020;
    const bool isRGB = !Description::IsYUV(Ost::SDKToKlsPixelFormat(picture.format));
    ConvertFloatRows(working, *source, isRGB ? static_cast<const Lmb::ColorSpace*>(&kRec709) : &kRec2020);
    working.format = Pixels::kBGRAFloat;
    return Description::Renderer::Convert(working, picture);
}

} // namespace Brasque
