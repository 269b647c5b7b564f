/*
 * Checks picture conversion in two ways: against ffmpeg's output for the same generated clip, and
 * against itself by converting there and back. Comparisons with ffmpeg, and round trips through
 * lossy formats, allow a mean difference per byte; repackings and fills must match exactly.
 * Further tests feed small hand-written buffers, DV frames and arguments that must be refused.
 * Pictures are mostly brought to kBGRA8 before they are compared, so a fault in that conversion
 * can show up under another format's name.
 */
#include "Ffmpeg.h"
#include "TestPicture.h"

#include <gtest/gtest.h>

#include <PixelFormatTable.h>
#include <algorithm>

using namespace Pixels;
using namespace Testing;

namespace {

// No multiple of any kernel's step.
constexpr int kWidth = 70;
constexpr int kHeight = 36;

// A smooth picture, on which chroma filters agree.
const std::string kGradient = "format=gbrp,geq=r=255*X/W:g=255*Y/H:b=200-100*X/W";

// The size in the clip's description repeats kWidth and kHeight, so the three must change
// together.
Bytes Gradient(const std::string& arguments)
{
    const auto clip =
        GeneratedClip("lumbra-gradient.png", "-f lavfi -i color=s=70x36," + kGradient + " -frames 1");
    return FfmpegOutput(clip, arguments + " -f rawvideo");
}

// Reads the code's bytes in memory order, for use in failure messages.
std::string NameOf(HostPixelFormat code)
{
    return {reinterpret_cast<const char*>(&code), sizeof code};
}

} // namespace

TEST(Convert, LayoutsMatricesAndRangesAreThoseOfFfmpeg)
{
    const std::string rec709 = "-vf scale=out_color_matrix=bt709";
    const struct {
        HostPixelFormat format;
        std::string arguments;
        double tolerance;
    } cases[] = {
        {kUYVY8_601, "-pix_fmt uyvy422", 1.2},
        {kYUYV8_709, rec709 + " -pix_fmt yuyv422", 1.2},
        {kV210_709, rec709 + " -c:v v210", 1.2},
        {kMPEG2Planar_709, rec709 + " -pix_fmt yuv420p", 1.2},
        {kMPEG4PlanarFull_601, "-pix_fmt yuvj420p", 1.2},
        {kNV12_601, "-pix_fmt nv12", 1.2},
        {kP010, rec709 + " -pix_fmt p010le", 1.2},
        {kRGB10, "-c:v r10k", 0.5},
    };
    const Bytes expected = Gradient("-pix_fmt bgra");
    for (const auto& [format, arguments, tolerance] : cases) {
        TestPicture picture(format, kWidth, kHeight, Gradient(arguments));
        // The r10k encoder writes its 32-bit words in the opposite byte order to kRGB10, so the
        // four bytes of each word are turned round first.
        for (size_t word = 0; format == kRGB10 && word < picture.bytes.size(); word += 4)
            std::reverse(&picture.bytes[word], &picture.bytes[word] + 4);
        EXPECT_LE(MeanDifference(picture.As(kBGRA8).TopDown(), expected), tolerance) << NameOf(format);
    }
    // The rows go in bottom first and must come out top first. Only the order of bytes and rows
    // differs here, so no tolerance is allowed.
    EXPECT_EQ(TestPicture(kARGB8, kWidth, kHeight, Gradient("-vf vflip -pix_fmt argb")).As(kBGRA8).TopDown(),
              expected);
}

TEST(Convert, EveryFormatCarriesAPictureOfAnySize)
{
    TestPicture whole(kBGRA8, kWidth, kHeight, Gradient("-pix_fmt bgra"));
    for (const auto [width, height] : {std::pair{kWidth, kHeight}, {1, 1}, {7, 6}, {49, 3}}) {
        TestPicture source(kBGRA8, width, height);
        // Crops without copying: the row step stays that of the whole picture, 70 * 4 = 280 bytes,
        // while only the first width pixels of the first height rows are read.
        ASSERT_TRUE(Lmb_Convert({whole.bytes.data(), kWidth * 4, width, height, kBGRA8}, source.View()));
        for (const auto& format : HostPixels::KnownFormats()) {
            if (!format.IsUncompressed()) continue;
            TestPicture converted = source.As(format.code), onZeros = converted;
            EXPECT_LE(MeanDifference(converted.As(kBGRA8).bytes, source.bytes), 3)
                << NameOf(format.code) << " at width " << width;
            // The copy has the right format and size but holds zeros. A byte that the conversion
            // skips stays 0 here and differs wherever the first buffer holds something else.
            std::ranges::fill(onZeros.bytes, 0);
            ASSERT_TRUE(Lmb_Convert(source.View(), onZeros.View()));
            EXPECT_EQ(onZeros.bytes, converted.bytes) << NameOf(format.code) << " leaves bytes unwritten";
        }
    }
}

