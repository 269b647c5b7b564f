// A picture in a host format that owns its pixels, and the measure of how far two pictures are apart.
#pragma once

#include "Files.h"

#include <Ostrel/PixelFormats.h>
#include <PictureConversions.h>
#include <PixelFormatTable.h>

#include <limits>
#include <stdexcept>

namespace Testing {

struct TestPicture {
    // Without bytes, it is full of a value that no conversion should leave behind.
    TestPicture(HostPixelFormat code, int columns, int rows, std::span<const uint8_t> stored = {})
        : format(HostPixels::Describe(code)),
          width(columns),
          height(rows),
          bytes(stored.begin(), stored.end())
    {
        if (stored.empty()) bytes.assign(format.BufferSize(width, height), 0xA5);
        if (bytes.size() != format.BufferSize(width, height))
            throw std::length_error("not a picture of that size");
    }

    Lmb::Picture View() { return {bytes.data(), format.RowBytes(width), width, height, format.code}; }

    TestPicture As(HostPixelFormat code)
    {
        TestPicture result(code, width, height);
        if (!Lmb_Convert(View(), result.View())) throw std::runtime_error("the conversion was refused");
        return result;
    }

    // The bytes with the top row first, as ffmpeg writes them.
    Bytes TopDown()
    {
        if (!format.IsBottomUp()) return bytes;
        Bytes flipped;
        const Lmb::Picture rows = View().Flipped();
        for (int y = 0; y < height; ++y)
            flipped.insert(flipped.end(), rows.Row(y), rows.Row(y) - rows.rowBytes);
        return flipped;
    }

    HostPixels::Format format;
    int width;
    int height;
    Bytes bytes;
};

// The mean difference of their bytes; infinite when their sizes differ.
inline double MeanDifference(std::span<const uint8_t> left, std::span<const uint8_t> right)
{
    if (left.size() != right.size() || left.empty()) return std::numeric_limits<double>::infinity();
    const uint8_t *a = left.data(), *b = right.data();
    int64_t sum = 0;
    for (const uint8_t* end = a + left.size(); a != end; ++a, ++b)
        sum += *a > *b ? *a - *b : *b - *a;
    return static_cast<double>(sum) / static_cast<double>(left.size());
}

} // namespace Testing
