// The MPEG-2 decoder driven as the importer drives it: one buffer of coded pictures, and one picture at a
// time.
#include "Ffmpeg.h"
#include "HostConfiguration.h"
#include "MPEG2Stream.h"

#include <Halvic/MPEG2Decoder.h>
#include <Lumbra/Convert.h>
#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <Pondrel/IPondrel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

namespace Testing {
namespace {

constexpr int kFrames = 24; // two groups, the second open
constexpr int kWidthHDV = 1440;
constexpr int kWidthXDCAM = 1920;
constexpr int kHeight = 1080;
constexpr int32_t kIntra = 1;

struct Clip {
    std::string name;
    std::string arguments;
    int width;
    HostPixelFormat format;
    std::string ffmpegFormat;
};

struct Header {
    int32_t temporalReference;
    int32_t type;
};

// The picture header of a sample, read here without the decoder.
Header PictureHeaderOf(std::span<const uint8_t> sample)
{
    for (size_t at = 0; at + 6 <= sample.size(); ++at)
        if (sample[at] == 0 && sample[at + 1] == 0 && sample[at + 2] == 1 && sample[at + 3] == 0)
            return {sample[at + 4] << 2 | sample[at + 5] >> 6, sample[at + 5] >> 3 & 7};
    throw std::runtime_error("no picture header");
}

// A buffer for one picture of that many rows, laid out as the host lays out the format, with the decoder
// pointed at it; none when the renderer can't find its planes. The buffer may be given, with more room.
std::optional<Bytes> PointDecoderAtNewPicture(MPEG2Decoder& decoder, const HostPixels::Format& format,
                                              LmbPixelFormat code, int width, int32_t rows,
                                              Bytes picture = {})
{
    picture.resize(std::max(picture.size(), format.BufferSize(width, rows) + 64));
    MainConceptDecoder::Planes planes{picture.data()};
    MainConceptDecoder::PlaneRowBytes rowBytes{static_cast<int32_t>(format.RowBytes(width))};
    if (format.IsPlanar()) {
        uint8_t* buffers[kLmbMaxPlanes] = {};
        ptrdiff_t bufferRowBytes[kLmbMaxPlanes] = {};
        if (!Lmb_GetPlanarBuffers(picture.data(), code, width, rows, buffers, bufferRowBytes))
            return std::nullopt;
        for (int plane = 0; plane < MainConceptDecoder::kMaxPlanes; ++plane) {
            planes[plane] = buffers[plane];
            rowBytes[plane] = static_cast<int32_t>(bufferRowBytes[plane]);
        }
    }
    decoder.SetDestinationBuffer(planes, rowBytes);
    return picture;
}

// The first kHeight rows of a picture of that many rows, plane by plane, as ffmpeg writes a frame.
Bytes TopRowsOf(const Bytes& picture, const HostPixels::Format& format, int width, int32_t rows)
{
    Bytes top;
    for (const auto& plane : format.Planes(format.RowBytes(width), rows))
        top.insert(top.end(), picture.begin() + plane.offset,
                   picture.begin() + plane.offset + plane.rowBytes * (plane.rows * kHeight / rows));
    return top;
}

class MPEG2DecoderTest : public testing::TestWithParam<Clip> {
protected:
    void TearDown() override { Host::GetConfiguration() = {}; }

    const std::filesystem::path mMovie =
        GeneratedClip("halvic-" + GetParam().name + ".mov",
                      "-f lavfi -i testsrc2=s=" + std::to_string(GetParam().width) + "x" +
                          std::to_string(kHeight) + ":r=25 -frames:v " + std::to_string(kFrames) +
                          " -c:v mpeg2video -g 12 -bf 2 -sc_threshold 1000000000 -flags +ildct+ilme " +
                          GetParam().arguments);
    const Bytes mFile = ReadBytes(mMovie);
    // In storage order, where they lie in mFile.
    const std::vector<std::span<const uint8_t>> mSamples = StoredSamples();
    // ffmpeg's pictures in display order.
    const Bytes mExpected =
        FfmpegOutput(mMovie, "-vsync passthrough -pix_fmt " + GetParam().ffmpegFormat + " -f rawvideo");
    const HostPixels::Format mFormat = HostPixels::Describe(GetParam().format);
    const size_t mFrameSize = mFormat.BufferSize(GetParam().width, kHeight);
    const int32_t mChroma = mFormat.subsampling == HostPixels::ChromaSubsampling::k422 ? 2 : 1;

