// Every intra-frame codec, from the file to the host's frames.
#include "Ffmpeg.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "ScopedSetting.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <Pondrel/IPondrel.h>
#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace Testing;
using namespace Pixels;

// The filter converts the picture to the 709 matrix and the options after it mark the stream
// accordingly; one without the other would shift the colours. As options follow the filter, this
// must stand last in a filter chain.
const std::string kRec709 = "scale=out_color_matrix=bt709 -colorspace bt709 -color_primaries bt709";
// Alpha grows to the right and downwards from 0 to just under 250, so a flipped, missing or
// constant alpha shows up.
const std::string kAlphaRamp = "format=gbrap,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='160*X/W+90*Y/H'";

// Builds ffmpeg's arguments for a moving test picture. The filters are appended to a chain that
// already ends in a comma, so they can't be empty: "null", ffmpeg's filter that does nothing,
// stands for none.
std::string Encoding(const std::string& size, const std::string& filters, const std::string& codec,
                     int frames = 3)
{
    return "-f lavfi -i testsrc2=s=" + size + " -frames " + std::to_string(frames) + " -vf format=gbrp," +
           filters + " " + codec;
}

// One row of the codec table: how to make the clip, and what the importer must say about it.
struct IntraCase {
    VideoCase clip; // its format is left to be the first one offered
    // In the importer's order of preference, with the pass-through format last where there is one.
    std::vector<HostPixelFormat> offered;
    AlphaType alpha = AlphaType::Opaque;

    // GoogleTest finds this through the argument's type. It also supplies the test's name suffix,
    // so the names have to be unique and made of letters, digits and underscores.
    friend void PrintTo(const IntraCase& codec, std::ostream* text) { *text << codec.clip.name; }
};

// For codecs whose frames ffmpeg can write in the importer's own first format, so that no
// conversion comes between the two.
IntraCase Exact(const std::string& name, const std::string& encode, const std::string& decode,
                std::vector<HostPixelFormat> offered, AlphaType alpha = AlphaType::Opaque)
{
    return {{"Intra" + name, encode, {}, decode}, std::move(offered), alpha};
}

// For formats that ffmpeg can't write. Its chroma is interpolated differently, too.
IntraCase Close(const std::string& name, const std::string& encode, std::vector<HostPixelFormat> offered,
                AlphaType alpha = AlphaType::Opaque)
{
    // Names BGRA for both sides, where a case from Exact leaves the format open.
    return {{"Intra" + name, encode, {}, "-pix_fmt bgra", 3, kBGRA8}, std::move(offered), alpha};
}

