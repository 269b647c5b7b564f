/*
 * Prints one JSON object that sums up the movie: its video, its sound streams, timecode, reel,
 * captions and files. A movie that the importer can't describe in full is refused first, so
 * nothing is printed for it. What is absent shows as null, or for sound as an empty list.
 */
#include "Commands.h"
#include "Output.h"
#include "Refusals.h"

#include <zebcore/Strings.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace Driver {

namespace {

using Client::Clip;

Json VideoInfo(const Clip& clip)
{
    if (!clip.HasVideo()) return nullptr;
    const imFileInfoRec8& info = clip.Info();
    zebmediatypes::PixelAspectRatio aspect{info.pixelAspectNumerator, info.pixelAspectDenominator};
    // A ratio with a zero in it means nothing, so the type's default takes its place.
    if (aspect.numerator == 0 || aspect.denominator == 0) aspect = {};

    Json formats = Json::array();
    for (const HostPixelFormat format : clip.PixelFormats())
        formats.push_back(CodeText(format));
    return {{"codec", CodeText(info.codec.Get())},
            {"width", info.width.Get()},
            {"height", info.height.Get()},
            {"frames", clip.FrameCount()},
            {"timescale", info.timescale.Get()},
            {"frameDuration", info.frameDuration.Get()},
            {"fieldType", static_cast<int>(info.fieldType)},
            {"pixelAspect", {aspect.numerator, aspect.denominator}},
            {"pixelFormats", formats}};
}

Json StreamInfo(const imFileInfoRec8& info)
{
    const float rate = info.sampleRate;
    // A whole rate prints as an integer, 48000 rather than 48000.0, while one such as 22254.5
    // keeps its fraction.
    const int64_t wholeRate = std::llround(rate);
    return {{"channels", info.channelCount.Get()},
            {"sampleRate", rate == static_cast<float>(wholeRate) ? Json(wholeRate) : Json(rate)},
            {"sampleFrames", info.sampleFrames.Get()}};
}

Json AudioInfo(const Clip& clip)
{
    Json streams = Json::array();
    if (!clip.HasAudio()) return streams;
    // The clip itself stands for the first stream, and the further ones are opened only to be
    // described.
    streams.push_back(StreamInfo(clip.Info()));
    for (const auto& stream : OpenFurtherStreams(clip))
        streams.push_back(StreamInfo(stream->Info()));
    return streams;
}

// What the timecode track says comes before what the movie's user data does.
Json TimeText(std::span<const char> ofTrack, std::span<const char> original)
{
    // Both fields must have at least one character, as the first is read unchecked. A text that
    // fills its field has no terminator and is taken whole.
    const std::span<const char> field = ofTrack.front() != 0 ? ofTrack : original;
    const std::string text(field.begin(), std::ranges::find(field, '\0'));
    return text.empty() ? Json() : Json(text);
}

Json FileList(const Clip& clip, const std::string& fileAsGiven)
{
    Json files = Json::array();
    // The movie itself is listed the way the user typed it, and other files by the clip's own
    // paths.
    for (const std::u16string& file : clip.Files())
        files.push_back(file == clip.Path() ? fileAsGiven : zebcore::string::UTF16to8(file));
    return files;
}

} // namespace

void RunInfo(const Clip& clip, const std::string& fileAsGiven)
{
    RequireWholeDescription(clip);
    const TimeInfoRec time = clip.TimeInfo();
    PrintJson({{"video", VideoInfo(clip)},
               {"audio", AudioInfo(clip)},
               {"timecode", TimeText(time.trackTimecode, time.originalTimecode)},
               {"reel", TimeText(time.trackReel, time.originalReel)},
               {"captions", clip.Info().hasClosedCaptions},
               {"files", FileList(clip, fileAsGiven)}});
}

} // namespace Driver
