// What the importer reads of the host's description of a pixel format and of the image renderer's code for
// it. The host fixes only these bits; everything else about a format the importer learns from its own
// tables or asks the host for.
#pragma once

#include "FramePicture.h"

#include <Lumbra/Convert.h>
#include <Ostrel/PixelFormats.h>

namespace Importer::PixelDescription {

using zebmediatypes::ChannelBitDepth;
using zebmediatypes::PixelFormat;

// The upper 32 bits of a description.
constexpr uint32_t AttributesOf(PixelFormat format)
{
    return static_cast<uint32_t>(format.value >> 32);
}

inline constexpr uint32_t kYUVBit = 1U << 0;
inline constexpr int kDepthShift = 1;
inline constexpr uint32_t kDepthBits = 7;
inline constexpr uint32_t kVideoRangeBit = 1U << 7;
inline constexpr int kAlphaShift = 8;
inline constexpr uint32_t kAlphaBits = 7;
inline constexpr uint32_t kKindBits = 0x180000;
inline constexpr uint32_t kOrdinaryKind = 0x80000;
inline constexpr uint32_t kPlaneBits = 0x78000;

// The values of the alpha bits.
enum class AlphaLayout : uint32_t { None = 0, Straight = 1, Ignored = 3 };

// '@' and '_' start the codes of the compressed pass-through formats.
constexpr bool IsPassThrough(PixelFormat format)
{
    const char first = CharacterAt(Ost::KlsToSDKPixelFormat(format), 0);
    return first == '@' || first == '_';
}

constexpr bool IsYUV(PixelFormat format)
{
    return (AttributesOf(format) & kYUVBit) != 0;
}

constexpr ChannelBitDepth DepthOf(PixelFormat format)
{
    return static_cast<ChannelBitDepth>(AttributesOf(format) >> kDepthShift & kDepthBits);
}

// What the colour descriptions call the full-range flag.
constexpr bool IsFullRange(PixelFormat format)
{
    return (AttributesOf(format) & kVideoRangeBit) == 0;
}

constexpr AlphaLayout AlphaOf(PixelFormat format)
{
    return static_cast<AlphaLayout>(AttributesOf(format) >> kAlphaShift & kAlphaBits);
}

constexpr bool HasAlpha(PixelFormat format)
{
    return AlphaOf(format) != AlphaLayout::None && AlphaOf(format) != AlphaLayout::Ignored;
}

// A format of pixels in rows, as opposed to DV, pass-through and unknown formats.
constexpr bool IsOrdinary(PixelFormat format)
{
    return (AttributesOf(format) & kKindBits) == kOrdinaryKind;
}

// An ordinary format of one plane, whose rows can be copied as they are.
constexpr bool IsPacked(PixelFormat format)
{
    return IsOrdinary(format) && (AttributesOf(format) & kPlaneBits) == 0;
}

// 0 for a format without pixels.
constexpr uint32_t BitsPerChannel(PixelFormat format)
{
    constexpr uint32_t kBits[] = {8, 10, 16, 16, 24, 32};
    const auto depth = static_cast<uint32_t>(DepthOf(format));
    return IsOrdinary(format) && depth < std::size(kBits) ? kBits[depth] : 0;
}

// The renderer's codes, of which the importer knows these: the chroma in bits 4 and 5, the family in the top
// byte, and a few codes by number.
namespace Renderer {

inline constexpr LmbPixelFormat kBGRA8 = 4;
inline constexpr LmbPixelFormat kBGRX8 = 12;
inline constexpr LmbPixelFormat kARGB8 = 4100;
inline constexpr LmbPixelFormat kUYVY8 = 2065;
inline constexpr LmbPixelFormat kV210 = 2129;
// Two packed 4:2:2 formats whose chroma bits don't say so.
inline constexpr LmbPixelFormat kPacked422 = 0x271;
inline constexpr LmbPixelFormat kOtherPacked422 = 0xA71;

// The mode of most conversions, and of the development of raw pictures.
inline constexpr int kConvertMode = 4;
inline constexpr int kDevelopMode = 5;
// The last argument of a fill.
inline constexpr int kFillMode = 12;

inline constexpr LmbPixelFormat kChromaBits = 0x30;
inline constexpr LmbPixelFormat kChroma422 = 0x10;
inline constexpr LmbPixelFormat kChroma420 = 0x30;
inline constexpr int kFamilyShift = 24;

inline LmbPixelFormat CodeOf(HostPixelFormat format)
{
    return Lmb_ZEBPixelFormatToLmbPixelFormat(Ost::SDKToKlsPixelFormat(format));
}

constexpr bool IsPlanar420(LmbPixelFormat code)
{
    const LmbPixelFormat family = code >> kFamilyShift;
    return (code & 1) != 0 && (family == 0x09 || family == 0x0A) && (code & kChromaBits) == kChroma420;
}

constexpr bool IsPacked422(LmbPixelFormat code)
{
    return (code & kChromaBits) == kChroma422 || code == kPacked422 || code == kOtherPacked422;
}

// Bits 2 and 3 of a code are 1 for a format with straight alpha.
constexpr bool HasStraightAlpha(LmbPixelFormat code)
{
    constexpr LmbPixelFormat kAlphaBits = 0x0C;
    constexpr LmbPixelFormat kStraightAlpha = 0x04;
    return (code & kAlphaBits) == kStraightAlpha;
}

enum class Chroma { Unknown, k444, k422, k420 };

// As the file information reports it.
constexpr Chroma ChromaOf(LmbPixelFormat code)
{
    constexpr LmbPixelFormat kComponentBits = 0x3C;
    constexpr LmbPixelFormat kOrderBits = 0x0C;
    const LmbPixelFormat family = code >> kFamilyShift;
    if ((code & kComponentBits) == 0 || ((code & kChromaBits) == 0 && (code & kOrderBits) != 0))
        return Chroma::k444;
    if (IsPacked422(code)) return Chroma::k422;
    if ((code & 1) != 0 && family >= 0x09 && family <= 0x0E && (code & kChromaBits) == kChroma420)
        return Chroma::k420;
    return Chroma::Unknown;
}

// The picture's own format is converted into the destination's.
[[nodiscard]] inline bool Convert(const Importer::ConstPicture& source, const Importer::Picture& destination,
                                  int mode = kConvertMode)
{
    return source.width == destination.width && source.height == destination.height &&
           Lmb_Convert(source.pixels, source.rowBytes, CodeOf(source.format), destination.pixels,
                       destination.rowBytes, CodeOf(destination.format), destination.width,
                       destination.height, mode);
}

[[nodiscard]] inline bool Fill(const Importer::Picture& picture, uint32_t color)
{
    return Lmb_FillWithColor(picture.pixels, picture.rowBytes, picture.width, picture.height,
                             CodeOf(picture.format), color, kFillMode);
}

} // namespace Renderer

} // namespace Importer::PixelDescription
