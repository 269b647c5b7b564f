// The host's pixel formats: their names, and what is known about each.
#pragma once

#include <zebmediatypes/FourCC.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Components are named in memory order; X is a fourth component that is ignored.
namespace Pixels {

inline constexpr HostPixelFormat kInvalid = "badf"_pixels;

inline constexpr HostPixelFormat kBGRA8 = "bgra"_pixels;
inline constexpr HostPixelFormat kBGRX8 = "bgrx"_pixels;
inline constexpr HostPixelFormat kARGB8 = "argb"_pixels;
inline constexpr HostPixelFormat kXRGB8 = "xrgb"_pixels;
inline constexpr HostPixelFormat kBGRA16 = "Bgra"_pixels;
inline constexpr HostPixelFormat kBGRX16 = "Bgrx"_pixels;
inline constexpr HostPixelFormat kARGB16 = "Argb"_pixels;
inline constexpr HostPixelFormat kXRGB16 = "Xrgb"_pixels;
inline constexpr HostPixelFormat kBGRAFloat = "BGra"_pixels;
inline constexpr HostPixelFormat kBGRXFloat = "BGrx"_pixels;
inline constexpr HostPixelFormat kBGRXFloatLinear = "BGxL"_pixels;
inline constexpr HostPixelFormat kRGB10 = "RGB1"_pixels;

inline constexpr HostPixelFormat kVUYA8_601 = "vuya"_pixels;
inline constexpr HostPixelFormat kVUYX8_601 = "vuyx"_pixels;
inline constexpr HostPixelFormat kVUYA8_709 = "VUYA"_pixels;
inline constexpr HostPixelFormat kVUYX8_709 = "vux7"_pixels;
inline constexpr HostPixelFormat kVUYAFloat_601 = "VUya"_pixels;
inline constexpr HostPixelFormat kVUYXFloat_601 = "VUyx"_pixels;
inline constexpr HostPixelFormat kVUYAFloat_709 = "vUYa"_pixels;
inline constexpr HostPixelFormat kVUYXFloat_709 = "VUx7"_pixels;

// 4:2:2
inline constexpr HostPixelFormat kUYVY8_601 = "uyvy"_pixels;
inline constexpr HostPixelFormat kUYVY8_709 = "uyv7"_pixels;
inline constexpr HostPixelFormat kUYVYFloat_601 = "UYvy"_pixels;
inline constexpr HostPixelFormat kUYVYFloat_709 = "UYv7"_pixels;
inline constexpr HostPixelFormat kYUYV8_601 = "yuy2"_pixels;
inline constexpr HostPixelFormat kYUYV8_709 = "yuy3"_pixels;
inline constexpr HostPixelFormat kV210_601 = "v210"_pixels;
inline constexpr HostPixelFormat kV210_709 = "v211"_pixels;
inline constexpr HostPixelFormat kY210 = "y210"_pixels;
inline constexpr HostPixelFormat kP210 = "p210"_pixels;
inline constexpr HostPixelFormat kP210Surface = "sv22"_pixels;

// 4:2:0. "Fields" means that the chroma rows of the two fields alternate.
inline constexpr HostPixelFormat kMPEG2Planar_709 = "yv17"_pixels;
inline constexpr HostPixelFormat kMPEG2PlanarFields_709 = "yvi7"_pixels;
inline constexpr HostPixelFormat kMPEG4Planar_601 = "Yv12"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFields_601 = "Yvi2"_pixels;
inline constexpr HostPixelFormat kMPEG4Planar_709 = "Yv17"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFields_709 = "Yvi7"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFull_601 = "Yv1f"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFieldsFull_601 = "Yvif"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFull_709 = "Yv1F"_pixels;
inline constexpr HostPixelFormat kMPEG4PlanarFieldsFull_709 = "YviF"_pixels;
inline constexpr HostPixelFormat kNV12_601 = "nv13"_pixels;
inline constexpr HostPixelFormat kNV12Fields_601 = "nvi3"_pixels;
inline constexpr HostPixelFormat kNV12_709 = "nv12"_pixels;
inline constexpr HostPixelFormat kNV12Fields_709 = "nvi2"_pixels;
inline constexpr HostPixelFormat kNV12Full_601 = "nv11"_pixels;
inline constexpr HostPixelFormat kNV12FieldsFull_601 = "nvi1"_pixels;
inline constexpr HostPixelFormat kNV12Full_709 = "nv10"_pixels;
inline constexpr HostPixelFormat kNV12FieldsFull_709 = "nvi0"_pixels;
inline constexpr HostPixelFormat kP010 = "p010"_pixels;

// One whole DV frame, as it was recorded.
inline constexpr HostPixelFormat kDV25NTSC = "dvn2"_pixels;
inline constexpr HostPixelFormat kDV25PAL = "dvp2"_pixels;
inline constexpr HostPixelFormat kDV50NTSC = "dvn5"_pixels;
inline constexpr HostPixelFormat kDV50PAL = "dvp5"_pixels;
inline constexpr HostPixelFormat kDV100_1080i60 = "dvn1"_pixels;
inline constexpr HostPixelFormat kDV100_1080i50 = "dvp1"_pixels;
inline constexpr HostPixelFormat kDV100_720p60 = "dvn7"_pixels;
inline constexpr HostPixelFormat kDV100_720p50 = "dvp7"_pixels;

// Pass-through formats that aren't named after a track's codec.
inline constexpr HostPixelFormat kAVCIntraPassThrough = "@AVC"_pixels;
inline constexpr HostPixelFormat kMPEG2StreamInfo = "@MIX"_pixels;
inline constexpr HostPixelFormat kMPEG2PassThrough420 = "@M40"_pixels;
inline constexpr HostPixelFormat kMPEG2PassThrough422 = "@M42"_pixels;
inline constexpr HostPixelFormat kProResRawGPU = "@PRB"_pixels;
inline constexpr HostPixelFormat kProResRawGPUAlternate = "@PRb"_pixels;

// The custom format that asks for a track's samples as they are: '@pch' for 'apch'.
constexpr HostPixelFormat PassThroughOf(FourCC codec)
{
    return zebmediatypes::MakePixelFormat('@', CharacterAt(codec, 1), CharacterAt(codec, 2),
                                          CharacterAt(codec, 3));
}

} // namespace Pixels

namespace zebmediatypes {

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
enum class ChannelBitDepth : uint8_t { Int8 = 0, Int10 = 1, Int16 = 2, Float32 = 5 };

enum class YUVMatrix : uint8_t { RGB, Rec601, Rec709, Rec2020 };
enum class ColorRange : uint8_t { Full, Video };
enum class ChromaSubsampling : uint8_t { None, k444, k422, k420, k411 };
enum class AlphaLayout : uint8_t { None = 0, Straight = 1, Ignored = 3 };

struct PlaneLayout {
    size_t offset = 0; // from the start of the frame's buffer
    ptrdiff_t rowBytes = 0;
    int rows = 0;
};

// The description of a host pixel format; Ost::SDKToKlsPixelFormat answers it for a code.
struct PixelFormat {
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

    bool operator==(const PixelFormat& other) const { return code == other.code; }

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

// Every format that has a description of its own, that is all but the pass-through formats.
std::span<const PixelFormat> KnownPixelFormats();

} // namespace zebmediatypes
