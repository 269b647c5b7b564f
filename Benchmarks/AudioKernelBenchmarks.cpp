// The kernels that this processor chooses, each beside the plain loop that it replaces.
#include "AudioKernelDispatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using Importer::SampleFormat;

// About what the audio handler converts at a time.
constexpr size_t kFrames = 16 << 10;

// The values are also the benchmark argument: `BothWays` registers 0 and 1, and `state.range()`
// hands them back to be compared with `kKernel`.
enum Way { kOneByOne, kKernel };

// Source and destination are made before the timed loop, so their allocation isn't counted. Both
// branches get the same buffers and the same `kFrames`, which makes the two results comparable.
void Convert(benchmark::State& state, SampleFormat format)
{
    const size_t bytes = BytesPerSample(format);
    const std::vector<uint8_t> source(kFrames * bytes);
    std::vector<float> destination(kFrames);
    for ([[maybe_unused]] auto step : state) {
        if (state.range() == kKernel)
            Importer::AudioKernelDispatch::Convert(format, destination.data(), source.data(), kFrames);
        else
            ConvertSamplesOneByOne(format, destination.data(), source.data(), kFrames, bytes);
        // Nothing reads the destination, so this tells the compiler that its memory may be
        // observed; otherwise it could drop the writes being measured.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::ssize(destination));
}

void Deinterleave(benchmark::State& state, size_t channelCount)
{
    // Interleaved samples: with 6 channels, 16,384 frames take 98,304 floats.
    const std::vector<float> source(kFrames * channelCount);
    std::vector buffers(channelCount, std::vector<float>(kFrames));
    std::vector<float*> channels(channelCount);
    // These pointers lead into `buffers`, so its vectors must not be resized or destroyed while
    // `channels` is in use.
    std::ranges::transform(buffers, channels.begin(), [](auto& buffer) { return buffer.data(); });

    for ([[maybe_unused]] auto step : state) {
        // The plain way makes one pass over the source for each channel: channel 2 of 6 starts at
        // `source[2]` and takes every sixth float.
        if (state.range() == kKernel)
            Importer::AudioKernelDispatch::Deinterleave(channels, source.data(), kFrames, 0);
        else
            for (size_t channel = 0; channel < channelCount; ++channel)
                Importer::CopyChannel(channels[channel], &source[channel], kFrames, channelCount);
        benchmark::ClobberMemory();
    }
    // Counts samples of all channels and not frames, so that rates for different channel counts
    // can be compared.
    state.SetItemsProcessed(state.iterations() * std::ssize(source));
}

void BothWays(benchmark::internal::Benchmark* cases)
{
    cases->ArgName("kernel")->Arg(kOneByOne)->Arg(kKernel);
}

BENCHMARK_CAPTURE(Convert, Unsigned8, SampleFormat::Unsigned8)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Signed16, SampleFormat::Signed16)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Signed16BigEndian, SampleFormat::Signed16BigEndian)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Signed24, SampleFormat::Signed24)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Signed24BigEndian, SampleFormat::Signed24BigEndian)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Signed32, SampleFormat::Signed32)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Float32BigEndian, SampleFormat::Float32BigEndian)->Apply(BothWays);
BENCHMARK_CAPTURE(Convert, Float64, SampleFormat::Float64)->Apply(BothWays);

BENCHMARK_CAPTURE(Deinterleave, 2, 2)->Apply(BothWays);
BENCHMARK_CAPTURE(Deinterleave, 6, 6)->Apply(BothWays);
BENCHMARK_CAPTURE(Deinterleave, 8, 8)->Apply(BothWays);
BENCHMARK_CAPTURE(Deinterleave, 15, 15)->Apply(BothWays);

} // namespace
