#include <Ostrel/PixelFormats.h>
#include <zebmediatypes/PixelFormat.h>

#include <algorithm>

namespace zebmediatypes {
namespace {

using namespace Pixels;
using enum PixelLayout;
using enum ChannelBitDepth;
using enum YUVMatrix;
using enum ColorRange;
using Chroma = ChromaSubsampling;

constexpr bool kFields = true;
constexpr int kV210BlockPixels = 48;
constexpr int kV210BlockBytes = 128;

constexpr PixelFormat DVFormat(HostPixelFormat code, YUVMatrix matrix, Chroma chroma, uint32_t frameBytes)
{
    return {code, DV, "", Int8, matrix, chroma, Video, false, false, frameBytes};
}

constexpr PixelFormat kPixelFormats[] = {
    {kBGRA8, Quads, "BGRA", Int8, RGB, Chroma::k444},
    {kBGRX8, Quads, "BGRX", Int8, RGB, Chroma::k444},
    {kARGB8, Quads, "ARGB", Int8, RGB, Chroma::k444},
    {kXRGB8, Quads, "XRGB", Int8, RGB, Chroma::k444},
    {kBGRA16, Quads, "BGRA", Int16, RGB, Chroma::k444},
    {kBGRX16, Quads, "BGRX", Int16, RGB, Chroma::k444},
    {kARGB16, Quads, "ARGB", Int16, RGB, Chroma::k444},
    {kXRGB16, Quads, "XRGB", Int16, RGB, Chroma::k444},
    {kBGRAFloat, Quads, "BGRA", Float32, RGB, Chroma::k444},
    {kBGRXFloat, Quads, "BGRX", Float32, RGB, Chroma::k444},
    {kBGRXFloatLinear, Quads, "BGRX", Float32, RGB, Chroma::k444, Full, false, true},
    {kRGB10, RGB10, "RGB", Int10, RGB, Chroma::k444},

    {kVUYA8_601, Quads, "VUYA", Int8, Rec601, Chroma::k444, Video},
    {kVUYX8_601, Quads, "VUYX", Int8, Rec601, Chroma::k444, Video},
    {kVUYA8_709, Quads, "VUYA", Int8, Rec709, Chroma::k444, Video},
    {kVUYX8_709, Quads, "VUYX", Int8, Rec709, Chroma::k444, Video},
    {kVUYAFloat_601, Quads, "VUYA", Float32, Rec601, Chroma::k444, Video},
    {kVUYXFloat_601, Quads, "VUYX", Float32, Rec601, Chroma::k444, Video},
    {kVUYAFloat_709, Quads, "VUYA", Float32, Rec709, Chroma::k444, Video},
    {kVUYXFloat_709, Quads, "VUYX", Float32, Rec709, Chroma::k444, Video},

    {kUYVY8_601, Pairs, "UYVY", Int8, Rec601, Chroma::k422, Video},
    {kUYVY8_709, Pairs, "UYVY", Int8, Rec709, Chroma::k422, Video},
    {kUYVYFloat_601, Pairs, "UYVY", Float32, Rec601, Chroma::k422, Video},
    {kUYVYFloat_709, Pairs, "UYVY", Float32, Rec709, Chroma::k422, Video},
    {kYUYV8_601, Pairs, "YUYV", Int8, Rec601, Chroma::k422, Video},
    {kYUYV8_709, Pairs, "YUYV", Int8, Rec709, Chroma::k422, Video},
    {kV210_601, V210, "UYVY", Int10, Rec601, Chroma::k422, Video},
    {kV210_709, V210, "UYVY", Int10, Rec709, Chroma::k422, Video},
    {kY210, Pairs, "YUYV", Int10, Rec709, Chroma::k422, Video},
    {kP210, SemiPlanar, "YUV", Int10, Rec709, Chroma::k422, Video},
    {kP210Surface, SemiPlanar, "YUV", Int10, Rec709, Chroma::k422, Video},

    {kMPEG2Planar_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video},
    {kMPEG2PlanarFields_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields},
    {kMPEG4Planar_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Video},
    {kMPEG4PlanarFields_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Video, kFields},
    {kMPEG4Planar_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video},
    {kMPEG4PlanarFields_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields},
    {kMPEG4PlanarFull_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Full},
    {kMPEG4PlanarFieldsFull_601, Planar, "YUV", Int8, Rec601, Chroma::k420, Full, kFields},
    {kMPEG4PlanarFull_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Full},
    {kMPEG4PlanarFieldsFull_709, Planar, "YUV", Int8, Rec709, Chroma::k420, Full, kFields},
    {kNV12_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Video},
    {kNV12Fields_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Video, kFields},
    {kNV12_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Video},
    {kNV12Fields_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Video, kFields},
    {kNV12Full_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Full},
    {kNV12FieldsFull_601, SemiPlanar, "YUV", Int8, Rec601, Chroma::k420, Full, kFields},
    {kNV12Full_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Full},
    {kNV12FieldsFull_709, SemiPlanar, "YUV", Int8, Rec709, Chroma::k420, Full, kFields},
    {kP010, SemiPlanar, "YUV", Int10, Rec709, Chroma::k420, Video},

    DVFormat(kDV25NTSC, Rec601, Chroma::k411, 120'000),
    DVFormat(kDV25PAL, Rec601, Chroma::k420, 144'000),
    DVFormat(kDV50NTSC, Rec601, Chroma::k422, 240'000),
    DVFormat(kDV50PAL, Rec601, Chroma::k422, 288'000),
    DVFormat(kDV100_1080i60, Rec709, Chroma::k422, 480'000),
    DVFormat(kDV100_1080i50, Rec709, Chroma::k422, 576'000),
    DVFormat(kDV100_720p60, Rec709, Chroma::k422, 240'000),
    DVFormat(kDV100_720p50, Rec709, Chroma::k422, 288'000),
};

constexpr ptrdiff_t GroupsOf(ptrdiff_t count, int groupSize)
{
    return (count + groupSize - 1) / groupSize;
}

} // namespace

std::span<const PixelFormat> KnownPixelFormats()
{
    return kPixelFormats;
}

AlphaLayout PixelFormat::Alpha() const
{
    if (layout != Quads) return AlphaLayout::None;
    return components.find('A') != std::string_view::npos ? AlphaLayout::Straight : AlphaLayout::Ignored;
}

int PixelFormat::SampleBytes() const
{
    if (layout == V210 || layout == RGB10 || depth == Float32) return sizeof(uint32_t);
    return depth == Int8 ? sizeof(uint8_t) : sizeof(uint16_t);
}

ptrdiff_t PixelFormat::RowBytes(int width) const
{
    const ptrdiff_t pixels = std::max(width, 0);
    switch (layout) {
    case Quads: return pixels * 4 * SampleBytes();
    case Pairs: return GroupsOf(pixels, 2) * 4 * SampleBytes();
    case V210: return GroupsOf(pixels, kV210BlockPixels) * kV210BlockBytes;
    case RGB10:
    case Planar: return pixels * SampleBytes();
    case SemiPlanar: return GroupsOf(pixels, 2) * 2 * SampleBytes();
    default: return 0;
    }
}

size_t PixelFormat::BufferSize(int width, int height) const
{
    size_t size = dvFrameBytes;
    for (const PlaneLayout& plane : Planes(RowBytes(width), std::max(height, 0)))
        size += static_cast<size_t>(plane.rowBytes) * plane.rows;
    return size;
}

std::array<PlaneLayout, PixelFormat::kMaxPlanes> PixelFormat::Planes(ptrdiff_t rowBytes, int height) const
{
    if (!IsUncompressed()) return {};
    const PlaneLayout first{0, rowBytes, height};
    if (!IsPlanar()) return {first};

    const size_t lumaBytes = rowBytes * height;
    const int chromaRows = subsampling == Chroma::k420 ? static_cast<int>(GroupsOf(height, 2)) : height;
    if (layout == SemiPlanar) return {first, {lumaBytes, rowBytes, chromaRows}};
    const ptrdiff_t chromaRowBytes = GroupsOf(rowBytes, 2);
    return {first,
            {lumaBytes, chromaRowBytes, chromaRows},
            {lumaBytes + chromaRowBytes * chromaRows, chromaRowBytes, chromaRows}};
}

} // namespace zebmediatypes

namespace Ost {

zebmediatypes::PixelFormat SDKToKlsPixelFormat(HostPixelFormat code)
{
    using namespace zebmediatypes;
    const auto formats = KnownPixelFormats();
    const auto known = std::ranges::find(formats, code, &PixelFormat::code);
    if (known != formats.end()) return *known;
    const char first = CharacterAt(code, 0);
    return {code, first == '@' || first == '_' ? PixelLayout::PassThrough : PixelLayout::Unknown};
}

uint32_t ChannelBitDepthToEncodingBitDepth(zebmediatypes::ChannelBitDepth depth)
{
    using enum zebmediatypes::ChannelBitDepth;
    switch (depth) {
    case Int8: return 8;
    case Int10: return 10;
    case Int16: return 16;
    case Float32: return 32;
    }
    return 0;
}

} // namespace Ost
