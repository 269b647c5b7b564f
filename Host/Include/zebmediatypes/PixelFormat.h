// The host's pixel formats: their names, and the description word that the host gives for each.
#pragma once

#include <zebmediatypes/FourCC.h>

#include <cstdint>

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

// v210 packs six pixels of 4:2:2 into four 32-bit words.
inline constexpr int kV210GroupPixels = 6;
inline constexpr int kV210GroupBytes = 16;

// The depth code of a description: bits 1 to 3 of its upper word.
enum class ChannelBitDepth : uint8_t {
    Int8 = 0,
    Int10 = 1,
    Int16 = 2,
    Int16Alternate = 3,
    Int24 = 4,
    Float32 = 5
};

// The host's description of a pixel format, as Ost::SDKToKlsPixelFormat makes it. The lower 32 bits are
// the host code; the upper 32 are attributes of the format.
struct PixelFormat {
    uint64_t value = 0;

    bool operator==(const PixelFormat&) const = default;
};

} // namespace zebmediatypes
