/*
 * Finds out whether a movie is immersive video, and how much of the sphere it covers. The search
 * takes the first enabled video track and reads the spherical and stereo boxes of its sample
 * description. Values out of range are stopped by QT::Require, inside the QT::Attempt that
 * surrounds the reading.
 */
#include <Crondel/ImmersiveVideo.h>

#include "BoxReader.h"

#include <Pondrel/IPondrel.h>

#include <cmath>

namespace Crondel {
namespace {

// What is left of an angle after a crop from either side, each in units of 2^-32 of the whole.
uint32_t DegreesAfterCrop(uint32_t wholeDegrees, QT::FieldReader& crops)
{
    // Added as doubles, because two 32-bit crops can pass 2^32 and would wrap. Two crops of
    // 0x40000000 make 0.5, which leaves 180 of 360 degrees.
    const double cropped = std::ldexp(double(crops.U32()) + crops.U32(), -32);
    // A crop of the whole or more would leave nothing, or a negative angle that the unsigned
    // result can't hold.
    QT::Require(cropped < 1);
    return static_cast<uint32_t>(std::lround(wholeDegrees * (1 - cropped)));
}

StereoLayout StereoLayoutOf(const QT::SampleDescription& description)
{
    const std::optional<QT::ByteSpan> stereo = description.FindExtension("st3d"_fourcc);
    if (!stereo) return StereoLayout::Monoscopic;
    const StereoLayout layout{QT::FullBoxReader(*stereo).U8()};
    QT::Require(layout <= StereoLayout::SideBySide);
    return layout;
}

std::optional<ImmersiveVideoMetadata> ImmersiveMetadataOf(const QT::SampleDescription& description)
{
    const std::optional<QT::ByteSpan> spherical = description.FindExtension("sv3d"_fourcc);
    if (!spherical) return std::nullopt;
    const QT::BoxList projection = QT::BoxList::Strict(QT::BoxList::Strict(*spherical).Get("proj"_fourcc));
    QT::FullBoxReader crops(projection.Get("equi"_fourcc));
    // The box holds the vertical pair of crops before the horizontal one, and each call moves the
    // reader on, so these two lines can't change places.
    const uint32_t vertical = DegreesAfterCrop(180, crops);
    const uint32_t horizontal = DegreesAfterCrop(360, crops);
    return ImmersiveVideoMetadata{Projection::Equirectangular, StereoLayoutOf(description), horizontal,
                                  vertical};
}

std::optional<ImmersiveVideoMetadata> FindImmersiveVideoMetadata(const std::u16string& path)
{
    const QT::Result<QT::MovieRef> movie = QT::MakeParser()->OpenMovie(path);
    if (!movie) return std::nullopt;
    for (const QT::TrackRef& track : movie.value->GetTracks()) {
        // The first enabled video track decides, even if it has no spherical box; later ones
        // aren't looked at.
        if (track->GetMediaType() == QT::kVideoMedia && track->IsEnabled())
            return QT::Attempt([&track] { return ImmersiveMetadataOf(track->GetDescription()); }).value;
    }
    return std::nullopt;
}

} // namespace

bool FindImmersiveVideoMetadataInQTFile(const std::u16string& path, Projection* projection,
                                        StereoLayout* layout, uint32_t* horizontalDegrees,
                                        uint32_t* verticalDegrees, void* /*reserved*/)
{
    const std::optional<ImmersiveVideoMetadata> found = FindImmersiveVideoMetadata(path);
    // The outputs are left untouched on failure.
    if (!found) return false;
    *projection = found->projection;
    *layout = found->layout;
    *horizontalDegrees = found->horizontalDegrees;
    *verticalDegrees = found->verticalDegrees;
    return true;
}

} // namespace Crondel
