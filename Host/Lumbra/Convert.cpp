/*
 * Implements the renderer's conversion entry points, which take either picture structures or raw
 * pointers with renderer format codes. The raw forms build pictures and call the others, so the
 * checks live in one place. A conversion copies rows when the formats are equal, decodes DV
 * through libavcodec, and otherwise goes through component descriptions. Filling with a colour is
 * a conversion too, from a source whose pixels share one place in memory.
 */
#include "PictureConversions.h"

#include "ComponentPicture.h"
#include "DecodedPicture.h"
#include "LibavDecoder.h"
#include "RowKernels.h"

#include <PixelFormatTable.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Lmb {
namespace {

// Needs equal formats and sizes. Both sides store their rows in the same direction, so bottom-up
// pictures need no flip.
void CopyRows(const ConstPicture& source, const Picture& destination)
{
    const auto format = HostPixels::Describe(source.format);
    const bool isV210 = format.layout == PixelLayout::V210;
    const auto from = format.Planes(source.rowBytes, source.height);
    const auto to = format.Planes(destination.rowBytes, source.height);
    // Three views of one layout: `from` and `to` have each picture's own row distance, while
    // `used` has the bytes that hold pixels. Copying by `used` keeps clear of the padding, which
    // may be shorter on one side.
    const auto used =
        format.Planes(isV210 ? V210Bytes(source.width) : format.RowBytes(source.width), source.height);
    for (size_t plane = 0; plane < used.size(); ++plane) {
        for (int y = 0; y < used[plane].rows; ++y) {
            uint8_t* row = destination.pixels + to[plane].offset + y * to[plane].rowBytes;
            std::memcpy(row, source.pixels + from[plane].offset + y * from[plane].rowBytes,
                        used[plane].rowBytes);
            if (isV210) ClearV210Padding(row, source.width, destination.rowBytes);
        }
    }
}

bool DecodeDV(const uint8_t* bytes, const HostPixels::Format& format, const Picture& destination)
{
    auto decoder = Libav::Decoder::Open(AV_CODEC_ID_DVVIDEO);
    if (!decoder || !bytes) return false;
    // The format gives the frame's size in bytes, and the source has to hold that many. libavcodec
    // reads a little past its input, so the decoder is told that these bytes have no padding after
    // them.
    const AVFrame* frame = decoder->DecodeOne({bytes, format.dvFrameBytes}, Libav::Padding::Absent);
    if (!frame) return false;
    DecodedPicture picture(*frame, destination.format);
    // The constructor would take the matrix of a YUV destination. The DV format knows its own, and
    // setting it makes the conversion change matrices where the two differ. The picture is a view
    // of the decoder's frame, so the decoder has to live until the conversion is done.
    picture.matrix = format.matrix;
    return DecodedPictureConverter().Convert(picture, destination);
}

// R, G, B and perhaps A, a byte each, in the size of the destination.
ComponentPicture BytePixels(const uint8_t* pixels, ptrdiff_t rowBytes, int step, int count,
                            const Picture& destination)
{
    // The coding keeps its defaults: eight bits, RGB, full range. The layout stays Unknown, which
    // leads to the conversion through floats unless the caller sets another.
    ComponentPicture picture{
        .width = destination.width, .height = destination.height, .hasAlpha = count > kAlpha};
    for (int index = 0; index < count; ++index)
        picture.components[index] = {const_cast<uint8_t*>(pixels) + index, rowBytes, step};
    return picture;
}

} // namespace
} // namespace Lmb

bool Lmb_Convert(const Lmb::ConstPicture& source, const Lmb::Picture& destination)
{
    if (source.width != destination.width || source.height != destination.height ||
        !Lmb::IsSound(destination))
        return false;
    const auto format = HostPixels::Describe(source.format);
    // DV has to branch off before the source is checked, since IsSound refuses compressed formats.
    // The destination has been checked by then for both ways.
    if (format.layout == HostPixels::PixelLayout::DV)
        return Lmb::DecodeDV(source.pixels, format, destination);
    if (!Lmb::IsSound(source)) return false;

    if (source.format == destination.format)
        Lmb::CopyRows(source, destination);
    else
        Lmb::ConvertComponents(Lmb::ToComponents(source), Lmb::ToComponents(destination));
    return true;
}