TEST(Convert, NothingIsLostWhereOnlyThePackingDiffers)
{
    const std::pair<HostPixelFormat, HostPixelFormat> pairs[] = {{kUYVY8_709, kYUYV8_709},
                                                                 {kY210, kP210},
                                                                 {kV210_709, kUYVYFloat_709},
                                                                 {kBGRA8, kARGB16},
                                                                 {kRGB10, kBGRX16},
                                                                 {kMPEG2Planar_709, kNV12_709},
                                                                 {kVUYA8_601, kVUYAFloat_601},
                                                                 {kNV12Fields_709, kMPEG2PlanarFields_709},
                                                                 {kUYVY8_601, kUYVYFloat_601}};
    TestPicture noise(kBGRA8, kWidth, kHeight);
    // Unsigned arithmetic wraps, so each run gets the same bytes. The top eight bits are taken:
    // the first two states, 69070 and 475628535, give 0 and 28.
    std::ranges::generate(noise.bytes, [state = 1U]() mutable { return (state = state * 69069 + 1) >> 24; });
    for (const auto& [format, other] : pairs) {
        // Going from the noise to the first format may lose detail. That happens before the
        // comparison, so only the trip through the other format and back has to be exact.
        TestPicture picture = noise.As(format);
        EXPECT_EQ(picture.As(other).As(format).bytes, picture.bytes) << NameOf(format);
    }
}

TEST(Convert, FillsAreKnownValues)
{
    const auto filled = [](HostPixelFormat format, uint32_t color) {
        TestPicture picture(format, 1, 1);
        EXPECT_TRUE(Lmb_FillWithColor(picture.View(), color));
        return picture.bytes;
    };
    // The color reads as alpha, red, green, blue from its high byte down. A format without alpha
    // gets 0xFF there, whatever the color's own alpha is.
    EXPECT_EQ(filled(kBGRX8, 0x00000720), (Bytes{0x20, 0x07, 0x00, 0xFF}));
    EXPECT_EQ(filled(kVUYA8_601, 0x80FF0000), (Bytes{240, 90, 81, 0x80}));
    EXPECT_EQ(filled(kVUYX8_709, 0x80FF0000), (Bytes{240, 102, 63, 0xFF}));
    // Widening repeats the byte, which is a multiplication by 257: 0x80 becomes 0x8080, and 0xFF
    // becomes the full 0xFFFF.
    EXPECT_EQ(filled(kARGB16, 0x01FF0080), (Bytes{1, 1, 0xFF, 0xFF, 0, 0, 0x80, 0x80}));
}

TEST(Convert, PackedRGBKeepsTheOrderOfItsRows)
{
    // Two rows of one pixel, four bytes apart. The 99 is padding that must not reach the picture,
    // and the last row has none, so reading a full step there would run past the end.
    const Bytes rows{1, 2, 3, 99, 4, 5, 6};
    TestPicture picture(kBGRA8, 1, 2);
    ASSERT_TRUE(Lmb_ConvertRGB_444_8uToBGRA_4444_8u(rows.data(), 4, picture.View()));
    EXPECT_EQ(picture.bytes, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    // A step of 2 bytes cannot hold one pixel of 3.
    EXPECT_FALSE(Lmb_ConvertRGB_444_8uToBGRA_4444_8u(rows.data(), 2, picture.View()));
}

TEST(Convert, DecodesDV)
{
    const struct {
        HostPixelFormat format;
        int width, height;
        std::string arguments, matrix;
    } cases[] = {{kDV25NTSC, 720, 480, "-r 30000/1001 -pix_fmt yuv411p", "bt601"},
                 {kDV25PAL, 720, 576, "-r 25 -pix_fmt yuv420p", "bt601"},
                 {kDV100_720p50, 960, 720, "-r 50 -pix_fmt yuv422p", "bt709"}};
    for (const auto& [format, width, height, arguments, matrix] : cases) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto clip =
            GeneratedClip("lumbra-" + size + ".mov",
                          "-f lavfi -i testsrc2=s=" + size + " -frames 1 -c:v dvvideo " + arguments);
        // Copying the stream yields the compressed DV frame itself, so our decoder and ffmpeg's
        // start from the same bytes.
        TestPicture picture(format, width, height, FfmpegOutput(clip, "-c copy -f rawvideo"));
        const Bytes expected =
            FfmpegOutput(clip, "-vf scale=in_color_matrix=" + matrix +
                                   ":flags=bilinear+accurate_rnd+full_chroma_int -pix_fmt bgra -f rawvideo");
        EXPECT_LE(MeanDifference(picture.As(kBGRA8).TopDown(), expected), 2) << size;
    }
}

TEST(Convert, RefusesWhatDoesNotFit)
{
    TestPicture source(kUYVY8_601, 4, 4), destination(kBGRA8, 4, 4), taller(kBGRA8, 4, 5);
    const Bytes before = destination.bytes;
    EXPECT_FALSE(Lmb_Convert(source.View(), taller.View()));
    // Four pixels of two bytes each need 8 bytes a row, so 7 is one too few. The next call has
    // enough room and fails on its format code alone.
    EXPECT_FALSE(Lmb_Convert({source.bytes.data(), 7, 4, 4, kUYVY8_601}, destination.View()));
    EXPECT_FALSE(Lmb_Convert({source.bytes.data(), 8, 4, 4, "@pch"_pixels}, destination.View()));
    // A refusal has to come before the first write.
    EXPECT_EQ(destination.bytes, before);
}
