/*
 * Chooses the pixel aspect from sources in order of trust: the raster fixed by the DV codec, the
 * DV frame data, the height of an IMX picture, then the track's atom. The Ratio helpers return
 * empty when they can't tell, which lets GetPixelAspectRatio go on to the next source.
 */
#include "PixelAspect.h"

#include "CodecFamilies.h"
#include "DVCodecs.h"

#include <limits>
#include <numeric>
#include <stdexcept>

namespace Tarquil {

namespace {

using Ratio = zebmediatypes::PixelAspectRatio;

constexpr int32_t kNTSCHeight = 480;
constexpr int32_t kPALHeight = 576;

// QuickTime's ratios for standard definition refer to the clean aperture; these to the whole line.
constexpr std::pair<QT::PixelSpacing, Ratio> kStandardDefinitionRatios[] = {
    {{10, 11}, {648, 720}},
    {{59, 54}, {768, 720}},
    {{40, 33}, {6, 5}},
    {{118, 81}, {64, 45}},
};

std::optional<Ratio> RatioOfDV(const DVFrameData& dv, int32_t height)
{
    using namespace zebmediatypes;
    // Any height will do at 60 Hz, but otherwise only 576 lines are recognised; other heights are
    // left to the atom.
    if (dv.is60Hz) return dv.isWide ? kPixelAspectRatio_DVNTSCWide : kPixelAspectRatio_DVNTSC;
    if (height == kPALHeight) return dv.isWide ? kPixelAspectRatio_DVPALWide : kPixelAspectRatio_DVPAL;
    return std::nullopt;
}

std::optional<Ratio> RatioOfIMX(int32_t height)
{
    if (height == kNTSCHeight) return zebmediatypes::kPixelAspectRatio_DVNTSC;
    if (height == kPALHeight) return zebmediatypes::kPixelAspectRatio_DVPAL;
    return std::nullopt;
}

std::optional<Ratio> RatioOfAtom(const QT::PixelSpacing& atom)
{
    constexpr uint32_t kLargestTerm = std::numeric_limits<int16_t>::max();

    // Compared before reducing, so 10:11 becomes 648:720, while 20:22 isn't found here and ends up
    // as plain 10:11.
    for (const auto& [spacing, ratio] : kStandardDefinitionRatios) {
        if (spacing == atom) return ratio;
    }
    if (atom.horizontal == 0 || atom.vertical == 0) return std::nullopt;
    // Tested on the terms as stored, so a pair that would reduce to small terms throws too.
    if (std::max(atom.horizontal, atom.vertical) > std::numeric_limits<int32_t>::max())
        throw std::range_error("a term of the pixel aspect ratio is out of range");

    const uint32_t common = std::gcd(atom.horizontal, atom.vertical);
    Ratio ratio{atom.horizontal / common, atom.vertical / common};
    // Terms that are still too large are scaled down in whole numbers: 98301:32768 has no common
    // factor and becomes 3:1.
    if (std::max(ratio.numerator, ratio.denominator) > kLargestTerm)
        ratio = {ratio.numerator / kLargestTerm, ratio.denominator / kLargestTerm};
    // The scaling rounds down, so a term below 32767 turns into 0: 40000:1 becomes 1:0, which is
    // no ratio.
    if (ratio.numerator == 0 || ratio.denominator == 0) return std::nullopt;
    return ratio;
}

} // namespace

void GetPixelAspectRatio(VideoInfo& video, const std::optional<QT::PixelSpacing>& atom,
                         const std::optional<DVFrameData>& dv)
{
    if (const auto raster = DescribeDVCodec(video.codec).raster) {
        // A raster without a width gives only the aspect and leaves the coded size alone.
        if (raster->width != 0) {
            video.width = raster->width;
            video.height = raster->height;
        }
        video.statedPixelAspect = raster->aspect;
        return;
    }

    const QT::PixelSpacing spacing = atom.value_or(QT::PixelSpacing{});
    std::optional<Ratio> ratio = dv ? RatioOfDV(*dv, video.height) : std::nullopt;
    // IMX goes by its height only if the atom is missing or equal to a default one; any other atom
    // takes precedence.
    if (!ratio && spacing == QT::PixelSpacing{} && IsIMXCodec(video.codec)) ratio = RatioOfIMX(video.height);
    // Assigned even when empty, so an aspect from an earlier call doesn't linger.
    video.statedPixelAspect = ratio ? ratio : RatioOfAtom(spacing);
}

} // namespace Tarquil