bool Lmb_ConvertRGB_444_8uToBGRA_4444_8u(const uint8_t* source, ptrdiff_t sourceRowBytes,
                                         const Lmb::Picture& destination)
{
    constexpr int kPixelBytes = 3;
    // The absolute value admits sources whose rows run upwards. Multiplying as ptrdiff_t keeps a
    // huge width from overflowing an int; 1920 pixels need 5760 bytes.
    if (!source || destination.format != Pixels::kBGRA8 || !Lmb::IsSound(destination) ||
        std::abs(sourceRowBytes) < ptrdiff_t{kPixelBytes} * destination.width)
        return false;
    Lmb::ComponentPicture rgb =
        Lmb::BytePixels(source, sourceRowBytes, kPixelBytes, kPixelBytes, destination);
    // Quads also stands for three bytes a pixel, and opens the way to the byte shuffle. The source
    // has no alpha, so the destination's becomes opaque.
    rgb.layout = Lmb::PixelLayout::Quads;
    // The flip turns the rows round against the order that ToComponents takes from the format. For
    // a bottom-up format the two cancel out, and the first source row lands first in memory.
    Lmb::ConvertComponents(rgb, Lmb::ToComponents(destination.Flipped()));
    return true;
}

bool Lmb_FillWithColor(const Lmb::Picture& destination, uint32_t color)
{
    if (!Lmb::IsSound(destination)) return false;
    const auto byte = [color](int index) { return static_cast<uint8_t>(color >> (index * CHAR_BIT)); };
    // The colour has alpha in its highest byte and blue in its lowest: 0xFF102030 becomes 0x10,
    // 0x20, 0x30, 0xFF.
    const uint8_t rgba[] = {byte(2), byte(1), byte(0), byte(3)};
    // With a step and row bytes of 0, every pixel of the source reads these same four bytes. The
    // layout must stay Unknown, so that the route through floats, which follows the step, is
    // taken.
    Lmb::ConvertComponents(Lmb::BytePixels(rgba, 0, 0, std::size(rgba), destination),
                           Lmb::ToComponents(destination));
    return true;
}

size_t Lmb_CopyMemory(std::span<const uint8_t> source, std::span<uint8_t> destination)
{
    // The shorter span sets the limit: 10 bytes into room for 4 copies 4 and returns 4.
    const size_t count = std::min(source.size(), destination.size());
    std::copy_n(source.begin(), count, destination.begin());
    return count;
}

LmbPixelFormat Lmb_ZEBPixelFormatToLmbPixelFormat(zebmediatypes::PixelFormat format)
{
    return HostPixels::RendererCodeOf(HostPixels::Describe(format));
}

// One width and height serve both pictures, so the size comparison can't fail here. Null pointers
// are refused by the checks further on, and the mode has no effect.
bool Lmb_Convert(const void* source, ptrdiff_t sourceRowBytes, LmbPixelFormat sourceFormat, void* destination,
                 ptrdiff_t destinationRowBytes, LmbPixelFormat destinationFormat, int width, int height,
                 int /*mode*/)
{
    return Lmb_Convert(Lmb::ConstPicture{static_cast<const uint8_t*>(source), sourceRowBytes, width, height,
                                         HostPixels::DescribeRendererFormat(sourceFormat).code},
                       Lmb::Picture{static_cast<uint8_t*>(destination), destinationRowBytes, width, height,
                                    HostPixels::DescribeRendererFormat(destinationFormat).code});
}

bool Lmb_ConvertRGB_444_8uToBGRA_4444_8u(const void* source, ptrdiff_t sourceRowBytes, void* destination,
                                         ptrdiff_t destinationRowBytes, int width, int height)
{
    return Lmb_ConvertRGB_444_8uToBGRA_4444_8u(
        static_cast<const uint8_t*>(source), sourceRowBytes,
        Lmb::Picture{static_cast<uint8_t*>(destination), destinationRowBytes, width, height, Pixels::kBGRA8});
}

bool Lmb_FillWithColor(void* pixels, ptrdiff_t rowBytes, int width, int height, LmbPixelFormat format,
                       uint32_t color, int /*mode*/)
{
    return Lmb_FillWithColor(Lmb::Picture{static_cast<uint8_t*>(pixels), rowBytes, width, height,
                                          HostPixels::DescribeRendererFormat(format).code},
                             color);
}

bool Lmb_GetPlanarBuffers(uint8_t* pixels, LmbPixelFormat format, int width, int height,
                          uint8_t* (&planes)[kLmbMaxPlanes], ptrdiff_t (&rowBytes)[kLmbMaxPlanes])
{
    const auto description = HostPixels::DescribeRendererFormat(format);
    if (!pixels || !description.IsUncompressed()) return false;
    // The rows are taken to be as short as the format allows, so this suits memory laid out
    // without extra padding. When the function returns false, neither array has been touched.
    const auto layout = description.Planes(description.RowBytes(width), height);
    for (size_t plane = 0; plane < layout.size(); ++plane) {
        // Formats with fewer planes get null and 0 in the places left over.
        const bool isThere = layout[plane].rows > 0;
        planes[plane] = isThere ? pixels + layout[plane].offset : nullptr;
        rowBytes[plane] = isThere ? layout[plane].rowBytes : 0;
    }
    return true;
}
