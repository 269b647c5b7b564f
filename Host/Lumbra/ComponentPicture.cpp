/*
 * Turns host pictures into component descriptions and converts between two such descriptions. A
 * picture passes IsSound, then ToComponents works out where each component's samples lie, and
 * ConvertComponents picks a route from layout, coding and subsampling. Routes that move values
 * unchanged need equal coding and subsampling on both sides; what they don't cover goes through
 * floats. V210 is packed row by row, so callers can also share its rows out among threads.
 */
#include "ComponentPicture.h"

#include "RowKernels.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Lmb {
namespace {

using HostPixels::ChromaSubsampling;
using HostPixels::Format;
using zebmediatypes::ChannelBitDepth;

constexpr int kWordBits = 32;
constexpr int kShortBits = 16;

// The order of the tests matters: RGB10 isn't eight bits deep either, and would pass for Short if
// it weren't caught first. Eight-bit Quads count as Words, whose components ComponentOf then tells
// apart by bit position instead of by address.
SampleType SampleTypeOf(const Format& format)
{
    if (format.depth == ChannelBitDepth::Float32) return SampleType::Float;
    if (format.layout == PixelLayout::RGB10) return SampleType::Word;
    if (format.depth != ChannelBitDepth::Int8) return SampleType::Short;
    return format.layout == PixelLayout::Quads ? SampleType::Word : SampleType::Byte;
}

// Where the component stands in the format's memory order.
int PositionOf(const Format& format, int index)
{
    // A format with an unused fourth component has an X in place of the A, so asking for alpha
    // finds that place and a conversion can fill it.
    const char* names = format.IsYUV() ? "YUVA" : "RGBA";
    const size_t position = format.components.find(names[index]);
    return static_cast<int>(position != std::string_view::npos ? position : format.components.find('X'));
}

Component ComponentOf(const Picture& topDown, const Format& format, int index)
{
    const int bytes = format.SampleBytes();
    const int bits = static_cast<int>(Ost::ChannelBitDepthToEncodingBitDepth(format.depth));
    // Ten-bit samples stand at the top of their 16 bits, so the value starts at bit 16 - 10 = 6.
    // Components in a Word don't use this; their bit position takes its place.
    const int shift = format.depth == ChannelBitDepth::Int10 ? kShortBits - bits : 0;
    const int position = PositionOf(format, index);
    const auto planes = format.Planes(topDown.rowBytes, topDown.height);
    const auto inPlane = [&](int plane, int sample, int step) {
        return Component{topDown.pixels + planes[plane].offset + sample * bytes, planes[plane].rowBytes,
                         step * bytes, shift};
    };
    const auto inWord = [&](int bit) {
        return Component{topDown.pixels, topDown.rowBytes, sizeof(uint32_t), bit};
    };

    switch (format.layout) {
    case PixelLayout::Quads: return bytes == 1 ? inWord(position * bits) : inPlane(0, position, 4);
    // In UYVY order, the first Y is sample 1 and recurs every 2 samples, while U at 0 and V at 2
    // recur every 4.
    case PixelLayout::Pairs: return inPlane(0, position, index == kLuma ? 2 : 4);
    // Counted from the top of the word: with ten bits each, the components start at bits 22, 12
    // and 2, and the lowest two bits are left over.
    case PixelLayout::RGB10: return inWord(kWordBits - (position + 1) * bits);
    // The position in memory order is the plane's number, so formats that store V before U need no
    // case of their own.
    case PixelLayout::Planar: return inPlane(position, 0, 1);
    // Luma has plane 0 to itself, so the chroma positions 1 and 2 become samples 0 and 1 of each
    // pair in plane 1.
    case PixelLayout::SemiPlanar: return index == kLuma ? inPlane(0, 0, 1) : inPlane(1, position - 1, 2);
    default: return {topDown.pixels, topDown.rowBytes};
    }
}

bool HasSameSampling(const ComponentPicture& source, const ComponentPicture& destination)
{
    // The coding covers bit depth, matrix, range and linear light. If any of them differs, the
    // same number means another colour, and copying it would be wrong.
    return source.coding == destination.coding && source.chromaShiftX == destination.chromaShiftX &&
           source.chromaShiftY == destination.chromaShiftY;
}

template <class Sample>
PlanarRow<const Sample> PlanarRowOf(const ComponentPicture& picture, int y)
{
    // The same y serves luma and chroma, so this suits pictures with chroma in every row. The
    // packing routes get there by matching the source's subsampling to that of a 4:2:2
    // destination.
    const auto row = [&](int index) {
        return reinterpret_cast<const Sample*>(picture.components[index].Row(y));
    };
    return {row(kLuma), row(kBlueChroma), row(kRedChroma)};
}

void PackV210(const ComponentPicture& source, const ComponentPicture& destination, int first, int end)
{
    const auto pack = BestRowKernels().packV210;
    for (int y = first; y < end; ++y) {
        uint8_t* row = destination.components[kLuma].Row(y);
        pack(PlanarRowOf<uint16_t>(source, y), row, source.width);
        ClearV210Padding(row, source.width, destination.components[kLuma].rowBytes);
    }
}

void PackPairs(const ComponentPicture& source, const ComponentPicture& destination, Stores stores)
{
    const Component& luma = destination.components[kLuma];
    const Component& chroma = destination.components[kBlueChroma];
    // Whichever component lies lower in memory starts the row, and that tells YUYV from UYVY. The
    // kernel needs the row's first byte, hence the same choice for Row() below.
    const bool lumaFirst = luma.top < chroma.top;
    const RowKernels& kernels = BestRowKernels();
    const bool streams = stores == Stores::Streamed;
    const auto pack = lumaFirst ? (streams ? kernels.streamYUYV : kernels.packYUYV)
                                : (streams ? kernels.streamUYVY : kernels.packUYVY);
    for (int y = 0; y < source.height; ++y)
        pack(PlanarRowOf<uint8_t>(source, y), (lumaFirst ? luma : chroma).Row(y), source.width);
    // Streamed stores may reach memory out of order, so they are completed once, after the last
    // row and before the caller can hand the picture on.
    if (streams) FinishStreamedRows();
}

void CopyPlanes(const ComponentPicture& source, const ComponentPicture& destination)
{
    for (const int index : {kLuma, kBlueChroma, kRedChroma}) {
        // At one byte a sample, the width is also the byte count. Chroma rounds up: a 4:2:0
        // picture 5 pixels wide has (5 + 1) >> 1 = 3 chroma samples in a row.
        const int width = index == kLuma ? source.width : source.ChromaWidth();
        const int height = index == kLuma ? source.height : source.ChromaHeight();
        for (int y = 0; y < height; ++y)
            std::memcpy(destination.components[index].Row(y), source.components[index].Row(y), width);
    }
}

// For pictures of one byte a sample, whose pixels lie side by side.
void ShuffleBytes(const ComponentPicture& source, const ComponentPicture& destination)
{
    // Host pictures give their components one address and different shifts, decoded ones different
    // addresses and no shift. Adding the shift in bytes makes the two alike.
    const auto byteOf = [](const Component& component) { return component.top + component.shift / CHAR_BIT; };
    // A missing alpha has a null address, which would win the search for the lowest one, so it is
    // left out.
    const int sourceCount = source.components[kAlpha].top ? kComponentCount : kAlpha;
    const uint8_t* first = source.components[0].top;
    for (int index = 1; index < sourceCount; ++index)
        first = std::min<const uint8_t*>(first, source.components[index].top);

    // Each entry says which byte of a source pixel goes to that byte of the destination. From R,
    // G, B bytes to B, G, R, A, entries 0, 1 and 2 become 2, 1 and 0. Unless both sides have
    // alpha, the fourth entry keeps its default, so an unused source byte isn't taken for alpha.
    ByteShuffle shuffle{source.components[0].step};
    for (int index = 0; index < (source.hasAlpha && destination.hasAlpha ? kComponentCount : kAlpha); ++index)
        shuffle.from[destination.components[index].shift / CHAR_BIT] =
            byteOf(source.components[index]) - first;

    const auto kernel = BestRowKernels().shuffle;
    for (int y = 0; y < source.height; ++y)
        kernel(first + y * source.components[0].rowBytes, destination.components[0].Row(y), source.width,
               shuffle);
}

} // namespace