// The tests further down fetch some of these clips by name through MovieOf, so renaming a row or
// changing its size or codec affects them too. The odd sizes are deliberate edge cases: 202x110
// fills neither its last column nor its last row of 16-pixel blocks. The IMX picture is coded with
// 512 lines, of which the importer shows 486, so ffmpeg's output is cropped by the 26 lines at the
// top.
const IntraCase kIntraCases[] = {
    Exact("ProRes422", Encoding("202x110", "null", "-c:v prores_ks -profile:v hq -pix_fmt yuv422p10le"),
          "-c:v v210", {kV210_601, kUYVY8_601, kUYVYFloat_601, "@pch"_pixels}),
    Close("ProRes4444",
          Encoding("160x96", kAlphaRamp, "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le"),
          {kVUYA8_601, kVUYAFloat_601, "@p4h"_pixels}, AlphaType::Straight),
    Exact("DNxHD", Encoding("960x720", kRec709, "-c:v dnxhd -b:v 42M -pix_fmt yuv422p", 2),
          "-pix_fmt uyvy422", {kUYVY8_709, "@Vdn"_pixels}),
    Exact("DNxHRHQX", Encoding("256x120", kRec709, "-c:v dnxhd -profile:v dnxhr_hqx -pix_fmt yuv422p10le"),
          "-c:v v210", {kV210_709, "@Vdh"_pixels}),
    Close("DNxHR444", Encoding("256x120", "null", "-c:v dnxhd -profile:v dnxhr_444 -pix_fmt gbrp10le"),
          {kBGRX16, "@Vdh"_pixels}),
    Exact("AVCIntra",
          Encoding("1280x720", kRec709, "-c:v libx264 -avcintra-class 100 -r 50 -pix_fmt yuv422p10le", 2),
          "-c:v v210", {kV210_709, kAVCIntraPassThrough}),
    Exact(
        "IMX",
        Encoding("720x512", "null", "-c:v mpeg2video -pix_fmt yuv422p -g 1 -flags +low_delay -tag:v mx3n", 2),
        "-vf crop=iw:486:0:26 -pix_fmt yuyv422", {kYUYV8_601}),
    Close("JPEG", Encoding("160x96", "null", "-c:v mjpeg -q:v 2 -pix_fmt yuvj444p"), {kVUYX8_601}),
    Exact("PNG", Encoding("160x96", kAlphaRamp, "-c:v png -pix_fmt rgba"), "-pix_fmt bgra", {kBGRA8},
          AlphaType::Straight),
    Close("CineForm", Encoding("160x96", kAlphaRamp, "-c:v cfhd -pix_fmt gbrap12le"),
          {kBGRA16, kBGRA8, "@FHD"_pixels}, AlphaType::Straight),
    Exact("Hap", Encoding("160x96", kAlphaRamp, "-c:v hap -format hap_alpha"), "-pix_fmt bgra", {kBGRA8},
          AlphaType::Straight),
    Exact("Animation", Encoding("160x96", kAlphaRamp, "-c:v qtrle -g 1 -pix_fmt argb"), "-pix_fmt argb",
          {kARGB8, "@le "_pixels}, AlphaType::Straight),
};

// Gives the movie of a table row, generated with that row's own arguments. The name includes the
// "Intra" prefix and must be in the table, since the row found is used without a check.
std::filesystem::path MovieOf(const std::string& name)
{
    const auto* codec =
        std::ranges::find_if(kIntraCases, [&](const IntraCase& c) { return c.clip.name == name; });
    return GeneratedClip(name + ".mov", codec->clip.encode);
}

// Cuts the coded bytes of one sample out of the movie, as the reference for pass-through frames
// and as raw material for movies built by hand. It takes the first track, so the movie needs its
// video there; an index past the last sample throws.
Bytes SampleBytes(const std::filesystem::path& movie, size_t index)
{
    const auto track = QT::MakeParser()->OpenMovie(movie.u16string()).value->GetTracks().front();
    const QT::SampleRecord sample = track->GetSamples().value.at(index);
    const Bytes file = ReadBytes(movie);
    // Sample offsets count from the start of the file, so they index the whole file's bytes
    // directly.
    return {&file[sample.fileOffset], &file[sample.fileOffset] + sample.size};
}

// Brings frames of different pixel formats to a common one, so that their bytes can be compared.
Bytes AsBGRA(const Pln::PlenarPtr& frame)
{
    return Client::TopDownBytes(*Client::ConvertFrame(*frame, kBGRA8));
}

class IntraFrameCodec : public ImporterTest, public testing::WithParamInterface<IntraCase> {};

TEST_P(IntraFrameCodec, DecodesAsFfmpegDoesInAnyOrder)
{
    ExpectFramesInAnyOrder(GetParam().clip);
}

