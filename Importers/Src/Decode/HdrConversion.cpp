#include "HdrConversion.h"

#include <Lumbra/ColorSpaces.h>
#include <Lumbra/Convert.h>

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

// Leaves B, G, R, A in a picture of float pixels, whichever of the two kinds it held.
void ConvertFloatRows(const Lmb::Picture& picture, const HdrSource& source)
{
    for (int y = 0; y < picture.height; ++y) {
        const std::span row(reinterpret_cast<Lmb::FloatPixel*>(picture.Row(y)), picture.width);
        if (picture.format == Pixels::kVUYAFloat_709) Lmb::Rec2020ColorSpace{}.ConvertPixelsFromYUVtoRGB(row);
        source.space.ConvertPixelsToRec709(row, Lmb::ScaleMatrix(1 / source.white));
    }
}

} // namespace

bool ConvertHdrToRec709(const Importer::Frame& frame, HdrTransfer transfer)
{
    const auto* source = std::ranges::find(kHdrSources, transfer, &HdrSource::transfer);
    if (source == kHdrSources.end()) return true;
    const Lmb::Picture picture = frame.Picture();
    if (!picture.pixels) return false;
    if (picture.format == Pixels::kBGRXFloat || picture.format == Pixels::kBGRAFloat) {
        ConvertFloatRows(picture, *source);
        return true;
    }

    const auto temporary =
        Importer::Frame::Create({picture.width, picture.height, Pixels::kVUYAFloat_709}, {});
    Lmb::Picture working = temporary.Picture();
    if (!temporary || !Lmb_Convert(picture, working)) return false;
    ConvertFloatRows(working, *source);
    working.format = Pixels::kBGRAFloat;
    return Lmb_Convert(working, picture);
}

} // namespace Brasque
