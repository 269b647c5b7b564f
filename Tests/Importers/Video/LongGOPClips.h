// Small clips whose frames depend on other frames, and what ffmpeg makes of them.
#pragma once

#include "Ffmpeg.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"

#include <Pondrel/IPondrel.h>

namespace Testing {

inline constexpr int32_t kLongGOPFrames = 30;

inline std::string MovingPicture(const std::string& size = "96x64")
{
    return "-f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v " + std::to_string(kLongGOPFrames) + " ";
}

inline std::string MPEG2Arguments(const std::string& groups, const std::string& size = "96x64")
{
    return MovingPicture(size) + "-c:v mpeg2video -sc_threshold 1000000000 -q:v 4 " + groups;
}

// Shown as I B B P B B P B B P B B I ...; every group but the first is open.
inline std::filesystem::path OpenGroupClip()
{
    return GeneratedClip("OpenGroups.mov", MPEG2Arguments("-g 12 -bf 2"));
}

// With key frames at 0, 10 and 20.
inline std::filesystem::path DeltaFrameClip()
{
    return GeneratedClip("DeltaFrames.mov", MovingPicture() + "-c:v qtrle -pix_fmt rgb24 -g 10");
}

inline Bytes DecodedByFfmpeg(const std::filesystem::path& movie, const std::string& format)
{
    return FfmpegOutput(movie, "-vsync passthrough -pix_fmt " + format + " -f rawvideo");
}

// One of the frames of a whole clip of the usual length.
inline Bytes FrameOf(const Bytes& frames, int32_t index)
{
    const auto size = std::ssize(frames) / kLongGOPFrames;
    return {frames.begin() + index * size, frames.begin() + (index + 1) * size};
}

// The first track's samples as they are stored, to build other movies from.
inline std::vector<SampleSpec> StoredSamples(const std::filesystem::path& movie)
{
    const Bytes file = ReadBytes(movie);
    const QT::TrackRef track = QT::MakeParser()->OpenMovie(movie.u16string()).value->GetTracks().front();
    std::vector<SampleSpec> samples;
    for (const QT::SampleRecord& sample :
         track->GetSamples(QT::SampleOrder::Storage, QT::SampleScope::ForDecoding).value) {
        const uint8_t* first = &file[sample.fileOffset];
        samples.push_back({.data = {first, first + sample.size}, .isSync = sample.isSync});
    }
    return samples;
}

inline TrackSpec TrackOf(FourCC codec, std::vector<SampleSpec> samples, std::vector<Bytes> extensions = {})
{
    TrackSpec track =
        MakeVideoTrack({.codec = codec, .width = 96, .height = 64, .extensions = std::move(extensions)}, {});
    track.samples = std::move(samples);
    return track;
}

} // namespace Testing
