#include "BuildFolder.h"
#include "Ffmpeg.h"
#include "MovieBuilder.h"
#include "Process.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using namespace Testing;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using Words = std::vector<std::string>;

class CommandLine : public testing::Test {
protected:
    ProcessResult Run(const std::string& command, const fs::path& movie, const Words& options = {})
    {
        Words words{DriverPath(), command, movie, "--cache-dir", mScratch / "cache"};
        words.insert(words.end(), options.begin(), options.end());
        return RunProcess(words);
    }

    json Summary(const std::string& command, const fs::path& movie, const Words& options = {})
    {
        const ProcessResult result = Run(command, movie, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, "");
        return json::parse(result.output, nullptr, false);
    }

    static void ExpectOneLine(const ProcessResult& result, int status, const std::string& words)
    {
        EXPECT_EQ(result.status, status) << result.errors;
        EXPECT_THAT(result.errors, HasSubstr(words));
        EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
        EXPECT_EQ(result.output, "");
    }

    // Five frames of 32 x 16 in RGB, and two mono tracks.
    const fs::path mMovie = GeneratedClip(
        "a fïlm.mov",
        "-f lavfi -i testsrc=s=32x16:r=25:d=0.2 -f lavfi -i sine=440:r=48000:d=0.2 "
        "-f lavfi -i sine=990:r=48000:d=0.2 -map 0 -map 1 -map 2 -c:v rawvideo -pix_fmt rgb24 "
        "-video_track_timescale 25 -c:a pcm_s16le -timecode 01:02:03:04 -metadata:s:v reel_name=A001");
    ScratchFolder mScratch;
    const fs::path mOutput = mScratch / "output";
};

TEST_F(CommandLine, InfoShowsEveryStream)
{
    json expected = json::parse(R"({
        "video": {"codec": "raw ", "width": 32, "height": 16, "frames": 5, "timescale": 25, "frameDuration": 1,
                  "fieldType": 0, "pixelAspect": [1, 1], "pixelFormats": ["bgra"]},
        "audio": [{"channels": 1, "sampleRate": 48000, "sampleFrames": 9600},
                  {"channels": 1, "sampleRate": 48000, "sampleFrames": 9600}],
        "timecode": "01:02:03:04", "reel": "A001", "captions": false})");
    const fs::path relative = fs::relative(mMovie);
    expected["files"] = {relative.native()};
    EXPECT_EQ(Summary("info", relative), expected);
    EXPECT_THAT(Run("describe", mMovie).output, HasSubstr("2 audio track(s)"));
}

TEST_F(CommandLine, InfoLoadsNoCodecLibrary)
{
    const ProcessResult result = RunProcess({"env", "LD_DEBUG=files", DriverPath(), "info", mMovie});
    EXPECT_THAT(result.errors, HasSubstr("Tarquil.so"));
    EXPECT_THAT(result.errors, Not(HasSubstr("libav")));
}

// Gives a movie of one sound track at 48 kHz, and the sound's media, a time scale of 96 kHz, and has the
// sound's edit run to its media's end, so that the media's times count two for each sample frame.
void RetimeSound(const fs::path& movie)
{
    MovieBytes bytes{ReadBytes(movie)};
    // From each box's type: its version and flags, then times of creation and change, then the time scale.
    constexpr ptrdiff_t kTimescale = 16;
    constexpr ptrdiff_t kEditDuration = 12;
    constexpr uint32_t kPriming = 1024;
    const ptrdiff_t media = bytes.Find("mdhd");
    ASSERT_EQ(bytes.Word(bytes.Find("mvhd") + kTimescale), 1000u);
    ASSERT_EQ(bytes.Word(media + kTimescale), 48000u);
    bytes.Put(bytes.Find("mvhd") + kTimescale, 96000);
    bytes.Put(media + kTimescale, 96000);
    bytes.Put(bytes.Find("elst") + kEditDuration, bytes.Word(media + kTimescale + 4) - kPriming);
    WriteBytes(movie, bytes.bytes);
}

