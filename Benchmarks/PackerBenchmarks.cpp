// Every variant of the row packers that this processor can run, on a whole picture so that memory counts too.
#include "RowKernels.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Lmb::RowKernels;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The braces make the product a `size_t`: 1920 × 1080 = 2,073,600 pixels.
constexpr size_t kPixels = size_t{kWidth} * kHeight;
constexpr size_t kWidestPixel = 4;

// `packRow` gets the kernels, the row's first pixel and the place for its result.
void PackPictures(benchmark::State& state, size_t rowBytes, const auto& packRow)
{
    // The argument is an index into the list of available kernels; `EveryVariant` keeps it within
    // bounds.
    const RowKernels& kernels = Lmb::AvailableRowKernels()[state.range()];
    std::vector<uint8_t> packed(rowBytes * kHeight);
    for ([[maybe_unused]] auto step : state) {
        // Rows lie without gaps: row 2 starts at pixel 3840 and its result at byte `2 * rowBytes`.
        for (int row = 0; row < kHeight; ++row)
            packRow(kernels, row * kWidth, &packed[row * rowBytes]);
        benchmark::ClobberMemory();
    }
    // The argument is a mere index, so the label is what tells which variant a result belongs to.
    state.SetLabel(kernels.name);
    // One item is a whole picture, so the rate reads as pictures per second.
    state.SetItemsProcessed(state.iterations());
}

template <class Sample>
using Packer = void (*)(Lmb::PlanarRow<const Sample>, uint8_t*, int);

// `packer` points to a member of `RowKernels`, so one benchmark serves each packer with whichever
// variant is being run. `Sample` is deduced from that member's type.
template <class Sample>
void Pack(benchmark::State& state, Packer<Sample> RowKernels::* packer, size_t rowBytes)
{
    // Two neighbouring pixels share one `u` and one `v`, so those planes hold half as many
    // samples.
    const std::vector<Sample> y(kPixels), u(kPixels / 2), v(kPixels / 2);
    const Lmb::PlanarRow<const Sample> planes{y.data(), u.data(), v.data()};
    PackPictures(state, rowBytes, [&](const RowKernels& kernels, int pixel, uint8_t* destination) {
        (kernels.*packer)(planes.From(pixel), destination, kWidth);
    });
}

void Shuffle(benchmark::State& state, const Lmb::ByteShuffle& shuffle)
{
    const std::vector<uint8_t> source(kPixels * shuffle.sourceStep);
    // Each shuffle gets rows of 1920 × 4 = 7680 bytes, whatever its source step.
    PackPictures(state, kWidth * kWidestPixel,
                 [&](const RowKernels& kernels, int pixel, uint8_t* destination) {
                     kernels.shuffle(&source[pixel * shuffle.sourceStep], destination, kWidth, shuffle);
                 });
}

void EveryVariant(benchmark::internal::Benchmark* cases)
{
    // `DenseRange` includes its upper end, hence the `- 1`: three variants give the arguments 0, 1
    // and 2.
    cases->DenseRange(0, std::ssize(Lmb::AvailableRowKernels()) - 1)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Pack, v210, &RowKernels::packV210, Lmb::V210Bytes(kWidth))->Apply(EveryVariant);
BENCHMARK_CAPTURE(Pack, UYVY, &RowKernels::packUYVY, 2 * kWidth)->Apply(EveryVariant);
BENCHMARK_CAPTURE(Pack, YUYV, &RowKernels::packYUYV, 2 * kWidth)->Apply(EveryVariant);
BENCHMARK_CAPTURE(Shuffle, ARGB, {4, {3, 2, 1, 0}})->Apply(EveryVariant);
BENCHMARK_CAPTURE(Shuffle, RGB, {3, {2, 1, 0, Lmb::ByteShuffle::kOpaque}})->Apply(EveryVariant);

} // namespace