bool IsSound(const ConstPicture& picture)
{
    const Format format = HostPixels::Describe(picture.format);
    if (!format.IsUncompressed() || !picture.pixels || picture.width <= 0 || picture.height <= 0)
        return false;
    // Some writers pad v210 rows less than they should.
    const ptrdiff_t needed =
        format.layout == PixelLayout::V210 ? V210Bytes(picture.width) : format.RowBytes(picture.width);
    // Packed pictures may have negative row bytes, for rows that run upwards. Those with several
    // planes may not, as their planes are found from the row bytes and height. How much memory
    // there really is can't be checked here.
    return (format.IsPacked() ? std::abs(picture.rowBytes) : picture.rowBytes) >= needed;
}

ComponentPicture ToComponents(const ConstPicture& picture)
{
    const Format format = HostPixels::Describe(picture.format);
    const Picture stored{const_cast<uint8_t*>(picture.pixels), picture.rowBytes, picture.width,
                         picture.height, picture.format};
    // A bottom-up picture is seen from its last row, so that Row(0) is the top of the image for
    // every format and conversions needn't know about the direction.
    const Picture topDown = format.IsBottomUp() ? stored.Flipped() : stored;
    const int bits = static_cast<int>(Ost::ChannelBitDepthToEncodingBitDepth(format.depth));
    ComponentPicture result{.width = picture.width,
                            .height = picture.height,
                            .layout = format.layout,
                            .type = SampleTypeOf(format),
                            .coding = {bits, format.matrix, format.range, format.linearLight},
                            .hasAlpha = format.HasAlpha(),
                            .chromaShiftX = format.subsampling == ChromaSubsampling::k444 ? 0 : 1,
                            .chromaShiftY = format.subsampling == ChromaSubsampling::k420 ? 1 : 0,
                            .fieldChroma = format.fieldChroma};
    // Quads get a fourth component even without alpha, since a conversion has to write something
    // there. The other layouts describe three.
    for (int index = 0; index < (format.layout == PixelLayout::Quads ? kComponentCount : kAlpha); ++index)
        result.components[index] = ComponentOf(topDown, format, index);
    return result;
}