// Leaves out the note at the end of the sound's configuration that it has no spectral band replication, which
// ffmpeg writes and other encoders often don't, so that only decoding tells how the sound decodes. The note's
// three bytes go to the descriptor after it, which nobody reads, so that no box changes its size.
void LeaveOutReplicationNote(const fs::path& movie)
{
    Bytes bytes = ReadBytes(movie);
    constexpr uint8_t kNote[] = {0x56, 0xe5, 0x00};
    // Each descriptor's tag, then its size in four bytes, as ffmpeg writes them.
    constexpr ptrdiff_t kHeader = 5;
    constexpr ptrdiff_t kConfigurationFields = 13;
    constexpr uint8_t kConfigurationTag = 4;
    constexpr uint8_t kSpecificTag = 5;
    constexpr uint8_t kLayerTag = 6;
    const ptrdiff_t note = std::ranges::search(bytes, kNote).begin() - bytes.begin();
    const ptrdiff_t specific = note - 2 - kHeader;
    const ptrdiff_t configuration = specific - kConfigurationFields - kHeader;
    const ptrdiff_t layer = note + std::ssize(kNote);
    ASSERT_GE(configuration, 0);
    ASSERT_LT(layer + kHeader, std::ssize(bytes)) << "the sound has no note to leave out";
    ASSERT_EQ(bytes[configuration], kConfigurationTag);
    ASSERT_EQ(bytes[specific], kSpecificTag);
    ASSERT_EQ(bytes[layer], kLayerTag);
    ASSERT_EQ(bytes[layer + kHeader - 1], 1);
    bytes[configuration + kHeader - 1] -= std::size(kNote);
    const uint8_t rewritten[] = {kSpecificTag,           0x80,      0x80, 0x80, 2,    bytes[note - 2],
                                 bytes[note - 1],        kLayerTag, 0x80, 0x80, 0x80, 4,
                                 bytes[layer + kHeader], 0,         0,    0};
    std::ranges::copy(rewritten, bytes.begin() + specific);
    WriteBytes(movie, bytes);
}

// A movie as plain as most recordings is read from its own boxes, and libavformat is loaded only for one that
// is more than that. Metadata in the newer style is one such thing, which changes no answer.
//  - The first sound's edit runs to the end of its media, so its length is where the last packet ends by the
//    tables' own times.
//  - The second lasts no whole number of the movie's milliseconds, so its edit runs past its media by a
//    fraction of one, and it ends where the media does.
//  - The third's edit runs to its media's end in media times that aren't its sample frames: it lasts as long
//    as the edit says.
//  - DNx pictures, with their descriptions' extensions of either kind, are as plain as ProRes.
//  - A configuration that leaves its decoding to the stream is as plain, and its packets are placed once it
//    is decoded.
TEST_F(CommandLine, InfoReadsAPlainMovieWithoutLibavformatAndAnyOtherWithIt)
{
    const auto run = [this](const fs::path& movie, const std::string& command, const Words& options = {}) {
        Words words{"env", "LD_DEBUG=files", DriverPath(), command, movie};
        words.insert(words.end(), options.begin(), options.end());
        words.emplace_back("--cache-dir");
        words.push_back(mScratch / movie.stem());
        return RunProcess(words);
    };
    const auto loads = [](const ProcessResult& result, const std::string& library) {
        return result.errors.find(library) != std::string::npos;
    };
    const std::string pictures = "-f lavfi -i testsrc=s=32x16:r=25:d=0.4 -c:v prores_ks -c:a aac ";
    const std::tuple<std::string, std::string, std::string, void (*)(const fs::path&)> movies[] = {
        {"whole-ms", "-f lavfi -i sine=440:r=44100:d=0.45 " + pictures + "-ac 2",
         R"([{"channels": 2, "sampleRate": 44100, "sampleFrames": 19845}])", nullptr},
        {"uneven", "-f lavfi -i sine=440:r=48000:d=0.1007 " + pictures,
         R"([{"channels": 1, "sampleRate": 48000, "sampleFrames": 4834}])", nullptr},
        {"retimed", "-f lavfi -i sine=440:r=48000:d=0.45 -c:a aac",
         R"([{"channels": 1, "sampleRate": 48000, "sampleFrames": 10800}])", RetimeSound},
        {"dnxhd",
         "-f lavfi -i testsrc=s=1920x1080:r=25:d=0.08 -f lavfi -i sine=440:r=48000:d=0.08 "
         "-c:v dnxhd -b:v 36M -pix_fmt yuv422p -c:a aac",
         R"([{"channels": 1, "sampleRate": 48000, "sampleFrames": 3840}])", nullptr},
        {"dnxhr",
         "-f lavfi -i testsrc=s=256x120:r=25:d=0.2 -f lavfi -i sine=440:r=48000:d=0.2 "
         "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a aac",
         R"([{"channels": 1, "sampleRate": 48000, "sampleFrames": 9600}])", nullptr},
        {"unsaid", "-f lavfi -i sine=440:r=44100:d=0.45 " + pictures + "-ac 2",
         R"([{"channels": 2, "sampleRate": 44100, "sampleFrames": 19845}])", LeaveOutReplicationNote},
    };
    for (const auto& [name, sources, audio, change] : movies) {
        SCOPED_TRACE(name);
        fs::path plain = GeneratedClip("plain-" + name + ".mov", sources);
        fs::path tagged =
            GeneratedClip("tagged-" + name + ".mov", sources + " -movflags use_metadata_tags -metadata a=b");
        if (change)
            for (fs::path* movie : {&plain, &tagged}) {
                const fs::path copy = mScratch / movie->filename();
                fs::copy(*movie, copy);
                change(copy);
                *movie = copy;
            }

        const ProcessResult plainInfo = run(plain, "info");
        const ProcessResult taggedInfo = run(tagged, "info");
        EXPECT_TRUE(loads(plainInfo, "libavcodec"));
        EXPECT_FALSE(loads(plainInfo, "libavformat"));
        EXPECT_TRUE(loads(taggedInfo, "libavformat"));

        json plainSummary = json::parse(plainInfo.output, nullptr, false);
        json taggedSummary = json::parse(taggedInfo.output, nullptr, false);
        EXPECT_EQ(plainSummary["audio"], json::parse(audio));
        EXPECT_EQ(plainSummary["audio"], taggedSummary["audio"]);
        EXPECT_EQ(plainSummary["video"], taggedSummary["video"]);

        // The packets, their positions and the priming that each index hides all show in the sound.
        const fs::path plainSound = mScratch / ("plain-" + name + ".wav");
        const fs::path taggedSound = mScratch / ("tagged-" + name + ".wav");
        EXPECT_EQ(run(plain, "audio", {"--wav", plainSound}).status, 0);
        EXPECT_EQ(run(tagged, "audio", {"--wav", taggedSound}).status, 0);
        EXPECT_EQ(ReadBytes(plainSound), ReadBytes(taggedSound));
    }
}

