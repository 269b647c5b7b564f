/*
 * Checks the row and buffer sizes computed from pixel format descriptions, and how codes without a
 * known layout are treated.
 */
#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <gtest/gtest.h>

using namespace Pixels;

TEST(PixelFormat, SizesFollowTheLayout)
{
    // Widths round up to whole groups: 5 pixels of UYVY take 6 * 2 = 12 bytes, and V210 packs 48
    // pixels into 128 bytes, so 160 need 4 * 128 = 512. Planar 4:2:0 rounds chroma up both ways.
    // Formats without plain rows and negative widths give 0 row bytes. The last size exceeds 32
    // bits.
    const struct {
        HostPixelFormat code;
        int width, height;
        ptrdiff_t rowBytes;
        size_t bufferSize;
    } cases[] = {
        {kBGRA8, 5, 3, 20, 60},
        {kVUYAFloat_709, 5, 3, 80, 240},
        {kUYVY8_601, 5, 3, 12, 36},
        {kV210_709, 160, 2, 512, 1024},
        {kV210_709, 1920, 1, 5120, 5120},
        {kMPEG2Planar_709, 5, 3, 5, 15 + 2 * 6},
        {kP010, 5, 3, 12, 36 + 24},
        {kP210, 4, 3, 8, 48},
        {kDV25PAL, 720, 576, 0, 144000},
        {"@pch"_pixels, 16, 16, 0, 0},
        {kBGRA8, -4, 3, 0, 0},
        {kBGRAFloat, 65535, 65535, 1048560, 68717379600},
    };
    for (const auto& [code, width, height, rowBytes, bufferSize] : cases) {
        const auto format = HostPixels::Describe(code);
        EXPECT_EQ(format.RowBytes(width), rowBytes) << format.components;
        EXPECT_EQ(format.BufferSize(width, height), bufferSize) << format.components;
    }
}

TEST(PixelFormat, CodesWithoutADescriptionAreKept)
{
    // Only the first character is replaced, by '@'.
    EXPECT_EQ(PassThroughOf("rle "_fourcc), "@le "_pixels);
    EXPECT_TRUE(HostPixels::Describe("_abc"_pixels).IsPassThrough());
    const auto unknown = HostPixels::Describe("what"_pixels);
    EXPECT_FALSE(unknown.IsPassThrough() || unknown.IsUncompressed());
    EXPECT_EQ(unknown.code, "what"_pixels);
}
