/*
 * Finds the name to show for a movie's video codec. GetCodecDescription goes through the video
 * tracks and their descriptions until DescribeCodec gives a name that isn't empty. For DNx that
 * name is built from the track's Avid metadata and the movie's frame rate. An empty flavour stands
 * for anything that couldn't be found out, and makes DescribeCodec fall back on the compressor
 * name.
 */
#include "CodecDescription.h"

#include "AvidQTMetaHelper.h"
#include "CodecFamilies.h"
#include "SuiteCache.h"
#include "Text.h"

#include <Brasque/DNx.h>

#include <algorithm>

namespace Tarquil {

namespace {

// The text brings its own separator, so it can be appended straight to a name.
constexpr char kCompressedAlphaKey[] =
    "$$$/Quandor/Importers/Tarq/compressedAlpha= , compressed alpha channel";
constexpr char kUncompressedAlphaKey[] =
    "$$$/Quandor/Importers/Tarq/uncompressedAlpha= , uncompressed alpha channel";

std::u16string DescribeDNxAlpha(const QT::IQTTrack& track, const AvidQTMetaHelper& meta,
                                const QT::VideoDescription& video)
{
    const auto samples = track.GetSamples();
    if (!samples || samples.value.empty()) return {};
    // DNxHR metadata says by itself whether there is alpha, and it is always named as
    // uncompressed. For DNxHD the first sample has to be examined.
    if (meta.GetIsDNxHR()) return meta.GetHasAlpha() ? Importer::Localize(kUncompressedAlphaKey) : u"";

    switch (GetDNxHDAlphaType(samples.value.front(), meta, video.width, video.height)) {
    case DNxHDAlphaType::Uncompressed: return Importer::Localize(kUncompressedAlphaKey);
    case DNxHDAlphaType::Compressed: return Importer::Localize(kCompressedAlphaKey);
    case DNxHDAlphaType::None: break;
    }
    return {};
}

std::u16string DescribeDNxFlavor(const QT::IQTMovie& movie, const QT::TrackRef& track,
                                 const QT::VideoDescription& video)
{
    const AvidQTMetaHelper meta(track);
    if (!meta.GotAllData() || !Importer::CachedSuite<LegacySuite>()) return {};

    // The rate is that of the movie's first video track, even when another track is being
    // described.
    const TrackRate rate = GetPlenarRate(movie);
    const zebmediatypes::FrameRate frameRate =
        Importer::FrameRateOf(Importer::TicksPerFrame(rate.timescale, rate.frameDuration));
    const std::u16string name = Brasque::MakeDNxHDString(meta.GetDNxHDCompressionID(), frameRate);
    // An empty name must stay empty. With an alpha suffix it would pass for a flavour and hide the
    // compressor name.
    return name.empty() ? name : name + DescribeDNxAlpha(*track, meta, video);
}

} // namespace

TrackRate GetPlenarRate(const QT::IQTMovie& movie)
{
    const auto tracks = movie.GetTracks();
    const auto video = std::ranges::find(tracks, QT::kVideoMedia, &QT::IQTTrack::GetMediaType);
    if (video == tracks.end()) return {};
    return DetermineFrameRate((*video)->GetTimescale(), (*video)->GetSamples().value);
}

std::u16string DescribeCodec(const QT::IQTMovie& movie, const QT::TrackRef& track, size_t descriptionIndex)
{
    const QT::VideoDescription& video = track->GetDescription(descriptionIndex).video;
    const std::u16string flavor =
        IsDNxCodec(track->GetCodec()) ? DescribeDNxFlavor(movie, track, video) : u"";
    return flavor.empty() ? video.compressorName : flavor;
}

std::u16string GetCodecDescription(const QT::IQTMovie& movie)
{
    for (const QT::TrackRef& track : movie.GetTracks()) {
        if (track->GetMediaType() != QT::kVideoMedia) continue;
        for (size_t index = 0; index < track->GetDescriptionCount(); ++index) {
            if (std::u16string name = DescribeCodec(movie, track, index); !name.empty()) return name;
        }
    }
    return {};
}

} // namespace Tarquil