TEST_F(CommandLine, FramesComeInTheOrderListedAndTheRightWayUp)
{
    const auto frame = [this](int index, const std::string& format) {
        return FfmpegOutput(mMovie, "-vf trim=start_frame=" + std::to_string(index) + " -frames 1 -pix_fmt " +
                                        format + " -vsync passthrough -f rawvideo");
    };
    EXPECT_EQ(
        Summary("frames", mMovie,
                {"--frames", "4,1-2", "--async", "--raw", mOutput, "--png", mScratch / "png"}),
        json::parse(
            R"({"frames": 3, "format": "bgra", "width": 32, "height": 16, "synchronousFallbacks": 0})"));

    Bytes expected;
    for (const int index : {4, 1, 2})
        std::ranges::copy(frame(index, "bgra"), std::back_inserter(expected));
    EXPECT_EQ(ReadBytes(mOutput), expected);
    EXPECT_EQ(FfmpegOutput(mScratch / "png/000004.png", "-pix_fmt rgb24 -f rawvideo"), frame(4, "rgb24"));
}

TEST_F(CommandLine, AudioIsOneStreamOrAllInStep)
{
    EXPECT_EQ(Summary("audio", mMovie, {"--wav", mOutput}),
              json::parse(R"({"streams": 2, "sampleFrames": 9600})"));
    EXPECT_EQ(FfmpegOutput(mOutput, "-f f32le"),
              FfmpegOutput(mMovie, "-filter_complex [0:a:0][0:a:1]amerge -f f32le"));

    EXPECT_EQ(
        Summary("audio", mMovie, {"--stream", "1", "--start", "100", "--count", "50", "--raw", mOutput}),
        json::parse(R"({"streams": 1, "sampleFrames": 50})"));
    EXPECT_EQ(ReadBytes(mOutput),
              FfmpegOutput(mMovie, "-map 0:a:1 -af atrim=start_sample=100:end_sample=150 -f f32le"));
}

TEST_F(CommandLine, CaptionsAreALineEach)
{
    const std::vector<Bytes> samples{MakeBox("cdat"_fourcc, {{0x94, 0x2c}}),
                                     MakeBox("cdat"_fourcc, {{0x0a, 0xff}})};
    WriteMovie(mOutput, {.tracks = {MakeVideoTrack({}, {Bytes(256), Bytes(256)}),
                                    MakeCaptionTrack("c608"_fourcc, samples)}});
    EXPECT_EQ(Run("captions", mOutput).output, R"({"time":0,"timescale":25,"format":608,"data":"942c"})"
                                               "\n"
                                               R"({"time":1,"timescale":25,"format":608,"data":"0aff"})"
                                               "\n");
    EXPECT_EQ(Run("captions", mMovie).status, 0);
}