void ConvertComponents(const ComponentPicture& source, const ComponentPicture& destination, Stores stores)
{
    using enum PixelLayout;
    // V210 comes first, with the whole height as its range. The routes after it are for eight
    // bits: 4:2:0 planes into UYVY fail the sampling test, as the chroma rows differ, and end in
    // floats. The choice of stores matters to PackPairs alone.
    if (ConvertComponentRows(source, destination, 0, source.height)) return;
    if (HasSameSampling(source, destination)) {
        const bool hasBytes = source.coding.bits == CHAR_BIT;
        if (hasBytes && source.layout == Planar && destination.layout == Pairs)
            return PackPairs(source, destination, stores);
        if (hasBytes && source.layout == Planar && destination.layout == Planar)
            return CopyPlanes(source, destination);
        if (hasBytes && source.layout == Quads && destination.layout == Quads)
            return ShuffleBytes(source, destination);
    }
    ConvertThroughFloats(source, destination);
}

bool ConvertComponentRows(const ComponentPicture& source, const ComponentPicture& destination, int first,
                          int end)
{
    using enum PixelLayout;
    if (!TakesRowsApart(destination.layout) || !HasSameSampling(source, destination) ||
        source.layout != Planar)
        return false;
    // The range is cut to the picture, so a caller may round its last share of rows up. An empty
    // range writes nothing and still returns true, because the pair itself is supported.
    PackV210(source, destination, std::max(first, 0), std::min(end, source.height));
    return true;
}

} // namespace Lmb