TEST_P(IntraFrameCodec, EveryOfferedFormatHoldsThePictureOrTheSample)
{
    const auto movie = MovieOf(GetParam().clip.name);
    const Client::Clip clip = Open(movie);
    EXPECT_EQ(clip.PixelFormats(), GetParam().offered);
    EXPECT_EQ(clip.Info().alphaType, GetParam().alpha);

    // Passing through comes first, so that the decoder state has to be replaced.
    const Client::AsyncClip async(clip);
    // Read through a clip of its own, so that the clip under test hasn't decoded anything before
    // its first pass-through request.
    const Bytes picture = AsBGRA(Open(movie).ReadFrame({1}));
    for (const HostPixelFormat format :
         std::vector(clip.PixelFormats().rbegin(), clip.PixelFormats().rend())) {
        const Client::FrameRequest request{1, {.pixelFormat = format}};
        ASSERT_EQ(async.Initiate(request), HostResult::Ok);
        // The same request is answered both ways, asynchronously and directly, and both frames
        // have to hold the same content.
        for (const Pln::PlenarPtr& frame : {async.Await(request), clip.ReadFrame(request)}) {
            ASSERT_TRUE(frame);
            if (!HostPixels::Describe(format).IsPassThrough()) {
                // The formats differ in depth and in how they store chroma, so conversion to BGRA
                // rounds differently and the bytes are only close.
                EXPECT_LT(MeanDifference(AsBGRA(frame), picture), 1);
                continue;
            }
            // x264 writes ten slices, which make a stream of the second kind.
            const Bytes prefix =
                format == kAVCIntraPassThrough ? Concat({Zeros(16), Be8(2), Zeros(31)}) : Bytes{};
            // Apart from the AVC-Intra prefix, the frame is the file's sample byte for byte.
            EXPECT_TRUE(Client::TopDownBytes(*frame) == Concat({prefix, SampleBytes(movie, 1)}));
        }
    }
}

// The suffix of each test's name comes from PrintTo above, which makes a single codec selectable
// by name.
INSTANTIATE_TEST_SUITE_P(All, IntraFrameCodec, testing::ValuesIn(kIntraCases),
                         testing::PrintToStringParamName());

using IntraFrameFormats = ImporterTest;

TEST_F(IntraFrameFormats, ProResOffersAndDeliversHalfAndQuarterSizes)
{
    const auto movie =
        GeneratedClip("IntraDraft.mov", Encoding("640x480", "null", "-c:v prores -pix_fmt yuv422p10le", 1));
    const Client::Clip clip = Open(movie);
    // Only the 8-bit format answers level 1 with MoreSizes, and the reduced frames below are asked
    // for in that format.
    for (const auto& [format, answer] :
         {std::pair(kUYVY8_601, HostResult::MoreSizes), std::pair(kV210_601, HostResult::Ok)}) {
        DecimatedSizeRec record{.pixelFormat = format, .level = 1};
        EXPECT_EQ(clip.CallFirst(Selector::GetDecimatedSize, record), answer);
    }
    for (const int32_t divisor : {2, 4}) {
        const auto frame = clip.ReadFrame({0, {640 / divisor, 480 / divisor, kUYVY8_601}});
        // Ffmpeg averages areas of the full picture, with -1 keeping the aspect: 320x240 for a
        // divisor of 2 and 160x120 for 4. A reduced decode comes near to that but doesn't match it
        // exactly, hence the tolerance.
        const Bytes scaled = FfmpegOutput(movie, "-vf scale=iw/" + std::to_string(divisor) +
                                                     ":-1:flags=area -pix_fmt uyvy422 -f rawvideo");
        EXPECT_LT(MeanDifference(Client::TopDownBytes(*frame), scaled), 1.5);
    }
}

