/*
 * Writes the paragraph for a single video, audio or caption sample description, and the small
 * texts that go into it. Each of the three Describe...SampleDescription functions reads the
 * description at an index from 0, shows it as a number from 1, and hands its values to the
 * formatter in the order that the localised text counts them, so a change of that order must be
 * made in the text too. Levels of quality are passed as keys, and scores and layouts as finished
 * text. No state is kept between calls.
 */
#include "SampleDescriptionText.h"

#include "CodecDescription.h"
#include "Text.h"
#include "Wording.h"

#include <zebcore/Strings.h>

#include <algorithm>
#include <map>

namespace Tarquil {

using Importer::LocalizeToUTF8;

namespace {

// The defaults stand for a video description that carries no quality: a low level and no score.
struct QualityText {
    Wording::Key level = Wording::kLow;
    std::string score;
};

QualityText DescribeQuality(uint32_t quality)
{
    constexpr uint32_t kBestQuality = 1023;
    constexpr uint32_t kScoreSteps = 4;
    // Must stay in descending order, because the first entry that the quality reaches is taken.
    // The last starts at 0, so one is always found and the result can be dereferenced.
    constexpr std::pair<uint32_t, Wording::Key> kLevelsFrom[] = {{796, Wording::kMost},
                                                                 {640, Wording::kHigh},
                                                                 {384, Wording::kNormal},
                                                                 {128, Wording::kLow},
                                                                 {0, Wording::kLeast}};

    const auto* level =
        std::ranges::find_if(kLevelsFrom, [&](const auto& from) { return quality >= from.first; });
    // Whole steps from 1 to 5 for qualities up to 1023: 0 gives 1, 512 gives 1 + 2048 / 1023,
    // which is 3, and only 1023 itself reaches 5.
    const uint32_t score = 1 + quality * kScoreSteps / kBestQuality;
    return {level->second, DecimalText(score)};
}

// A key for one or two channels, and otherwise a finished text.
std::string DescribeChannels(const QT::SoundDescription& sound)
{
    if (sound.channelCount == 1) return std::string(Wording::kMono);
    if (sound.channelCount == 2) return std::string(Wording::kStereo);

    const std::string text = std::to_string(sound.channelCount) + LocalizeToUTF8(Wording::kChannels);
    const std::string layout = sound.channelMap ? DescribeChannelLayout(*sound.channelMap) : "";
    // Six channels with a full map read as the number, the word for channels and then " (L, R, C,
    // LFE, Ls, Rs)". Without a map the brackets are left out.
    return layout.empty() ? text : text + " (" + layout + ")";
}

std::string DescribeCaptionFormat(FourCC format)
{
    constexpr std::pair<FourCC, Wording::Key> kFormats[] = {{"atcc"_fourcc, Wording::kAtsc},
                                                            {"c608"_fourcc, Wording::kCea608},
                                                            {"c708"_fourcc, Wording::kCea708}};

    const auto* known = std::ranges::find(kFormats, format, &std::pair<FourCC, Wording::Key>::first);
    const std::string name = known == std::end(kFormats) ? "" : LocalizeToUTF8(known->second);
    // The code's own four characters stand in both for an unknown format and for one whose
    // localised name is empty.
    return name.empty() ? Importer::FourCCToPrintable(format) : name;
}

} // namespace

std::string DecimalText(double value)
{
    // The host cuts digits off, so half of the last one is added first.
    constexpr int32_t kFewestDecimals = 1;
    constexpr int32_t kMostDecimals = 2;
    constexpr uint32_t kNoFlags = 0;
    constexpr size_t kLongestText = 31;
    constexpr double kHalfOfLastDigit = 0.005;
    // With half of the last digit added, 23.976 becomes 23.981 and is cut to 23.98. This rounds
    // properly for values from 0 up, such as rates and scores. A float keeps about seven
    // significant digits, so a large value loses its decimals.
    return zebcore::string::UTF16to8(
        zebcore::string::NumberToString(static_cast<float>(value + kHalfOfLastDigit), kFewestDecimals,
                                        kMostDecimals, kNoFlags, kLongestText));
}

TextHandle DescribeVideoSampleDescription(const QT::IQTMovie& movie, const QT::TrackRef& track, size_t index,
                                          const TextFormatter& formatter)
{
    const QT::VideoDescription& video = track->GetDescription(index).video;
    const QualityText spatial = video.quality ? DescribeQuality(video.quality->spatial) : QualityText{};
    const QualityText temporal = video.quality ? DescribeQuality(video.quality->temporal) : QualityText{};
    const std::string codec = zebcore::string::UTF16to8(DescribeCodec(movie, track, index));

    // The level is a key, which the text has to take with the marker that localises, while the
    // codec and the score are texts as they stand.
    TextHandle text = formatter.LocalizeAndFormat(Wording::kVideoItem, index + 1, video.width, video.height,
                                                  codec, spatial.level, spatial.score);
    // The line is left out only at the least level, meaning a temporal quality below 128. A
    // description without any quality has the default level and so gets the line.
    if (temporal.level != Wording::kLeast)
        text.AppendTextHandle(
            formatter.LocalizeAndFormat(Wording::kTemporalQuality, temporal.level, temporal.score));
    return text;
}

TextHandle DescribeAudioSampleDescription(const QT::IQTTrack& track, size_t index,
                                          const TextFormatter& formatter)
{
    const QT::SoundDescription& sound = track.GetDescription(index).sound;
    // Only lpcm is called uncompressed; other formats are shown by their four characters.
    const std::string compressor = sound.format == "lpcm"_fourcc ? LocalizeToUTF8(Wording::kUncompressed)
                                                                 : Importer::FourCCToPrintable(sound.format);
    return formatter.LocalizeAndFormat(Wording::kAudioItem, index + 1, sound.bitsPerSample,
                                       DescribeChannels(sound), std::to_string(sound.sampleRate), compressor);
}

TextHandle DescribeCaptionSampleDescription(const QT::IQTTrack& track, size_t index,
                                            const TextFormatter& formatter)
{
    return formatter.LocalizeAndFormat(Wording::kCaptionItem, index + 1,
                                       DescribeCaptionFormat(track.GetCodec(index)));
}

std::string DescribeChannelLayout(const QT::ChannelMap& map)
{
    constexpr std::array kSpeakers{"L", "R", "C", "LFE", "Ls", "Rs"};
    // An empty map passes this test too, as 0 equals 0, and gets the same wording.
    if (std::ranges::count(map, QT::kNoChannel) == std::ssize(map))
        return LocalizeToUTF8(Wording::kNoChannels);

    // Unsigned, so that speakers without a channel come last.
    std::multimap<uint32_t, std::string> byChannel;
    // The map is indexed by speaker and holds channels, so it is turned round here: {0, 2, 1} puts
    // L on channel 0, R on 2 and C on 1, and reads "L, C, R". Speakers that share a channel are
    // all kept, in the order of the map.
    for (size_t speaker = 0; speaker < map.size(); ++speaker) {
        // A speaker beyond the named ones and a speaker without a channel are both listed under
        // the wording for an unknown channel.
        const bool hasName = speaker < kSpeakers.size() && map[speaker] != QT::kNoChannel;
        byChannel.emplace(map[speaker],
                          hasName ? kSpeakers[speaker] : LocalizeToUTF8(Wording::kUnknownChannel));
    }

    std::string text;
    for (const auto& [channel, name] : byChannel)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace Tarquil
