/*
 * Checks what the parser reports about sample descriptions: picture format, palettes, PCM layouts,
 * speaker maps and immersive projection. Each case builds a description from an entry with its
 * extension boxes, writes it into a movie and compares the parsed fields with the values put in.
 * For the standard palettes the reference is FFmpeg, which reads the same movie. The projection is
 * looked up by file path and not through an open track.
 */
#include "Ffmpeg.h"
#include "ParserFixture.h"

#include <Crondel/ImmersiveVideo.h>

#include <cstring>

namespace Testing {
namespace {

using namespace QT;
using testing::ElementsAre;

class DescriptionTest : public ParserFixture {
protected:
    VideoDescription Describe(const VideoEntry& entry) const
    {
        // The result is a copy, since the track is a temporary that is released when this
        // statement ends.
        return OpenTrack(MakeVideoTrack(entry, {{0}}))->GetDescription().video;
    }
    SoundDescription Describe(const SoundEntry& entry) const
    {
        return OpenTrack(MakeSoundTrack(entry, Zeros(48)))->GetDescription().sound;
    }
};

TEST_F(DescriptionTest, ReadsAVideoDescriptionAndItsExtensions)
{
    // The name is in Mac Roman, where 0x8E is é. The first colr box holds a profile and must be
    // passed over for the one with the three colour codes. The four zero bytes at the end close
    // the list and are not a box.
    const VideoEntry entry{.codec = "apch"_fourcc,
                           .width = 1920,
                           .height = 1080,
                           .compressorName = "Caf\x8E",
                           .spatialQuality = 1024,
                           .extensions = {MakeBox("colr"_fourcc, {Be32("prof"_fourcc), Zeros(20)}),
                                          ColorExtension(9, 16, 10), MakeBox("fiel"_fourcc, {{2, 14}}),
                                          MakeBox("pasp"_fourcc, {Be32(40), Be32(33)}),
                                          MakeBox("ARES"_fourcc, {{1, 2, 3}}), Be32(0)}};
    const TrackRef track = OpenTrack(MakeVideoTrack(entry, {{0}}));
    const SampleDescription& description = track->GetDescription();

    EXPECT_EQ(Copy(description.data), MakeVideoDescription(entry));
    EXPECT_THAT(Copy(description.FindExtension("ARES"_fourcc).value()), ElementsAre(1, 2, 3));
    EXPECT_EQ(description.video.compressorName, u"Café");
    EXPECT_EQ(description.video.width, 1920);
    // The 1024 that was written is reported as 1023.
    EXPECT_EQ(description.video.quality.value().spatial, 1023u);
    EXPECT_EQ(description.video.color, (ColorParameters{9, 16, 10}));
    EXPECT_EQ(description.video.fields, (FieldInfo{2, 14}));
    EXPECT_EQ(description.video.pixelSpacing, (PixelSpacing{40, 33}));
    EXPECT_EQ(track->GetVisualSize().height, 1080u);
    // The track has one description, so index 1 is past the end and gives no codec instead of
    // failing.
    EXPECT_EQ(track->GetCodec(1), FourCC::None);
}

TEST_F(DescriptionTest, CopiesOfADescriptionAndItsExtensionsOutliveTheTrack)
{
    const VideoEntry entry{.extensions = {MakeBox("ARES"_fourcc, {{1, 2, 3}})}};
    Ost::BinaryData data;
    Ost::BinaryData extension;
    {
        const TrackRef track = OpenTrack(MakeVideoTrack(entry, {{0}}));
        ASSERT_EQ(track->GetSampleDescriptionData(0, data), Status::Ok);
        ASSERT_EQ(track->GetSampleDescriptionExtension(0, "ARES"_fourcc, extension), Status::Ok);

        // A failed call must leave the caller's data as it was, so this copy still holds 1, 2, 3
        // after three lookups that find nothing.
        Ost::BinaryData untouched = extension;
        EXPECT_EQ(track->GetSampleDescriptionData(1, untouched), Status::Absent);
        EXPECT_EQ(track->GetSampleDescriptionExtension(0, "ACLR"_fourcc, untouched), Status::Absent);
        EXPECT_EQ(track->GetSampleDescriptionExtension(1, "ARES"_fourcc, untouched), Status::Absent);
        EXPECT_THAT(Copy(untouched.Bytes()), ElementsAre(1, 2, 3));
    }
    // The track has gone out of scope, so these bytes must be owned by the caller and not point
    // into the movie.
    EXPECT_EQ(Copy(data.Bytes()), MakeVideoDescription(entry));
    EXPECT_THAT(Copy(extension.Bytes()), ElementsAre(1, 2, 3));
}

TEST_F(DescriptionTest, AnExtensionThatIsTooShortIsAbsent)
{
    // Each box is one byte short: colr has 5 bytes for three 16-bit codes, fiel has 1 of 2, and
    // pasp has 7 of 8. Only the extension is dropped, and the rest of the description still reads.
    const VideoDescription video = Describe(
        VideoEntry{.extensions = {MakeBox("colr"_fourcc, {Be32("nclc"_fourcc), Zeros(5)}),
                                  MakeBox("fiel"_fourcc, {Zeros(1)}), MakeBox("pasp"_fourcc, {Zeros(7)})}});
    EXPECT_EQ(video.width, 16);
    EXPECT_FALSE(video.color || video.fields || video.pixelSpacing);
}

TEST_F(DescriptionTest, AColourTableComesBeforeTheExtensions)
{
    // Two bits give four colours, of which the file names two; the others become opaque black. The
    // colour extension is found only if the reader steps over exactly the bytes of the table.
    const VideoDescription video = Describe(
        VideoEntry{.depth = 2, .palette = {0x102030, 0x405060}, .extensions = {ColorExtension(1, 1, 1)}});
    EXPECT_THAT(video.palette, ElementsAre(0xFF102030, 0xFF405060, 0xFF000000, 0xFF000000));
    EXPECT_TRUE(video.color);
}

TEST_F(DescriptionTest, StandardPalettesAreThoseThatFfmpegShows)
{
    // Depths above 32 are the grey versions, so the remainder by 32 is the number of bits: 34
    // gives 2 bits and 4 colours, 40 gives 8 bits and 256. The 32 bytes of sample data fill the
    // row at 8 bits and are more than enough at the lower depths.
    for (const uint16_t depth : {1, 2, 4, 8, 34, 36, 40}) {
        const TrackRef track = OpenTrack(
            MakeVideoTrack({.codec = "raw "_fourcc, .width = 32, .height = 1, .depth = depth}, {Zeros(32)}));
        const std::vector<uint32_t>& palette = track->GetDescription().video.palette;
        ASSERT_EQ(palette.size(), 1u << depth % 32);

        // Its palette of 256 native words follows the pixels.
        const Bytes frame = FfmpegOutput(mPath, "-pix_fmt pal8 -f rawvideo");
        std::vector<uint32_t> theirs(256);
        ASSERT_EQ(frame.size(), 32 + sizeof(uint32_t) * theirs.size());
        std::memcpy(theirs.data(), &frame[32], frame.size() - 32);
        // FFmpeg always writes 256 entries, so only as many as the depth can address are compared.
        theirs.resize(palette.size());
        EXPECT_EQ(palette, theirs) << "depth " << depth;
    }
}

TEST_F(DescriptionTest, DescriptionsAgreeOnCodingAlone)
{
    TrackSpec video = NumberedVideo(1);
    // A different compressor name does not change how samples are decoded, whereas the different
    // height below does.
    video.descriptions.push_back(MakeVideoDescription({.compressorName = "Another name"}));
    EXPECT_TRUE(OpenTrack(video)->DoDescriptionsAgree());
    video.descriptions.push_back(MakeVideoDescription({.height = 10}));
    EXPECT_FALSE(OpenTrack(video)->DoDescriptionsAgree());
    EXPECT_EQ(OpenTrack(video)->GetDescriptionCount(), 3u);
}

TEST_F(DescriptionTest, NamesTheLayoutOfEveryKindOfPcm)
{
    const Bytes little = LittleEndianExtension();
    // The flags are those of Core Audio: 1 float, 2 big-endian, 4 signed integer, 8 packed, 32 not
    // interleaved. So 12 is a packed little-endian integer and 14 a big-endian one.
    const auto lpcm = [](uint16_t bits, uint32_t flags) {
        return SoundEntry{"lpcm"_fourcc, 2, bits, 96000, 2, flags};
    };
    // A name spelt backwards means little-endian, as 42ni for in24. Eight-bit sowt becomes twos
    // because one byte has no order. Unsigned 16-bit and non-interleaved samples have no name here
    // and give unkn.
    const struct {
        SoundEntry entry;
        FourCC format;
        uint32_t bits;
    } cases[] = {
        {{"raw "_fourcc, 1, 8}, "raw "_fourcc, 8},
        {{"sowt"_fourcc, 1, 8}, "twos"_fourcc, 8},
        {{"twos"_fourcc, 2, 16}, "16be"_fourcc, 16},
        {{"sowt"_fourcc, 2, 16, 96000}, "16le"_fourcc, 16},
        {{"twos"_fourcc, 2, 24, 48000, 1}, "in24"_fourcc, 24},
        {{"in24"_fourcc, 2, 24}, "in24"_fourcc, 24},
        {{"in24"_fourcc, 2, 32, 48000, 1}, "in24"_fourcc, 24},
        {{"in24"_fourcc, 2, 24, 48000, 1, 0, {little}}, "42ni"_fourcc, 24},
        {{"in24"_fourcc, 2, 32, 48000, 1, 0, {little}}, "23ni"_fourcc, 32},
        {{"fl32"_fourcc, 2, 32, 48000, 1}, "fl32"_fourcc, 32},
        {{"fl64"_fourcc, 2, 64, 48000, 1, 0, {little}}, "46lf"_fourcc, 64},
        {{"ipcm"_fourcc, 2, 16, 48000, 0, 0, {MakeFullBox("pcmC"_fourcc, 0, 0, {{1, 16}})}},
         "16le"_fourcc,
         16},
        {lpcm(24, 12), "42ni"_fourcc, 24},
        {lpcm(32, 14), "in32"_fourcc, 32},
        {lpcm(32, 9), "23lf"_fourcc, 32},
        {lpcm(16, 8), "unkn"_fourcc, 16},
        {lpcm(16, 12 + 32), "unkn"_fourcc, 16},
    };
    for (const auto& [entry, format, bits] : cases) {
        SCOPED_TRACE(testing::PrintToString(MakeSoundDescription(entry)));
        const SoundDescription sound = Describe(entry);
        // All PCM codecs are reported under one format, and the sample format tells them apart.
        EXPECT_EQ(sound.format, "lpcm"_fourcc);
        EXPECT_EQ(sound.sampleFormat, format);
        EXPECT_EQ(sound.bitsPerSample, bits);
        // This keeps the size as written, which can differ from the bits per sample: big-endian
        // in24 written with 32 gives 24 there and 32 here.
        EXPECT_EQ(sound.sampleSizeInBits, entry.bits);
        EXPECT_EQ(sound.sampleRate, entry.sampleRate);
        EXPECT_EQ(sound.channelCount, entry.channels);
    }
    const TrackRef compressed = OpenTrack(MakeSoundTrack({.codec = "ulaw"_fourcc}, Zeros(4)));
    EXPECT_EQ(compressed->GetDescription().sound.format, "ulaw"_fourcc);
    EXPECT_EQ(compressed->GetAudioRanges().status, Status::Unsupported);
}

TEST_F(DescriptionTest, MapsSpeakersToChannels)
{
    const auto layout = [](uint32_t tag, uint32_t bitmap) {
        return MakeFullBox("chan"_fourcc, 0, 0, {Be32(tag), Be32(bitmap), Be32(0)});
    };
    // Entry n of a map is the channel that feeds speaker n, in the order left, right, centre, LFE,
    // then the surrounds. The first tag stores centre, left, right, left and right surround, LFE,
    // so left comes from channel 1 and LFE from channel 5. The low 16 bits of such a tag are its
    // channel count, so a tag for 6 is refused on 4 channels. The last case claims 4294967295
    // channel descriptions but holds none.
    const struct {
        uint16_t channels;
        Bytes extension;
        std::optional<ChannelMap> map;
    } cases[] = {
        {6, layout(124 << 16 | 6, 0), {{1, 2, 0, 5, 3, 4}}},
        {6, layout(1 << 16, 0x60F), {{0, 1, 2, 3, 4, 5}}},
        {6, ChannelLabelsExtension({1, 3, 2, 5, 6, 9}), {{0, 2, 1, kNoChannel, 3, 4}}},
        {8, ChannelLabelsExtension({38, 39, 1, 2, 3, 4, 5, 6}), {{2, 3, 4, 5, 6, 7, 0, 1}}},
        {2, ChannelLabelsExtension({2, 1}), {{1, 0}}},
        {2, ChannelLabelsExtension({5, 6}), std::nullopt},
        {1, ChannelLabelsExtension({2}), std::nullopt},
        {6, layout(147 << 16 | 6, 0), std::nullopt},
        {4, layout(121 << 16 | 6, 0), std::nullopt},
        {6, MakeFullBox("chan"_fourcc, 0, 0, {Zeros(8), Be32(-1)}), std::nullopt},
    };
    for (const auto& [channels, extension, map] : cases)
        EXPECT_EQ(Describe(SoundEntry{.channels = channels, .extensions = {extension}}).channelMap, map);
}

TEST_F(DescriptionTest, FindsTheProjectionOfImmersiveVideo)
{
    using namespace Crondel;
    const auto find = [this](const std::vector<Bytes>& extensions) {
        WriteMovie(mPath, {.tracks = {MakeVideoTrack({.extensions = extensions}, {{0}})}});
        ImmersiveVideoMetadata found;
        const bool isFound =
            FindImmersiveVideoMetadataInQTFile(HostPathOf(mPath), &found.projection, &found.layout,
                                               &found.horizontalDegrees, &found.verticalDegrees, nullptr);
        return isFound ? std::optional(found) : std::nullopt;
    };
    const auto spherical = [](const Bytes& projection) {
        return MakeBox("sv3d"_fourcc, {MakeBox("proj"_fourcc, {projection})});
    };
    // The four bounds are fractions of 2^32 cut from top, bottom, left and right. A quarter off
    // the left and right leaves 360 * (1 - 1/4 - 1/4) = 180 degrees, and nothing is cut from the
    // vertical 180.
    const Bytes frontHalf = MakeFullBox("equi"_fourcc, 0, 0, {Zeros(8), Be32(1 << 30), Be32(1 << 30)});

    EXPECT_EQ(find({MakeFullBox("st3d"_fourcc, 0, 0, {Be8(2)}), spherical(frontHalf)}),
              (ImmersiveVideoMetadata{Projection::Equirectangular, StereoLayout::SideBySide, 180, 180}));
    // A cube map is not a projection that this lookup reports, so it counts as not found.
    EXPECT_EQ(find({spherical(MakeFullBox("cbmp"_fourcc, 0, 0, {Zeros(8)}))}), std::nullopt);
    EXPECT_EQ(find({}), std::nullopt);
}

} // namespace
} // namespace Testing