TEST_F(IntraFrameFormats, DNxFollowsItsSettingsAndTheSizeAskedFor)
{
    // Proposes a format at a fraction of the clip's 256x120 and returns what the importer settles
    // on. The record goes both ways: chosenFormat holds the proposal before the call and the
    // answer after it.
    const auto choice = [&](const std::string& name, HostPixelFormat format, int32_t divisor) {
        FrameDescriptorRec record{
            .queriedWidth = 256 / divisor, .queriedHeight = 120 / divisor, .chosenFormat = format};
        EXPECT_EQ(Open(MovieOf(name)).Call(Selector::SelectClipFrameDescriptor, record), HostResult::Ok);
        return record.chosenFormat.Get();
    };
    // At full size the 8-bit proposal is raised to the clip's 10-bit format, while at 128x60 it
    // stands.
    EXPECT_EQ(choice("IntraDNxHRHQX", kUYVY8_709, 1), kV210_709);
    EXPECT_EQ(choice("IntraDNxHRHQX", kUYVY8_709, 2), kUYVY8_709);
    EXPECT_EQ(choice("IntraDNxHR444", kBGRX16, 1), kBGRX16);
    // The other direction: at half size the deep proposal is lowered to 8 bits.
    EXPECT_EQ(choice("IntraDNxHR444", kBGRX16, 2), kBGRX8);

    // Holds until the end of the test, so it is still on for the checks under the second setting.
    const ScopedSetting decimation("Tarquil.DNx.EnableDecimation", true);
    EXPECT_THAT(Open(MovieOf("IntraDNxHR444")).PixelFormats(),
                testing::ElementsAre(kBGRX16, kBGRX8, "@Vdh"_pixels));
    const ScopedSetting shallow("Tarquil.ForceDeepDNxHD709DecodeTo8bit", true);
    EXPECT_EQ(Open(MovieOf("IntraDNxHR444")).PixelFormats().front(), kBGRX8);
    // The second setting puts 8 bits first for the 4:4:4 clip but leaves the HQX clip at v210.
    EXPECT_EQ(Open(MovieOf("IntraDNxHRHQX")).PixelFormats().front(), kV210_709);
}

TEST_F(IntraFrameFormats, DNxHDTakesItsAlphaFromWhatFollowsTheFrame)
{
    const Bytes frame = SampleBytes(MovieOf("IntraDNxHD"), 0);
    // Wraps the coded frame, followed by the given alpha bytes, in a movie with a single sample.
    // The file is named after the alpha's size, so calls with the same size write to the same
    // file.
    const auto write = [&](const Bytes& alpha, uint16_t width = 960) {
        const Bytes resolution = MakeBox("ARES"_fourcc, {TextBytes("ARES0001"), Be32(1258), Zeros(16)});
        const VideoEntry entry{
            .codec = "AVdn"_fourcc, .width = width, .height = 720, .extensions = {resolution}};
        return WriteMovie(mScratch / (std::to_string(alpha.size()) + ".mov"),
                          {.tracks = {MakeVideoTrack(entry, {Concat({frame, alpha})})}});
    };
    // A thin raster, even when it is described at its full width.
    EXPECT_EQ(Open(write({}, 1280)).ReadFrame({})->Format(), (FrameFormat{960, 720, kUYVY8_709}));

    // One byte for each of the 960x720 pixels, 691200 in all, is alpha in the plain. It turns the
    // offer from UYVY into a format with alpha and the depth into 32.
    const Client::Clip clip = Open(write(Bytes(960 * 720, 0x40)));
    EXPECT_EQ(clip.Info().depth, 32);
    ASSERT_THAT(clip.PixelFormats(), testing::ElementsAre(kVUYA8_709));
    // The fourth byte of a VUYA pixel is its alpha. The value is the same all over, so it doesn't
    // matter which row comes first in memory.
    EXPECT_EQ(clip.ReadFrame({})->Pixels()[3], 0x40);

    // A second coded frame behind the first is taken as compressed alpha, and the clip then offers
    // BGRA alone. Reusing the picture's own frame saves making another.
    EXPECT_THAT(Open(write(frame)).PixelFormats(), testing::ElementsAre(kBGRA8));
    const ScopedSetting defer("Tarquil.SendDNxHDCompressedAlphaToQuickTime", true);
    // With the setting on, the same movie has no video for the importer at all.
    EXPECT_FALSE(Open(write(frame)).HasVideo());
}