// The driver warms its heap for the pictures that the cores decode at once. Warming it as for full HD made a
// movie of small pictures resident by 160 MiB more than the movie's information took.
TEST_F(CommandLine, SmallPicturesLeaveMostOfTheHeapCold)
{
    const fs::path movie = GeneratedClip("small.mov", "-f lavfi -i testsrc=s=64x32:r=25:d=0.2 -c:v mjpeg");
    const ProcessResult info = Run("info", movie);
    const ProcessResult frames = Run("frames", movie, {"--async"});
    ASSERT_EQ(frames.status, 0) << frames.errors;
    constexpr uint64_t kLibrariesAndPictures = 64 << 20;
    EXPECT_LT(frames.peakMemory, info.peakMemory + kLibrariesAndPictures);
}

TEST_F(CommandLine, WhatIsNoMovieFailsWithOneLine)
{
    const Bytes whole = ReadBytes(mMovie);
    WriteText(mScratch / "empty.mov", "");
    WriteText(mScratch / "text.mov", "These are the minutes of the meeting.");
    WriteBytes(mScratch / "cut.mov", std::span(whole).first(whole.size() / 2));
    for (const char* name : {"missing.mov", "empty.mov", "text.mov", "cut.mov", "."})
        for (const char* command : {"info", "describe", "frames", "audio", "captions"}) {
            const ProcessResult result = Run(command, mScratch / name);
            ExpectOneLine(result, 1, mScratch / name);
            EXPECT_THAT(result.errors, HasSubstr("(result "));
        }
}

TEST_F(CommandLine, ASoundMovieThatIsLeftToTheHostExitsWithThree)
{
    const TrackSpec video = MakeVideoTrack({}, {Bytes(256), Bytes(256)});
    const TrackSpec sound = MakeSoundTrack({}, Bytes(400));
    TrackSpec edited = video;
    edited.edits = {{.duration = 24, .mediaTime = 1}, {.duration = 24, .mediaTime = 0}};
    const fs::path movies[] = {
        WriteMovie(mScratch / "codec.mov",
                   {.tracks = {MakeVideoTrack({.codec = "avc1"_fourcc}, {Bytes(9)})}}),
        WriteMovie(mScratch / "two.mov", {.tracks = {video, video}}),
        WriteMovie(mScratch / "edited.mov", {.tracks = {edited, sound}}),
        GeneratedClip("fragments.mov", "-f lavfi -i testsrc=s=32x16:d=0.2 -c:v v210 -movflags empty_moov"),
    };
    for (const fs::path& movie : movies)
        for (const char* command : {"info", "frames"})
            ExpectOneLine(Run(command, movie), 3, movie);
    EXPECT_EQ(Summary("audio", mScratch / "edited.mov")["sampleFrames"], 100);
}

TEST_F(CommandLine, WhatCannotBeDoneIsExplained)
{
    const fs::path movie = mScratch / "copy.mov";
    fs::copy(mMovie, movie);
    const std::tuple<std::string, Words, int, std::string> cases[] = {
        {"frames", {"--frames", "5"}, 1, "no frame 5"},
        {"frames", {"--format", "v210"}, 1, "only 'bgra'"},
        {"frames", {"--raw", "/dev/full"}, 1, "can't write"},
        {"frames", {"--png", "/dev/null/png"}, 1, "can't make the folder"},
        {"audio", {"--wav", movie}, 1, "the movie itself"},
        {"audio", {"--stream", "2"}, 1, "no such stream"},
        {"audio", {"--count", "-1"}, 2, "--count"},
        {"frames", {"--frames", "1-"}, 2, "list of frames"},
        {"info", {"--set", "key"}, 2, "NAME=VALUE"},
        {"info", {"--trace", "Tarquil=loud"}, 2, "not a level"},
        {"play", {}, 2, "--help"},
    };
    for (const auto& [command, options, status, words] : cases)
        ExpectOneLine(Run(command, movie, options), status, words);
}

TEST_F(CommandLine, ATruncatedMovieGivesItsWholeFramesAndThenAnError)
{
    const fs::path movie = mScratch / "short.mov";
    WriteMovie(movie, {.tracks = {MakeVideoTrack({}, {Bytes(256, 1), Bytes(256, 2), Bytes(256, 3)})},
                       .movieBoxFirst = true,
                       .missingBytes = 10});
    EXPECT_EQ(Summary("frames", movie, {"--frames", "0-1", "--async"})["frames"], 2);
    ExpectOneLine(Run("frames", movie, {"--frames", "0-2", "--async"}), 1, "frame 2");
}

} // namespace
