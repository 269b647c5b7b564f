// What the host's libraries know of each pixel format. The description word that the importer sees, and the
// image renderer's code of each format, are made from this one table.
#pragma once

#include <zebmediatypes/PixelFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace HostPixels {

using zebmediatypes::ChannelBitDepth;

// Samples of more than a byte are little-endian.
enum class PixelLayout : uint8_t {
    Unknown,
    PassThrough, // compressed data of any length: every code that starts with '@' or '_'
    DV,
    Quads,      // four samples a pixel
    Pairs,      // four samples for two pixels
    V210,       // six pixels in four words, rows a multiple of 128 bytes
    RGB10,      // one word a pixel: R << 22 | G << 12 | B << 2
    Planar,     // the planes Y, U and V, one after the other
    SemiPlanar, // the plane Y, then one of U, V pairs
};

// Int10 samples that have 16 bits to themselves stand in the upper ten. Int16 runs to 65535. Float32 runs
// from 0 (black, transparent) to 1, chroma from -0.5 to 0.5, and isn't clipped.
enum class YUVMatrix : uint8_t { RGB, Rec601, Rec709, Rec2020 };
enum class ColorRange : uint8_t { Full, Video };
enum class ChromaSubsampling : uint8_t { None, k444, k422, k420, k411 };
enum class AlphaLayout : uint8_t { None = 0, Straight = 1, Ignored = 3 };

// The image renderer's code of a format that it can't handle.
inline constexpr uint32_t kNoRendererFormat = 0xFFFFFFFF;

struct PlaneLayout {
    size_t offset = 0; // from the start of the frame's buffer
    ptrdiff_t rowBytes = 0;
    int rows = 0;
};

struct Format {
    static constexpr int kMaxPlanes = 3;

    HostPixelFormat code = Pixels::kInvalid;
    PixelLayout layout = PixelLayout::Unknown;
    std::string_view components{}; // in memory order, such as "BGRX" or "UYVY"
    ChannelBitDepth depth = ChannelBitDepth::Int8;
    YUVMatrix matrix = YUVMatrix::RGB;
    ChromaSubsampling subsampling = ChromaSubsampling::None;
    ColorRange range = ColorRange::Full;
    bool fieldChroma = false;
    bool linearLight = false;
    uint32_t dvFrameBytes = 0;
    uint32_t renderer = kNoRendererFormat;

    bool operator==(const Format& other) const { return code == other.code; }

    bool IsPassThrough() const { return layout == PixelLayout::PassThrough; }
    // An ordinary format: pixels, in rows. Not so DV, pass-through and unknown formats.
    bool IsUncompressed() const { return layout >= PixelLayout::Quads; }
    bool IsPlanar() const { return layout >= PixelLayout::Planar; }
    // An ordinary format of one plane, which can be copied or repacked row by row.
    bool IsPacked() const { return IsUncompressed() && !IsPlanar(); }
    bool IsYUV() const { return matrix != YUVMatrix::RGB; }
    bool IsFullRange() const { return range == ColorRange::Full; }
    // Whether the row at the lowest address is the bottom of the picture.
    bool IsBottomUp() const { return layout == PixelLayout::Quads; }
    AlphaLayout Alpha() const;
    bool HasAlpha() const { return Alpha() == AlphaLayout::Straight; }

    // The bytes that hold one sample; for V210 and RGB10, the word that three samples share.
    int SampleBytes() const;
    // The bytes of a row of the first plane, with no padding but V210's own; 0 for a format without rows.
    ptrdiff_t RowBytes(int width) const;
    // The bytes of a whole frame with such rows; 0 for pass-through and unknown formats.
    size_t BufferSize(int width, int height) const;
    // Where the planes lie when the first has these row bytes. Planes that the format lacks have no rows.
    std::array<PlaneLayout, kMaxPlanes> Planes(ptrdiff_t rowBytes, int height) const;
};

// Any code has a description, which keeps the code; its layout is Unknown when the host has no such format.
Format Describe(HostPixelFormat code);
inline Format Describe(zebmediatypes::PixelFormat format)
{
    return Describe(HostPixelFormat{static_cast<uint32_t>(format.value)});
}
// The renderer's code of the format, as Lmb_ZEBPixelFormatToLmbPixelFormat answers it.
uint32_t RendererCodeOf(const Format& format);
// The format whose renderer code this is; Unknown for any other code.
Format DescribeRendererFormat(uint32_t renderer);

// Every format that has a description of its own, that is all but the pass-through formats.
std::span<const Format> KnownFormats();

// The word that the host hands out for the format.
zebmediatypes::PixelFormat DescriptionWordOf(const Format& format);

} // namespace HostPixels