    // The renderer's code for the clip's format, which a strict host numbers otherwise.
    LmbPixelFormat Code() const
    {
        return Lmb_ZEBPixelFormatToLmbPixelFormat(Ost::SDKToKlsPixelFormat(GetParam().format));
    }

    struct Decoding {
        DecoderStreamPtr stream;
        std::unique_ptr<MPEG2Decoder> decoder;
    };
    // A decoder for the clip on a pool of its own, set up as the importer sets one up.
    Decoding MakeDecoder(int32_t pool) const
    {
        const MainConceptDecoder::Parameters parameters{
            pool, mChroma, {3, 0, 0, 0}, static_cast<int32_t>(Code()), {1, 1}};
        DecoderStreamPtr stream = MPEG2Decoder::CreateDecoder(parameters);
        if (!stream) stream = MPEG2Decoder::CreateDecoder(parameters); // a strict SDK refuses the first
        if (!stream) return {};
        auto decoder = std::make_unique<MPEG2Decoder>(stream, parameters);
        decoder->SetChromaFormat(mChroma);
        decoder->SetUseFrameSpoofing(false);
        return {stream, std::move(decoder)};
    }

    // Every picture of one buffer of these samples, in the order given, as far as the decoder gets.
    std::vector<Bytes> DecodeBuffer(MPEG2Decoder& decoder,
                                    std::span<const std::span<const uint8_t>> samples) const
    {
        Bytes buffer;
        for (const auto sample : samples)
            buffer.insert(buffer.end(), sample.begin(), sample.end());
        decoder.FlushCache();
        decoder.SetCompressedBuffer(buffer.data());
        decoder.SetInfo(buffer.size());
        std::vector<Bytes> pictures;
        if (!decoder.FindSequenceHeader() || !decoder.ProcessSequenceHeader()) return pictures;
        const int width = GetParam().width;
        for (;;) {
            const int32_t rows = decoder.GetHeight();
            std::optional<Bytes> picture = PointDecoderAtNewPicture(decoder, mFormat, Code(), width, rows);
            int32_t temporalReference = 0;
            int32_t type = 0;
            if (!picture || !decoder.GetNextPicture(temporalReference, type)) return pictures;
            pictures.push_back(TopRowsOf(*picture, mFormat, width, rows));
        }
    }

private:
    std::vector<std::span<const uint8_t>> StoredSamples() const
    {
        const QT::TrackRef track = QT::MakeParser()->OpenMovie(mMovie.u16string()).value->GetTracks().front();
        std::vector<std::span<const uint8_t>> samples;
        for (const QT::SampleRecord& sample :
             track->GetSamples(QT::SampleOrder::Storage, QT::SampleScope::ForDecoding).value)
            samples.emplace_back(&mFile[sample.fileOffset], sample.size);
        return samples;
    }
};

TEST_P(MPEG2DecoderTest, NumbersAndDecodesEveryPictureOfTheBuffer)
{
    const Clip& clip = GetParam();
    Bytes buffer;
    std::vector<Header> headers;
    for (const std::span<const uint8_t> bytes : mSamples) {
        headers.push_back(PictureHeaderOf(bytes));
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(headers.size(), kFrames);
    ASSERT_EQ(mExpected.size(), mFrameSize * kFrames);

    for (const bool isStrict : {false, true}) {
        SCOPED_TRACE(isStrict ? "strict" : "friendly");
        Host::GetConfiguration().profile = isStrict ? Host::Profile::Strict : Host::Profile::Friendly;
        // Each clip and profile has a pool of its own, as a strict SDK refuses each pool's first stream. None
        // is used twice in a process, so that the test can be repeated.
        static int32_t lastPool = kWidthXDCAM;
        const int32_t pool = ++lastPool;
        const LmbPixelFormat code = Code();
        const MainConceptDecoder::Parameters parameters{
            pool, mChroma, {3, 0, 0, 0}, static_cast<int32_t>(code), {1, 1}};

        // A strict SDK makes no stream for a clip at the first time of asking.
        DecoderStreamPtr stream = MPEG2Decoder::CreateDecoder(parameters);
        EXPECT_EQ(stream == nullptr, isStrict);
        if (!stream) stream = MPEG2Decoder::CreateDecoder(parameters);
        ASSERT_TRUE(stream);
        MPEG2Decoder decoder(stream, parameters);
        decoder.SetChromaFormat(mChroma);
        decoder.SetUseFrameSpoofing(false);

        decoder.FlushCache();
        decoder.SetCompressedBuffer(buffer.data());
        decoder.SetInfo(buffer.size());
        ASSERT_TRUE(decoder.FindSequenceHeader());
        ASSERT_TRUE(decoder.ProcessSequenceHeader());

        int64_t groupStart = 0;
        for (int stored = 0; stored < kFrames; ++stored) {
            SCOPED_TRACE("stored picture " + std::to_string(stored));
            const int32_t rows = decoder.GetHeight();
            EXPECT_EQ(rows, isStrict ? 1088 : kHeight);
            const std::optional<Bytes> picture =
                PointDecoderAtNewPicture(decoder, mFormat, code, clip.width, rows);
            ASSERT_TRUE(picture);
            int32_t temporalReference = -1;
            int32_t type = -1;
            ASSERT_TRUE(decoder.GetNextPicture(temporalReference, type));
            EXPECT_EQ(temporalReference, headers[stored].temporalReference);
            EXPECT_EQ(type, headers[stored].type);

            if (type == kIntra) groupStart = stored;
            const int64_t shown = groupStart + temporalReference;
            ASSERT_LT(shown, kFrames);
            const Bytes top = TopRowsOf(*picture, mFormat, clip.width, rows);
            EXPECT_TRUE(
                std::ranges::equal(top, std::span(mExpected).subspan(shown * mFrameSize, mFrameSize)));
        }
        int32_t temporalReference = 0;
        int32_t type = 0;
        EXPECT_FALSE(decoder.GetNextPicture(temporalReference, type)) << "the buffer is over";
    }
}

// Each group that the importer asks for starts again at its I picture. What the decoder still holds of the
// last group must give the same pictures as decoding them afresh.
TEST_P(MPEG2DecoderTest, GoesOnFromThePicturesOfTheLastBuffer)
{
    const Clip& clip = GetParam();
    ASSERT_EQ(mSamples.size(), kFrames);
    ASSERT_EQ(mExpected.size(), mFrameSize * kFrames);

    const LmbPixelFormat code = Code();
    const auto [stream, made] = MakeDecoder(3);
    ASSERT_TRUE(made);
    MPEG2Decoder& decoder = *made;

    // In storage order the first group is I0 P3 B1 B2 P6 B4 B5 ...: the chains of B1, of B2, and of B4. Only
    // the pictures after the references that the last buffer left need decoding.
    struct Group {
        std::vector<int> stored;
        size_t decoded;
    };
    const std::vector<Group> groups{{{0, 1, 2}, 3}, {{0, 1, 3}, 1}, {{0, 1, 4, 5}, 2}, {{0, 1, 4, 6}, 1}};
    for (const auto& [group, decoded] : groups) {
        Bytes buffer;
        for (const int stored : group)
            buffer.insert(buffer.end(), mSamples[stored].begin(), mSamples[stored].end());
        decoder.FlushCache();
        const size_t decodedBefore = stream->PicturesDecoded();
        decoder.SetCompressedBuffer(buffer.data());
        decoder.SetInfo(buffer.size());
        ASSERT_TRUE(decoder.FindSequenceHeader());
        ASSERT_TRUE(decoder.ProcessSequenceHeader());
        for (const int stored : group) {
            SCOPED_TRACE("group ending " + std::to_string(group.back()) + ", stored picture " +
                         std::to_string(stored));
            const int32_t rows = decoder.GetHeight();
            const std::optional<Bytes> picture =
                PointDecoderAtNewPicture(decoder, mFormat, code, clip.width, rows);
            ASSERT_TRUE(picture);
            int32_t temporalReference = -1;
            int32_t type = -1;
            ASSERT_TRUE(decoder.GetNextPicture(temporalReference, type));
            EXPECT_EQ(temporalReference, PictureHeaderOf(mSamples[stored]).temporalReference);
            const Bytes top = TopRowsOf(*picture, mFormat, clip.width, rows);
            EXPECT_TRUE(std::ranges::equal(
                top, std::span(mExpected).subspan(temporalReference * mFrameSize, mFrameSize)));
        }
        int32_t temporalReference = 0;
        int32_t type = 0;
        EXPECT_FALSE(decoder.GetNextPicture(temporalReference, type)) << "the buffer is over";
        decoder.FlushCache();
        EXPECT_EQ(stream->PicturesDecoded() - decodedBefore, decoded)
            << "pictures decoded for the group ending " << group.back();
    }
}

// A picture that the decoder has decoded before is told again by its bytes, and only by all of them: one
// that differs from it in the middle alone is decoded afresh, with the group from its start.
TEST_P(MPEG2DecoderTest, TakesAPictureForOneDecodedBeforeOnlyWhenAllOfItsBytesAgree)
{
    const auto [stream, made] = MakeDecoder(5);
    ASSERT_TRUE(made);
    MPEG2Decoder& decoder = *made;
    const auto decodeAll = [&](std::initializer_list<std::span<const uint8_t>> samples) {
        return DecodeBuffer(decoder, std::vector<std::span<const uint8_t>>(samples));
    };
    ASSERT_EQ(decodeAll({mSamples[0], mSamples[1], mSamples[2]}).size(), 3);

    // A byte of the I picture's slices, away from any start code, changed to another that makes none.
    Bytes changed(mSamples[0].begin(), mSamples[0].end());
    size_t middle = changed.size() / 2;
    while (std::any_of(&changed[middle - 3], &changed[middle + 4], [](uint8_t byte) { return byte <= 1; }))
        ++middle;
    changed[middle] ^= 0x80;
    const size_t decodedBefore = stream->PicturesDecoded();
    const std::vector<Bytes> pictures = decodeAll({changed, mSamples[1], mSamples[3]});
    // The picture after the held ones may have started to decode before the difference was found.
    EXPECT_GE(stream->PicturesDecoded() - decodedBefore, 3) << "every picture is decoded again";
    ASSERT_FALSE(pictures.empty());
    EXPECT_FALSE(std::ranges::equal(pictures.front(), std::span(mExpected).first(mFrameSize)))
        << "the changed I picture is not the one decoded before";
}

// A damaged picture is hidden from what the decoder holds, and so comes out the same whatever the decoder
// decoded before it: on a decoder of its own, after another group, or going on from the pictures before it.
TEST_P(MPEG2DecoderTest, GivesADamagedPictureTheSameWhateverWasDecodedBefore)
{
    ASSERT_EQ(mSamples.size(), kFrames);
    ASSERT_EQ(mExpected.size(), mFrameSize * kFrames);
    // I0 P3 B1 B2 of the first group, and I12 P15 B13 of the second.
    const std::vector<std::span<const uint8_t>> group(mSamples.begin(), mSamples.begin() + 4);
    const std::vector<std::span<const uint8_t>> other{mSamples[10], mSamples[13], mSamples[14]};
    struct Case {
        std::string name;
        size_t damaged; // in storage order
        int shown;      // in display order
    };
    const std::vector<Case> cases{{"the I picture", 0, 0}, {"a P picture", 1, 3}};
    int32_t pool = 10;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A run of the picture's slices made undecodable, without making a start code.
        Bytes damaged(group[test.damaged].begin(), group[test.damaged].end());
        constexpr size_t kRun = 256;
        std::fill_n(damaged.begin() + static_cast<ptrdiff_t>(damaged.size() / 2), kRun, uint8_t{0xFF});
        std::vector<std::span<const uint8_t>> damagedGroup = group;
        damagedGroup[test.damaged] = damaged;

        const auto [firstStream, first] = MakeDecoder(pool++);
        ASSERT_TRUE(first);
        const std::vector<Bytes> alone = DecodeBuffer(*first, damagedGroup);
        ASSERT_EQ(alone.size(), group.size());
        EXPECT_FALSE(std::ranges::equal(alone[test.damaged],
                                        std::span(mExpected).subspan(test.shown * mFrameSize, mFrameSize)))
            << "the damage shows";

        const std::vector<std::pair<std::string, std::vector<std::span<const uint8_t>>>> befores{
            {"after another group", other}, {"after the same group undamaged", group}};
        for (const auto& [name, before] : befores) {
            SCOPED_TRACE(name);
            const auto [stream, decoder] = MakeDecoder(pool++);
            ASSERT_TRUE(decoder);
            ASSERT_EQ(DecodeBuffer(*decoder, before).size(), before.size());
            const std::vector<Bytes> after = DecodeBuffer(*decoder, damagedGroup);
            ASSERT_EQ(after.size(), alone.size());
            for (size_t stored = 0; stored < after.size(); ++stored)
                EXPECT_TRUE(after[stored] == alone[stored]) << "stored picture " << stored;
        }
    }
}

// Small intra pictures of sizes and chroma formats that a header may change between.
struct SmallPictures {
    int width;
    int height;
    std::string chroma = "yuv420p";
    std::filesystem::path clip = GeneratedClip(
        "halvic-" + std::to_string(width) + "x" + std::to_string(height) + "-" + chroma + ".m2v",
        "-f lavfi -i testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) +
            ":r=25 -frames:v 2 -pix_fmt " + chroma + " -c:v mpeg2video -g 1");
    Bytes stream = ReadBytes(clip);
    Bytes expected = FfmpegOutput(clip, "-pix_fmt yuv420p -f rawvideo");

