// The packers that most delivered pixels pass through. None reads or writes past the ends of its rows.
#pragma once

#include <zebmediatypes/PixelFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Lmb {

// One row of 4:2:2. With an odd width, the last pixel has a chroma sample to itself.
template <class Sample>
struct PlanarRow {
    Sample* y;
    Sample* u;
    Sample* v;

    // The row from an even pixel on.
    PlanarRow From(int x) const { return {y + x, u + x / 2, v + x / 2}; }
};

// Makes four bytes of each pixel.
struct ByteShuffle {
    static constexpr int kOpaque = -1;

    int sourceStep; // 3 or 4
    std::array<int, 4> from{kOpaque, kOpaque, kOpaque, kOpaque};
};

struct RowKernels {
    const char* name;
    // Writes whole groups of six pixels, and keeps the samples clear of the reserved codes.
    void (*packV210)(PlanarRow<const uint16_t> source, uint8_t* destination, int width);
    void (*packUYVY)(PlanarRow<const uint8_t> source, uint8_t* destination, int width);
    void (*packYUYV)(PlanarRow<const uint8_t> source, uint8_t* destination, int width);
    // The same bytes, stored past the caches where the row is aligned for it: for a picture that isn't read
    // soon, whose bytes would push out of the caches what other threads are working from. What another
    // thread reads of them is whole only after FinishStreamedRows.
    void (*streamUYVY)(PlanarRow<const uint8_t> source, uint8_t* destination, int width);
    void (*streamYUYV)(PlanarRow<const uint8_t> source, uint8_t* destination, int width);
    void (*shuffle)(const uint8_t* source, uint8_t* destination, int width, const ByteShuffle& shuffle);
};

// Those that this processor can run, from the scalar ones to the fastest.
std::span<const RowKernels> AvailableRowKernels();

inline const RowKernels& BestRowKernels()
{
    return AvailableRowKernels().back();
}

// Orders the rows that were stored past the caches before whatever this thread stores next.
void FinishStreamedRows();

using zebmediatypes::kV210GroupBytes;
using zebmediatypes::kV210GroupPixels;

// The bytes of a row's groups, without its padding.
constexpr ptrdiff_t V210Bytes(ptrdiff_t width)
{
    return (width + kV210GroupPixels - 1) / kV210GroupPixels * kV210GroupBytes;
}

// Frames come from recycled memory, and equal pictures should be equal bytes.
void ClearV210Padding(uint8_t* row, int width, ptrdiff_t rowBytes);

// Writes whole groups of six pixels.
void UnpackV210(const uint8_t* source, PlanarRow<uint16_t> destination, int width);

} // namespace Lmb
