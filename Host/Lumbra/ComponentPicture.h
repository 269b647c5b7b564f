// A picture seen as up to four components, each with its own place in memory. The host's formats and the
// decoders' all fit this one shape, so that one conversion serves every pair of them.
#pragma once

#include <HostPicture.h>
#include <PixelFormatTable.h>

namespace Lmb {

using HostPixels::ColorRange;
using HostPixels::PixelLayout;
using HostPixels::YUVMatrix;

// In a Word, the components of one pixel share 32 bits.
enum class SampleType { Byte, Short, Word, Float };

// What the samples' values mean.
struct SampleCoding {
    int bits = 8;
    YUVMatrix matrix = YUVMatrix::RGB;
    ColorRange range = ColorRange::Full;
    bool linearLight = false;

    bool operator==(const SampleCoding&) const = default;
};

struct Component {
    uint8_t* top = nullptr; // null for a component that the picture lacks
    ptrdiff_t rowBytes = 0;
    int step = 0;  // bytes from one sample to the next
    int shift = 0; // bits below the value

    uint8_t* Row(int y) const { return top + y * rowBytes; }
};

// Y, U, V or R, G, B, then alpha.
enum ComponentIndex { kLuma, kBlueChroma, kRedChroma, kAlpha, kComponentCount };

struct ComponentPicture {
    int width = 0;
    int height = 0;
    // The nearest host layout, else Unknown: Quads also stands for three bytes a pixel, and Planar for any
    // depth and subsampling. Of V210, only the rows are described.
    PixelLayout layout = PixelLayout::Unknown;
    SampleType type = SampleType::Byte;
    SampleCoding coding{};
    std::array<Component, kComponentCount> components{};
    bool hasAlpha = false; // without it, a fourth component isn't read and is written opaque
    int chromaShiftX = 0;  // 0 to 2
    int chromaShiftY = 0;  // 0 or 1
    bool fieldChroma = false;

    int ChromaWidth() const { return (width + (1 << chromaShiftX) - 1) >> chromaShiftX; }
    int ChromaHeight() const { return (height + chromaShiftY) >> chromaShiftY; }
};

// Whether the picture has pixels in an ordinary format and rows long enough to hold them.
bool IsSound(const ConstPicture& picture);

// The picture must be sound. The result allows writing only if the picture's memory does.
ComponentPicture ToComponents(const ConstPicture& picture);

// Between pictures of one size, by the quickest way there is. The destination is in a host format.
void ConvertComponents(const ComponentPicture& source, const ComponentPicture& destination,
                       Stores stores = Stores::Cached);

// Whether the quickest way into pictures of this layout takes each row by itself, for some source: for now,
// only V210 does.
constexpr bool TakesRowsApart(PixelLayout destination)
{
    return destination == PixelLayout::V210;
}

// Only the rows from `first` to before `end`, where the quickest way takes each row by itself: for now,
// planar pictures packed into V210 of the same coding. False, with nothing written, for every other pair.
// Rows that don't overlap may be converted on several threads at once.
[[nodiscard]] bool ConvertComponentRows(const ComponentPicture& source, const ComponentPicture& destination,
                                        int first, int end);

// The same through floats, which works for every pair.
void ConvertThroughFloats(const ComponentPicture& source, const ComponentPicture& destination);

} // namespace Lmb
