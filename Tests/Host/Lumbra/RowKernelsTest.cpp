/*
 * Holds the vector versions of the row kernels against the scalar one, byte for byte, on
 * repeatable noise. Each kernel runs through a small adapter that builds its input, so one loop
 * can try variants, widths and offsets alike. A second test goes through the whole conversion of a
 * planar picture and compares ordinary stores with streamed ones.
 */
#include "RowKernels.h"
#include "ComponentPicture.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

using namespace Lmb;
using Testing::Bytes;

namespace {

// Exactly as long as asked, so that a sanitizer sees any read past the end.
template <class Sample>
std::vector<Sample> Noise(size_t count, unsigned limit)
{
    // Seeding with the count makes the noise repeatable: two kernels run at the same width get the
    // same input without sharing a buffer.
    std::mt19937 random(count);
    std::vector<Sample> samples(count);
    std::ranges::generate(samples, [&] { return random() % limit; });
    return samples;
}

// Chroma is half as wide, rounded up: 7 pixels take 4 samples of U and of V. V is U reversed, so
// from 3 pixels on a kernel that swaps the two is likely to be noticed.
template <class Sample, class Kernel>
void Pack(Kernel kernel, unsigned limit, uint8_t* out, int width)
{
    const auto y = Noise<Sample>(width, limit), u = Noise<Sample>((width + 1) / 2, limit);
    const std::vector<Sample> v(u.rbegin(), u.rend());
    kernel({y.data(), u.data(), v.data()}, out, width);
}

// Reads sourceStep bytes for each pixel and writes four. In the cases below, three-byte RGB has no
// fourth source byte, which its shuffle marks with -1.
void Shuffle(const RowKernels& kernels, const ByteShuffle& shuffle, uint8_t* out, int width)
{
    kernels.shuffle(Noise<uint8_t>(width * shuffle.sourceStep, 256).data(), out, width, shuffle);
}

} // namespace

TEST(RowKernels, EveryVariantEqualsItsScalarTwin)
{
    // The limit of 1100 for v210 goes beyond 1023, the largest 10-bit value, so the variants must
    // also agree on samples that are out of range.
    const std::pair<const char*, std::function<void(const RowKernels&, uint8_t*, int)>> cases[] = {
        {"v210",
         [](auto& kernels, auto out, int width) { Pack<uint16_t>(kernels.packV210, 1100, out, width); }},
        {"UYVY",
         [](auto& kernels, auto out, int width) { Pack<uint8_t>(kernels.packUYVY, 256, out, width); }},
        {"YUYV",
         [](auto& kernels, auto out, int width) { Pack<uint8_t>(kernels.packYUYV, 256, out, width); }},
        {"UYVY past the caches",
         [](auto& kernels, auto out, int width) {
             Pack<uint8_t>(kernels.streamUYVY, 256, out, width);
             // Streamed rows have to be finished before their bytes are compared.
             FinishStreamedRows();
         }},
        {"YUYV past the caches",
         [](auto& kernels, auto out, int width) {
             Pack<uint8_t>(kernels.streamYUYV, 256, out, width);
             FinishStreamedRows();
         }},
        {"RGB", [](auto& kernels, auto out, int width) { Shuffle(kernels, {3, {2, 1, 0, -1}}, out, width); }},
        {"RGBA", [](auto& kernels, auto out, int width) { Shuffle(kernels, {4, {3, 0, 1, 2}}, out, width); }},
    };
    const auto all = AvailableRowKernels();
    // The first entry serves as the reference. If it is the only one available, the loop compares
    // nothing and the test passes.
    for (const RowKernels& variant : all.subspan(1)) {
        for (const auto& [name, run] : cases) {
            // Rows that start on a vector's boundary and rows that start between two.
            for (const size_t offset : {0, 4}) {
                for (int width = 1; width <= 70; ++width) {
                    alignas(32) std::array<uint8_t, 416> expected, actual;
                    // The whole arrays are compared, so a write outside the row shows up against
                    // the 0x5A. Four-byte pixels at width 70 and offset 4 end at byte 284, which
                    // leaves 132 bytes of guard behind them.
                    expected.fill(0x5A);
                    actual.fill(0x5A);
                    run(all.front(), expected.data() + offset, width);
                    run(variant, actual.data() + offset, width);
                    ASSERT_EQ(actual, expected)
                        << variant.name << ' ' << name << " at width " << width << ", offset " << offset;
                }
            }
        }
    }
}

TEST(RowKernels, PicturesStoredPastTheCachesAreTheSameBytes)
{
    constexpr int kStreamedWidth = 70;
    constexpr int kStreamedRows = 3;
    const auto y = Noise<uint8_t>(kStreamedWidth * kStreamedRows, 256),
               u = Noise<uint8_t>(kStreamedWidth / 2 * kStreamedRows, 256);
    const std::vector<uint8_t> v(u.rbegin(), u.rend());
    // Component takes a writable pointer. The cast is harmless as long as the planes serve only as
    // a source.
    const auto planar = [&](const uint8_t* plane, ptrdiff_t rowBytes) {
        return Component{const_cast<uint8_t*>(plane), rowBytes, 1};
    };
    ComponentPicture source{.width = kStreamedWidth,
                            .height = kStreamedRows,
                            .layout = PixelLayout::Planar,
                            .coding = {8, YUVMatrix::Rec709, ColorRange::Video},
                            .chromaShiftX = 1};
    source.components = {planar(y.data(), kStreamedWidth), planar(u.data(), kStreamedWidth / 2),
                         planar(v.data(), kStreamedWidth / 2)};
    for (const HostPixelFormat format : {Pixels::kUYVY8_709, Pixels::kYUYV8_709}) {
        // A row takes 140 bytes, no multiple of 32, so the second row starts 12 bytes past a
        // vector's boundary and the third 24.
        alignas(32) std::array<uint8_t, kStreamedWidth * 2 * kStreamedRows> cached{}, streamed{};
        ConvertComponents(source, ToComponents(Picture{cached.data(), kStreamedWidth * 2, kStreamedWidth,
                                                       kStreamedRows, format}));
        ConvertComponents(
            source,
            ToComponents(Picture{streamed.data(), kStreamedWidth * 2, kStreamedWidth, kStreamedRows, format}),
            Stores::Streamed);
        EXPECT_EQ(streamed, cached) << std::string(reinterpret_cast<const char*>(&format), sizeof format);
    }
}