    // Each picture with the headers before it.
    std::vector<Bytes> Pictures() const
    {
        constexpr std::array<uint8_t, 4> kSequenceStart{0, 0, 1, 0xB3};
        std::vector<Bytes> pictures;
        for (auto at = std::ranges::search(stream, kSequenceStart).begin(); at != stream.end();) {
            const auto next =
                std::ranges::search(at + 1, stream.end(), kSequenceStart.begin(), kSequenceStart.end())
                    .begin();
            pictures.emplace_back(at, next);
            at = next;
        }
        return pictures;
    }
    std::span<const uint8_t> Expected(int picture) const
    {
        const size_t size = size_t{1} * width * height * 3 / 2;
        return std::span(expected).subspan(picture * size, size);
    }
    std::span<const uint8_t> Luma(int picture) const
    {
        return Expected(picture).first(size_t{1} * width * height);
    }
};

// The picture's sequence header made to claim another size, with its marker bit cleared, so that libavcodec
// refuses it and decodes the picture at the size that it had.
Bytes WithRefusedSize(Bytes picture, int width, int height)
{
    constexpr size_t kSize = 4;
    constexpr size_t kMarker = 10;
    constexpr uint8_t kMarkerBit = 0x20;
    picture[kSize] = static_cast<uint8_t>(width >> 4);
    picture[kSize + 1] = static_cast<uint8_t>((width & 0x0F) << 4 | height >> 8);
    picture[kSize + 2] = static_cast<uint8_t>(height);
    picture[kMarker] &= ~kMarkerBit;
    return picture;
}

// A picture is written at the size that the decoder found, into the rows that GetHeight gave for it: never
// past the frame that libavcodec decoded, nor past the caller's buffer. One that is smaller than the header
// claims can't fill those rows, and fails.
class MPEG2DecoderSizes : public testing::Test {
protected:
    void TearDown() override { Host::GetConfiguration() = {}; }
};

TEST_F(MPEG2DecoderSizes, WritesOnlyWhatWasDecodedIntoWhatWasPromised)
{
    constexpr int kSmallWidth = 32;
    const SmallPictures small{kSmallWidth, 16};
    const SmallPictures large{kSmallWidth, 64};
    const SmallPictures wideChroma{kSmallWidth, 16, "yuv422p"};
    const std::vector<Bytes> smallPictures = small.Pictures();
    const std::vector<Bytes> largePictures = large.Pictures();
    const std::vector<Bytes> wideChromaPictures = wideChroma.Pictures();
    ASSERT_EQ(smallPictures.size(), 2);
    ASSERT_EQ(largePictures.size(), 2);
    ASSERT_EQ(wideChromaPictures.size(), 2);

    struct Expected {
        int32_t rows;
        std::optional<std::span<const uint8_t>> pixels; // the first of the picture's; none for one that fails
    };
    struct Case {
        std::string name;
        std::vector<Bytes> pictures;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases{
        {"a new size",
         {smallPictures[0], largePictures[1]},
         {{16, small.Expected(0)}, {64, large.Expected(1)}}},
        {"a size that the decoder refuses",
         {smallPictures[0], WithRefusedSize(smallPictures[1], large.width, large.height)},
         {{16, small.Expected(0)}, {64, std::nullopt}}},
        // Its chroma is converted, which ffmpeg does in a way of its own: only the luma is held against it.
        {"a new chroma format",
         {smallPictures[0], wideChromaPictures[1]},
         {{16, small.Expected(0)}, {16, wideChroma.Luma(1)}}},
    };

    constexpr uint8_t kUntouched = 0xA5;
    const HostPixels::Format format = HostPixels::Describe(Pixels::kMPEG2PlanarFields_709);
    for (const bool isStrict : {false, true}) {
        Host::GetConfiguration().profile = isStrict ? Host::Profile::Strict : Host::Profile::Friendly;
        const LmbPixelFormat code =
            Lmb_ZEBPixelFormatToLmbPixelFormat(Ost::SDKToKlsPixelFormat(Pixels::kMPEG2PlanarFields_709));
        const MainConceptDecoder::Parameters parameters{
            4, 1, {3, 0, 0, 0}, static_cast<int32_t>(code), {1, 1}};
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name + (isStrict ? ", strict" : ", friendly"));
            DecoderStreamPtr stream = MPEG2Decoder::CreateDecoder(parameters);
            if (!stream) stream = MPEG2Decoder::CreateDecoder(parameters); // a strict SDK refuses the first
            ASSERT_TRUE(stream);
            MPEG2Decoder decoder(stream, parameters);
            decoder.SetChromaFormat(1);
            Bytes buffer;
            for (const Bytes& picture : test.pictures)
                buffer.insert(buffer.end(), picture.begin(), picture.end());
            decoder.SetCompressedBuffer(buffer.data());
            decoder.SetInfo(buffer.size());
            ASSERT_TRUE(decoder.FindSequenceHeader());
            ASSERT_TRUE(decoder.ProcessSequenceHeader());

            for (const Expected& expected : test.expected) {
                const int32_t rows = decoder.GetHeight();
                ASSERT_EQ(rows, expected.rows);
                // Room for more rows than promised shows any that are written past them.
                const std::optional<Bytes> picture = PointDecoderAtNewPicture(
                    decoder, format, code, kSmallWidth, rows,
                    Bytes(format.BufferSize(kSmallWidth, 4 * large.height), kUntouched));
                ASSERT_TRUE(picture);
                int32_t temporalReference = -1;
                int32_t type = -1;
                EXPECT_EQ(decoder.GetNextPicture(temporalReference, type), expected.pixels.has_value());

                const size_t promised = format.BufferSize(kSmallWidth, rows);
                EXPECT_TRUE(std::ranges::all_of(std::span(*picture).subspan(promised),
                                                [](uint8_t byte) { return byte == kUntouched; }));
                if (expected.pixels)
                    EXPECT_TRUE(std::ranges::equal(std::span(*picture).first(expected.pixels->size()),
                                                   *expected.pixels));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, MPEG2DecoderTest,
                         testing::Values(Clip{"HDV", "-tag:v hdv3", kWidthHDV, Pixels::kMPEG2PlanarFields_709,
                                              "yuv420p"},
                                         Clip{"XDCAMHD422", "-pix_fmt yuv422p -tag:v xd5c", kWidthXDCAM,
                                              Pixels::kYUYV8_709, "yuyv422"}),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace Testing
