/*
 * Checks the demultiplexer for video files against clips that are generated on demand and, in
 * places, altered byte by byte. OpenDemux picks a demux by the file's extension and opens it with
 * the fixture's options, which a test changes beforehand to allow or refuse a codec or depth. The
 * tests then look at stream descriptions, frame groups, sound packets, dropped pictures, the
 * repair of length prefixes, and a file that was cut short.
 */
#include "BoxBuilder.h"
#include "EngineTest.h"
#include "ScopedSetting.h"

#include <algorithm>

using namespace Testing;
using namespace tovrin;
using ReadMode = MainConceptVideoDemux::ReadMode;

namespace {

class Demux : public EngineTest {
protected:
    std::shared_ptr<MainConceptVideoDemux> OpenDemux(const std::filesystem::path& movie,
                                                     VideoStatus expected = VideoStatus::Ok)
    {
        auto demux = CreateVideoDemux(movie.u16string());
        // The demux is returned even when opening was expected to fail, so those callers simply
        // ignore it.
        EXPECT_EQ(demux->Open(mOptions, nullptr), expected) << movie;
        return demux;
    }
};

TEST_F(Demux, GoesByTheExtension)
{
    // Case does not matter, but the dot does: a bare mp4 is a name without an extension. The 3GPP
    // extension is accepted only while the setting is on.
    EXPECT_TRUE(CreateVideoDemux(u"CLIP.MP4") && CreateVideoDemux(u"a.Mov"));
    EXPECT_FALSE(CreateVideoDemux(u"a.m4v") || CreateVideoDemux(u"a.3GPP") || CreateVideoDemux(u"mp4"));
    const ScopedSetting setting("Enable_HW_Decode_3GP", true);
    EXPECT_TRUE(CreateVideoDemux(u"a.3GPP"));
    EXPECT_EQ(Engine::Create()->InitFromFileAndIndex(mOptions, u"a.mpg", u"", nullptr),
              VideoStatus::Unavailable);
}

TEST_F(Demux, RefusesWhatTheOptionsDoNotAllow)
{
    const auto deep =
        GeneratedClip("twelve.mp4", "-f lavfi -i color=s=64x64:d=0.1 -c:v libx265 -pix_fmt yuv422p12le");
    // The clip is 12-bit 4:2:2 HEVC, which the default options refuse. The vendor's software
    // decoder takes it, until HEVC itself is ruled out.
    OpenDemux(deep, VideoStatus::Failed);
    mOptions.decodeMode = Importer::DecoderPath::VendorSoftware;
    VideoStreamInfo info;
    ASSERT_EQ(OpenDemux(deep)->GetStreamInfo(info), VideoStatus::Ok);
    // A chroma format of 2 stands for 4:2:2 in HEVC.
    EXPECT_EQ(std::tuple(info.codec, info.bitDepth, info.chromaFormat), std::tuple("HEVC"_fourcc, 12, 2));
    mOptions.allowHEVC = false;
    OpenDemux(deep, VideoStatus::Failed);
    OpenDemux(mScratch / "missing.mp4", VideoStatus::Failed);
}

// The configuration record comes without its size, so one too short to hold its depths is not given at all.
// One of another version than 1, as some early writers made, holds them where the others do.
TEST_F(Demux, ReadsTheDepthsOfAnHEVCConfigurationThatHoldsThem)
{
    mOptions.decodeMode = Importer::DecoderPath::VendorSoftware;
    const Bytes bytes = ReadBytes(GeneratedClip("twelve.mp4", "-f lavfi -i color=s=64x64:d=0.1 -c:v libx265 "
                                                              "-pix_fmt yuv422p12le"));
    constexpr std::string_view kType = "hvcC";
    const auto type = std::ranges::search(bytes, kType);
    ASSERT_FALSE(type.empty());
    // A box starts with its 32-bit size, followed by its type, so it begins 4 bytes before the
    // name that was found.
    const size_t box = type.begin() - bytes.begin() - 4;
    // The contents follow the 8 bytes of size and type, and the version is their first byte.
    constexpr size_t kVersion = 8;

    Bytes otherVersion = bytes;
    otherVersion[box + kVersion] = 0;
    WriteBytes(mScratch / "version-0.mp4", otherVersion);
    VideoStreamInfo info;
    ASSERT_EQ(OpenDemux(mScratch / "version-0.mp4")->GetStreamInfo(info), VideoStatus::Ok);
    EXPECT_EQ(std::tuple(info.bitDepth, info.chromaFormat), std::tuple(12, 2));

    // The record keeps its first 12 bytes, and a free box takes the place of the rest.
    Bytes cut = bytes;
    const uint32_t boxBytes = ReadBe32(&cut[box]);
    constexpr uint32_t kShortBoxBytes = 8 + 12;
    // What is left of the old box has to hold at least the 8-byte header of the free box.
    ASSERT_GT(boxBytes, kShortBoxBytes + 8);
    const auto writeBox = [&](size_t at, uint32_t size, std::string_view name) {
        std::ranges::copy(name, std::ranges::copy(Be32(size), cut.begin() + at).out);
    };
    writeBox(box, kShortBoxBytes, kType);
    // The two boxes together are as long as the old one. A box of 120 bytes, for example, becomes
    // 20 and 100, so the sizes of the enclosing boxes and the offsets into the file stay right.
    writeBox(box + kShortBoxBytes, boxBytes - kShortBoxBytes, "free");
    WriteBytes(mScratch / "short-configuration.mp4", cut);
    OpenDemux(mScratch / "short-configuration.mp4", VideoStatus::Failed);
}

TEST_F(Demux, DescribesTheStreamThatItReadsAndFindsItsGroups)
{
    // The first track is a plain 32 by 32 picture and the second the pattern, whose size is the
    // one reported below.
    const auto demux = OpenDemux(GeneratedClip("two-tracks.mov", "-f lavfi -i color=s=32x32:d=0.1 " +
                                                                     kPattern + "-map 0 -map 1 " + kX264));
    VideoStreamInfo info;
    ASSERT_EQ(demux->GetStreamInfo(info), VideoStatus::Ok);
    EXPECT_EQ(std::tuple(info.width, info.height, info.bitDepth, info.hasCropping),
              std::tuple(100, 70, 8, false));
    EXPECT_TRUE(demux->HasEncoderSignature());

    const uint32_t none = DisplayIndex().Get();
    // Each entry is a target with the start and end of its group. Groups are ten frames long, so 9
    // still belongs to 0 to 9 and 10 opens the next. Frame 30 is past the end and gets the invalid
    // index.
    const std::array<uint32_t, 3> groups[] = {
        {0, 0, 9}, {9, 0, 9}, {10, 10, 19}, {29, 20, 29}, {30, none, none}};
    for (const auto& [target, start, end] : groups) {
        const FrameGroup group = demux->FindPreviousReferenceFrame(DisplayIndex(target));
        EXPECT_EQ(std::pair(group.start.Get(), group.end.Get()), std::pair(start, end)) << target;
    }
}

TEST_F(Demux, FindsThePacketsOfTheSoundByTheirTimes)
{
    for (const char* rate : {"48000", "44100"}) {
        const auto movie = GeneratedClip(std::string("demux-sound-") + rate + ".mp4",
                                         kPattern + ToneInput(2, 0.5) + kX264 + "-c:a aac -ar " + rate);
        const auto demux = OpenDemux(movie);
        AudioStreamFormat format;
        ASSERT_EQ(demux->GetAudioFormat(format), VideoStatus::Ok);
        EXPECT_EQ(std::pair(format.start, format.samplesPerPacket), std::pair(int64_t{0}, int64_t{1024}));

        // The priming packet only prepares the decoder, and is heard where the next one is.
        const int64_t count = demux->GetAudioSampleCount();
        ASSERT_GT(count, 2) << rate;
        // Packets 0 and 1 are both at 0, packet 2 is at 1024 and packet 3 at 2048.
        for (int64_t packet = 0; packet < count; ++packet)
            ASSERT_EQ(demux->GetAudioSamplePosition(packet), std::max<int64_t>(packet - 1, 0) * 1024)
                << rate << " " << packet;
        EXPECT_EQ(demux->GetAudioSamplePosition(count), std::nullopt);
        EXPECT_EQ(demux->GetAudioSampleValue(count), -1);
        EXPECT_EQ(demux->GetAudioSampleValue(-1), -1);
    }
}

TEST_F(Demux, DropsPicturesThatNothingRefersToWhenAsked)
{
    const auto demux = OpenDemux(H264Clip());
    demux->SetKeepAllSamples(false);
    std::vector<bool> dropped;
    for (int sample = 0; sample < 6; ++sample) {
        ASSERT_EQ(demux->ReadFrame(ReadMode::DropNonReference), VideoStatus::Ok);
        // A dropped picture is still read successfully, and shows only in the sample not having
        // been taken up.
        dropped.push_back(demux->IsSamplePending());
    }
    EXPECT_EQ(dropped, (std::vector{false, false, false, true, true, false}));
    // A start code with no unit after it is not taken for a picture that may be dropped.
    EXPECT_FALSE(demux->IsNonReferencePicture(Bytes{0, 0, 0, 1}));

    for (uint32_t sample = dropped.size(); sample < kClipFrames; ++sample)
        ASSERT_EQ(demux->ReadFrame(ReadMode::DropAll), VideoStatus::Ok);
    // All frames have been read by now, and dropping them moved the position on as well, so even a
    // read that keeps everything finds nothing.
    EXPECT_EQ(demux->ReadFrame(ReadMode::KeepAll), VideoStatus::NothingDemultiplexed);
}

TEST_F(Demux, PutsLengthsInPlaceOfStartCodes)
{
    mOptions.fixFrameData = true;
    const auto demux = OpenDemux(H264Clip());
    demux->SetKeepAllSamples(false);
    // In the first sample the leading 9 becomes 2, the length of its unit, and the later start
    // codes become 1 and 3. The second, which begins with 0, 0, 0, 1, comes back unchanged, and
    // the third is too short for a four-byte prefix.
    const std::pair<Bytes, Bytes> samples[] = {
        {{0, 0, 0, 9, 7, 7, 0, 0, 0, 1, 8, 0, 0, 0, 1, 5, 5, 5},
         {0, 0, 0, 2, 7, 7, 0, 0, 0, 1, 8, 0, 0, 0, 3, 5, 5, 5}},
        {{0, 0, 0, 1, 7, 0, 0, 0, 1, 5, 5}, {0, 0, 0, 1, 7, 0, 0, 0, 1, 5, 5}},
        {{0, 0}, {0, 0}}};
    // The pair is copied because FixFrameData changes the sample in place.
    for (auto [sample, fixed] : samples) {
        demux->FixFrameData(sample);
        EXPECT_EQ(sample, fixed);
    }
}

TEST_F(Demux, AMovieThatIsCutShortKeepsItsFirstFrames)
{
    // With faststart the index comes before the media data, so it survives the loss of the last
    // third. The frames of the first group are still there, while the last frame's data is gone.
    const auto movie = GeneratedClip("moov-first.mp4", kPattern + kX264 + "-movflags faststart");
    Expect(movie);
    const Bytes bytes = ReadBytes(movie);
    WriteBytes(mScratch / "short.mp4", std::span(bytes).first(bytes.size() * 2 / 3));
    const auto engine = OpenEngine(mScratch / "short.mp4");
    EXPECT_TRUE(Decodes(*engine, kGroupFrames - 1));
    EXPECT_FALSE(Decodes(*engine, kClipFrames - 1));
}

} // namespace
