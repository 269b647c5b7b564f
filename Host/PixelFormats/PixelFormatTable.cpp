/*
 * Holds one constant table of pixel formats and derives everything else from its rows: row and
 * buffer sizes, plane positions, the renderer's codes and the 64-bit description words. A lookup
 * by host code or by renderer code copies out a row, and the methods of that copy then compute
 * from its layout, depth and subsampling. Nothing here changes after start-up, but the Strict
 * setting is read on each call and alters renderer codes and description words for formats outside
 * two short lists.
 */
#include "PixelFormatTable.h"

#include "HostConfiguration.h"

#include <Ostrel/PixelFormats.h>

#include <algorithm>

namespace HostPixels {
namespace {

using namespace Pixels;
using enum PixelLayout;
using enum ChannelBitDepth;
using enum YUVMatrix;
using enum ColorRange;
using Chroma = ChromaSubsampling;

constexpr bool kFields = true;
// A v210 row is padded to a whole number of blocks of eight groups.
constexpr int kV210BlockGroups = 8;
// Six pixels in 16 bytes make a group, so a block is 48 pixels in 128 bytes.
constexpr int kV210BlockPixels = kV210BlockGroups * zebmediatypes::kV210GroupPixels;
constexpr int kV210BlockBytes = kV210BlockGroups * zebmediatypes::kV210GroupBytes;

// A DV frame has a fixed byte count instead of rows, so its size comes from the table and not from
// width and height.
constexpr Format DVFormat(HostPixelFormat code, YUVMatrix matrix, Chroma chroma, uint32_t frameBytes)
{
    return {code, DV, "", Int8, matrix, chroma, Video, false, false, frameBytes};
}

// The renderer's codes are its own. Those that the importer names are fixed: 4 'bgra', 12 'bgrx', 4100
// 'argb', 2065 'uyvy', 2129 'v210', and 625 and 2673 for two of the packed 4:2:2 formats. The others follow
// the importer's reading of a code: bit 0 YUV, bits 2-3 the alpha layout (1 alone for straight alpha), bits
// 4-5 the chroma (0 none, 1 4:2:2, 2 4:1:1, 3 4:2:0), and the top byte the family of DV and of the formats of
// more than one plane (9 and 10 planar 4:2:0, 9 to 14 any 4:2:0). Of the rest, bit 1 is Rec. 709 or linear
// light, bits 6-7 the depth, and in 4:2:0 bits 2-3 are 3 for full range and 2 for MPEG-2's chroma siting.
constexpr Format R(uint32_t renderer, Format format)
{
    // The renderer code is the last member of Format; setting it here lets a row stop after the
    // last field that differs from its default.
    format.renderer = renderer;
    return format;
}

// Both lookups take the first match, so a host code or renderer code must stand in one row only; a
// repeat further down would not be found. A row that leaves out the range means full range, and
// left-out flags mean no field chroma and no linear light.
constexpr Format kFormats[] = {
    R(0x0004, {kBGRA8, Quads, "BGRA", Int8, RGB, Chroma::k444}),
    R(0x000C, {kBGRX8, Quads, "BGRX", Int8, RGB, Chroma::k444}),
    R(0x1004, {kARGB8, Quads, "ARGB", Int8, RGB, Chroma::k444}),
    R(0x100C, {kXRGB8, Quads, "XRGB", Int8, RGB, Chroma::k444}),
    R(0x0084, {kBGRA16, Quads, "BGRA", Int16, RGB, Chroma::k444}),
    R(0x008C, {kBGRX16, Quads, "BGRX", Int16, RGB, Chroma::k444}),
    R(0x1084, {kARGB16, Quads, "ARGB", Int16, RGB, Chroma::k444}),
    R(0x108C, {kXRGB16, Quads, "XRGB", Int16, RGB, Chroma::k444}),
    R(0x00C4, {kBGRAFloat, Quads, "BGRA", Float32, RGB, Chroma::k444}),
    R(0x00CC, {kBGRXFloat, Quads, "BGRX", Float32, RGB, Chroma::k444}),
    R(0x00CE, {kBGRXFloatLinear, Quads, "BGRX", Float32, RGB, Chroma::k444, Full, false, true}),
    R(0x0140, {kRGB10, RGB10, "RGB", Int10, RGB, Chroma::k444}),

    R(0x0405, {kVUYA8_601, Quads, "VUYA", Int8, Rec601, Chroma::k444, Video}),
    R(0x040D, {kVUYX8_601, Quads, "VUYX", Int8, Rec601, Chroma::k444, Video}),
    R(0x0407, {kVUYA8_709, Quads, "VUYA", Int8, Rec709, Chroma::k444, Video}),
    R(0x040F, {kVUYX8_709, Quads, "VUYX", Int8, Rec709, Chroma::k444, Video}),
    R(0x04C5, {kVUYAFloat_601, Quads, "VUYA", Float32, Rec601, Chroma::k444, Video}),
    R(0x04CD, {kVUYXFloat_601, Quads, "VUYX", Float32, Rec601, Chroma::k444, Video}),
    R(0x04C7, {kVUYAFloat_709, Quads, "VUYA", Float32, Rec709, Chroma::k444, Video}),
    R(0x04CF, {kVUYXFloat_709, Quads, "VUYX", Float32, Rec709, Chroma::k444, Video}),

    R(0x0811, {kUYVY8_601, Pairs, "UYVY", Int8, Rec601, Chroma::k422, Video}),
    R(0x0813, {kUYVY8_709, Pairs, "UYVY", Int8, Rec709, Chroma::k422, Video}),
    R(0x08D1, {kUYVYFloat_601, Pairs, "UYVY", Float32, Rec601, Chroma::k422, Video}),
    R(0x08D3, {kUYVYFloat_709, Pairs, "UYVY", Float32, Rec709, Chroma::k422, Video}),
    R(0x0271, {kYUYV8_601, Pairs, "YUYV", Int8, Rec601, Chroma::k422, Video}),
    R(0x0613, {kYUYV8_709, Pairs, "YUYV", Int8, Rec709, Chroma::k422, Video}),
    R(0x0851, {kV210_601, V210, "UYVY", Int10, Rec601, Chroma::k422, Video}),
    R(0x0853, {kV210_709, V210, "UYVY", Int10, Rec709, Chroma::k422, Video}),
    R(0x0A71, {kY210, Pairs, "YUYV", Int10, Rec709, Chroma::k422, Video}),
    R(0x0D000053, {kP210, SemiPlanar, "YUV", Int10, Rec709, Chroma::k422, Video}),
    R(0x0E000053, {kP210Surface, SemiPlanar, "YUV", Int10, Rec709, Chroma::k422, Video}),

    R(0x0900003B, {kMPEG2Planar_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video}),
    R(0x0A00003B, {kMPEG2PlanarFields_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields}),
    R(0x09000031, {kMPEG4Planar_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Video}),
    R(0x0A000031, {kMPEG4PlanarFields_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Video, kFields}),
    R(0x09000033, {kMPEG4Planar_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video}),
    R(0x0A000033, {kMPEG4PlanarFields_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields}),
    R(0x0900003D, {kMPEG4PlanarFull_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Full}),
    R(0x0A00003D, {kMPEG4PlanarFieldsFull_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Full, kFields}),
    R(0x0900003F, {kMPEG4PlanarFull_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Full}),
    R(0x0A00003F, {kMPEG4PlanarFieldsFull_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Full, kFields}),
    R(0x0B000031, {kNV12_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Video}),
    R(0x0C000031, {kNV12Fields_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Video, kFields}),
    R(0x0B000033, {kNV12_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Video}),
    R(0x0C000033, {kNV12Fields_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields}),
    R(0x0B00003D, {kNV12Full_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Full}),
    R(0x0C00003D, {kNV12FieldsFull_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Full, kFields}),
    R(0x0B00003F, {kNV12Full_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Full}),
    R(0x0C00003F, {kNV12FieldsFull_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Full, kFields}),
    R(0x0B000073, {kP010, SemiPlanar, "YUV", Int10, Rec709, Chroma::k420, Video}),

    R(0x0E000021, DVFormat(kDV25NTSC, Rec601, Chroma::k411, 120'000)),
    R(0x0E000039, DVFormat(kDV25PAL, Rec601, Chroma::k420, 144'000)),
    R(0x0E000051, DVFormat(kDV50NTSC, Rec601, Chroma::k422, 240'000)),
    R(0x0E000059, DVFormat(kDV50PAL, Rec601, Chroma::k422, 288'000)),
    R(0x0E000093, DVFormat(kDV100_1080i60, Rec709, Chroma::k422, 480'000)),
    R(0x0E00009B, DVFormat(kDV100_1080i50, Rec709, Chroma::k422, 576'000)),
    R(0x0E0000D3, DVFormat(kDV100_720p60, Rec709, Chroma::k422, 240'000)),
    R(0x0E0000DB, DVFormat(kDV100_720p50, Rec709, Chroma::k422, 288'000)),
};

// Rounds up, so a partly filled group still counts: 5 pixels in groups of 2 give (5 + 1) / 2 = 3.
// The count must not be negative, which the callers see to by clamping width and height first.
constexpr ptrdiff_t GroupsOf(ptrdiff_t count, int groupSize)
{
    return (count + groupSize - 1) / groupSize;
}

} // namespace

std::span<const Format> KnownFormats()
{
    return kFormats;
}

// Only the four-sample layout has room for a fourth component, and its letter decides: "BGRA" and
// "VUYA" carry straight alpha, while the X of "BGRX" marks a sample to be ignored.
AlphaLayout Format::Alpha() const
{
    if (layout != Quads) return AlphaLayout::None;
    return components.find('A') != std::string_view::npos ? AlphaLayout::Straight : AlphaLayout::Ignored;
}

int Format::SampleBytes() const
{
    // V210 and RGB10 are tested by layout first because their depth is Int10, which would
    // otherwise give the two bytes that are right for Y210 and P010.
    if (layout == V210 || layout == RGB10 || depth == Float32) return sizeof(uint32_t);
    return depth == Int8 ? sizeof(uint8_t) : sizeof(uint16_t);
}

// Widths are rounded up to whole groups, and a negative width counts as zero. In 8-bit UYVY, 5
// pixels need 3 pairs of 4 bytes, so 12; in V210, 1280 pixels need 27 blocks of 128 bytes, so
// 3456.
ptrdiff_t Format::RowBytes(int width) const
{
    const ptrdiff_t pixels = std::max(width, 0);
    switch (layout) {
    case Quads: return pixels * 4 * SampleBytes();
    case Pairs: return GroupsOf(pixels, 2) * 4 * SampleBytes();
    case V210: return GroupsOf(pixels, kV210BlockPixels) * kV210BlockBytes;
    case RGB10:
    case Planar: return pixels * SampleBytes();
    // The plane of U, V pairs uses the same row bytes as the luma plane, so an odd width is
    // rounded up to hold the last pair: 5 pixels of NV12 take 6 bytes.
    case SemiPlanar: return GroupsOf(pixels, 2) * 2 * SampleBytes();
    default: return 0;
    }
}

// Adds the planes to the DV size, and one of the two is zero: DV has no plane rows, and the other
// formats have no DV size. NV12 at 1920 by 1080 gives 2073600 bytes of luma and 1920 * 540 =
// 1036800 of chroma, 3110400 in all.
size_t Format::BufferSize(int width, int height) const
{
    size_t size = dvFrameBytes;
    for (const PlaneLayout& plane : Planes(RowBytes(width), std::max(height, 0)))
        size += static_cast<size_t>(plane.rowBytes) * plane.rows;
    return size;
}

// Works from the row bytes it is given, which may include padding, so the chroma planes follow the
// real stride. 8-bit planar 4:2:0 of 5 by 3 pixels has 15 luma bytes, then chroma planes of 2 rows
// of 3 bytes at offsets 15 and 21, ending at 27.
std::array<PlaneLayout, Format::kMaxPlanes> Format::Planes(ptrdiff_t rowBytes, int height) const
{
    if (!IsUncompressed()) return {};
    const PlaneLayout first{0, rowBytes, height};
    if (!IsPlanar()) return {first};

    const size_t lumaBytes = rowBytes * height;
    // Only 4:2:0 halves the rows, and an odd last row keeps a chroma row of its own; P210 is 4:2:2
    // and has as many chroma rows as luma rows.
    const int chromaRows = subsampling == Chroma::k420 ? static_cast<int>(GroupsOf(height, 2)) : height;
    if (layout == SemiPlanar) return {first, {lumaBytes, rowBytes, chromaRows}};
    // This halves bytes, not samples, which is right because the table's Planar formats all have
    // one-byte samples. With two-byte samples, 5 pixels would get 5 chroma bytes where 3 samples
    // need 6.
    const ptrdiff_t chromaRowBytes = GroupsOf(rowBytes, 2);
    return {first,
            {lumaBytes, chromaRowBytes, chromaRows},
            {lumaBytes + chromaRowBytes * chromaRows, chromaRowBytes, chromaRows}};
}

// The table is searched before the first character is looked at. A code that isn't in it gets a
// description with default fields, so it has no rows, no size and no renderer code.
Format Describe(HostPixelFormat code)
{
    const auto known = std::ranges::find(kFormats, code, &Format::code);
    if (known != std::end(kFormats)) return *known;
    const char first = CharacterAt(code, 0);
    return {code, first == '@' || first == '_' ? PassThrough : Unknown};
}

namespace {

// The codes that the importer names; a real renderer may number all others as it likes.
constexpr uint32_t kNamedRendererCodes[] = {0x0004, 0x000C, 0x1004, 0x0811, 0x0851, 0x0271, 0x0A71};
// A bit of no meaning to the importer's reading of a code, which no named code has.
constexpr uint32_t kStrictRendererBit = 1U << 22;

// Strict: the renderer numbers the formats that the importer doesn't name in a way of its own.
bool IsRenumbered(uint32_t renderer)
{
    // The strict bit is masked off before the comparison, so a code gets the same answer before
    // and after renumbering, and flipping the bit twice gives the first code back. The code for no
    // format is left alone, or it would turn into a number that callers don't recognize.
    return Host::GetConfiguration().Strict() && renderer != kNoRendererFormat &&
           std::ranges::count(kNamedRendererCodes, renderer & ~kStrictRendererBit) == 0;
}

// The ten descriptions that the importer's tables give, which every host answers as they stand.
constexpr HostPixelFormat kListedDescriptions[] = {kVUYA8_709, kVUYAFloat_709, kBGRA8, kBGRX8,     kBGRA16,
                                                   kBGRX16,    kBGRAFloat,     kRGB10, kUYVY8_709, kV210_709};
// The attribute bits that the importer doesn't read.
constexpr uint64_t kUnreadAttributes = 0xFFE07870;

} // namespace

uint32_t RendererCodeOf(const Format& format)
{
    // Under Strict, 0x0813 becomes 0x00400813, while the named 0x0811 stays as it is.
    return IsRenumbered(format.renderer) ? format.renderer ^ kStrictRendererBit : format.renderer;
}

Format DescribeRendererFormat(uint32_t renderer)
{
    // Undoes the renumbering before the search. Under Strict a plain 0x0813 has the bit set here
    // instead, matches no row and comes back as Unknown, so only codes handed out in the same mode
    // are understood.
    if (IsRenumbered(renderer)) renderer ^= kStrictRendererBit;
    const auto known = std::ranges::find(kFormats, renderer, &Format::renderer);
    return known != std::end(kFormats) ? *known : Format{};
}

// The upper 32 bits describe the format and the lower 32 are the host code itself, which is the
// only half that Describe reads back.
zebmediatypes::PixelFormat DescriptionWordOf(const Format& format)
{
    enum Kind : uint64_t { kNone, kOrdinary, kCompressedFrame, kPassThrough };
    // No chroma and 4:4:4 share the value 0.
    const auto chroma = [&]() -> uint64_t {
        switch (format.subsampling) {
        case Chroma::k422: return 1;
        case Chroma::k420: return 2;
        case Chroma::k411: return 3;
        default: return 0;
        }
    };
    // Rec. 709 and RGB share the value 0, and bit 0 of the attributes tells them apart.
    const auto matrix = [&]() -> uint64_t {
        switch (format.matrix) {
        case Rec601: return 1;
        case Rec2020: return 2;
        default: return 0;
        }
    };
    const auto kind = [&] {
        if (format.IsUncompressed()) return kOrdinary;
        if (format.layout == DV) return kCompressedFrame;
        return format.IsPassThrough() ? kPassThrough : kNone;
    };
    // Widens the flag to 64 bits before shifting it.
    const auto flag = [](bool value, int bit) { return uint64_t{value} << bit; };

    // For 8-bit UYVY in Rec. 709 the flags are 0x1 for YUV, 0x20 for uncompressed, 0x80 for video
    // range, 0x800 for 4:2:2 and 0x80000 for the ordinary kind, together 0x808A1 before the depth
    // bits. For unlisted formats under Strict the mask below covers bits 11 to 14 and 21, so
    // chroma, matrix and linear light can't be told from the word.
    uint64_t attributes =
        flag(format.IsYUV(), 0) | uint64_t{static_cast<uint8_t>(format.depth)} << 1 |
        flag(format.depth == Float32, 4) | flag(format.IsUncompressed(), 5) | flag(format.range == Video, 7) |
        uint64_t{static_cast<uint8_t>(format.Alpha())} << 8 | chroma() << 11 | matrix() << 13 |
        flag(format.layout == SemiPlanar, 15) | flag(format.layout == Planar, 16) |
        flag(format.fieldChroma, 17) | kind() << 19 | flag(format.linearLight, 21);
    // An unknown code keeps an attribute half of zero, whatever its default fields would add.
    if (format.layout == Unknown) attributes = 0;
    // Strict: a description that no table of the importer lists has every bit set that the importer doesn't
    // read.
    if (Host::GetConfiguration().Strict() && format.layout != Unknown &&
        std::ranges::count(kListedDescriptions, format.code) == 0)
        attributes |= kUnreadAttributes;
    return {attributes << 32 | static_cast<uint32_t>(format.code)};
}

} // namespace HostPixels

namespace Ost {

// A code that the table lacks still yields a word, with the code in its lower half.
zebmediatypes::PixelFormat SDKToKlsPixelFormat(HostPixelFormat code)
{
    return HostPixels::DescriptionWordOf(HostPixels::Describe(code));
}

uint32_t ChannelBitDepthToEncodingBitDepth(zebmediatypes::ChannelBitDepth depth)
{
    using enum zebmediatypes::ChannelBitDepth;
    // There is no default case, so that compilers can warn when an enumerator is added; a value
    // outside the enumeration falls through to 0.
    switch (depth) {
    case Int8: return 8;
    case Int10: return 10;
    case Int16:
    case Int16Alternate: return 16;
    case Int24: return 24;
    case Float32: return 32;
    }
    return 0;
}

} // namespace Ost