TEST_F(IntraFrameFormats, TheTwoFieldsOfAJPEGSampleAreWovenInTheOrderDescribed)
{
    // Makes one coded field, 32x16, half the height of the frame described below.
    const auto field = [](const std::string& colour) {
        const std::string source = "-f lavfi -i color=" + colour + ":s=32x16 -frames 1 -c:v mjpeg";
        return SampleBytes(GeneratedClip("JPEGField" + colour + ".mov", source), 0);
    };
    // White is stored first in the sample, so the colour of the top line tells which field was
    // taken as the upper one.
    const Bytes sample = Concat({field("white"), field("black")});
    for (const auto& [detail, upper] : {std::pair<uint8_t, int>{1, 255}, {6, 0}}) {
        const VideoEntry entry{.codec = "jpeg"_fourcc,
                               .width = 32,
                               .height = 32,
                               .extensions = {MakeBox("fiel"_fourcc, {{2, detail}})}};
        const Client::Clip clip = Open(WriteMovie(mScratch / (std::to_string(detail) + ".mov"),
                                                  {.tracks = {MakeVideoTrack(entry, {sample, sample})}}));
        for (const int32_t frame : {0, 1}) {
            const Bytes picture = AsBGRA(clip.ReadFrame({frame}));
            EXPECT_NEAR(picture[0], upper, 2);
            EXPECT_NEAR(picture[picture.size() / entry.height], 255 - upper, 2);
        }
    }
}

TEST_F(IntraFrameFormats, TracksThatCannotBeDecodedAreLeftToTheHost)
{
    // JPEG is decoded natively by default, so it belongs in this list only while the setting is
    // on.
    const ScopedSetting noJPEG("QT.DisableNativeJPEGDecode", true);
    for (const FourCC codec : {"mjp2"_fourcc, "AVdn"_fourcc, "CFHD"_fourcc, "jpeg"_fourcc}) {
        // The samples are 64 zero bytes, so codecs that decode in the cases above have no frame
        // header to go by here. The codec's number in the file name keeps the four movies apart.
        const auto movie = WriteMovie(mScratch / (std::to_string(static_cast<uint32_t>(codec)) + ".mov"),
                                      {.tracks = {MakeVideoTrack({.codec = codec}, {Zeros(64), Zeros(64)})}});
        EXPECT_EQ(Open(movie).InfoResult(), HostResult::CodecNotNative) << movie;
    }
}

} // namespace

namespace {

// A host asks for a clip's information again, as it does of one that grows, while its frames are decoded.
TEST_F(IntraFrameFormats, ProResKeepsComingWhileItsClipIsDescribedAgain)
{
    constexpr int32_t kFrameCount = 12;
    const auto movie =
        GeneratedClip("IntraAgain.mov", Encoding("64x32", "null", "-c:v prores_ks", kFrameCount));
    const Client::Clip clip = Open(movie);
    // Read before the second thread starts, so the reference can't be touched by what is tested.
    std::vector<Bytes> frames;
    for (int32_t index = 0; index < kFrameCount; ++index)
        frames.push_back(Client::TopDownBytes(*clip.ReadFrame({index})));

    const Client::AsyncClip async(clip);
    std::atomic<bool> isReading = true;
    // Asks for the file information over and over on the same importer object while the main
    // thread fetches frames. The thread is declared after the clip and the flag that it uses, so
    // its destructor joins it before either of them goes.
    std::jthread describer([&] {
        FileAccessRec file{.fileType = "MooV"_fourcc, .path = clip.Path().c_str()};
        while (isReading) {
            // A new record for each round, so no answer can be left over from the round before.
            imFileInfoRec8 info{.importer = clip.Object()};
            EXPECT_EQ(clip.GetModule().Call(Selector::GetFileInfo, &file, &info), HostResult::Ok);
            Host::TakeString(info.codecDescription);
        }
    });
    for (int32_t index = 0; index < kFrameCount; ++index) {
        EXPECT_EQ(async.Initiate({index}), HostResult::Ok);
        const Pln::PlenarPtr frame = async.Await({index});
        // A missing frame fails the check here instead of being dereferenced.
        EXPECT_TRUE(frame && Client::TopDownBytes(*frame) == frames[index]) << index;
    }
    // Has to come before the end of the scope, where the join would otherwise wait for ever.
    isReading = false;
}

} // namespace
