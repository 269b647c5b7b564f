#include "AudioKernelDispatch.h"

#include <algorithm>
#include <utility>

namespace Importer {
namespace {

constexpr auto kFirstWithKernels = static_cast<size_t>(SampleFormat::Signed8);
constexpr auto kLastWithKernels = static_cast<size_t>(SampleFormat::Float32BigEndian);

// The slots of the operations from First on. Each starts out holding its selector; threads that race to
// replace it all store the same kernel.
template <typename Kernel, typename Operation, size_t First, typename Indices>
struct Slots;

template <typename... Arguments, typename Operation, size_t First, size_t... Index>
struct Slots<void (*)(Arguments...), Operation, First, std::index_sequence<Index...>> {
    using Kernel = void (*)(Arguments...);

    static void Call(Operation operation, Arguments... arguments)
    {
        kernels[static_cast<size_t>(operation) - First].load(std::memory_order_relaxed)(arguments...);
    }

    template <size_t Slot>
    static void Select(Arguments... arguments)
    {
        const Kernel kernel =
            ChooseKernel(KernelVariants(static_cast<Operation>(First + Slot)), GetCpuInfo());
        kernels[Slot].store(kernel, std::memory_order_relaxed);
        kernel(arguments...);
    }

    static constinit inline std::array<std::atomic<Kernel>, sizeof...(Index)> kernels{&Select<Index>...};
};

using ConversionSlots = Slots<ConversionKernel, SampleFormat, kFirstWithKernels,
                              std::make_index_sequence<kLastWithKernels - kFirstWithKernels + 1>>;
using SpreadSlots =
    Slots<SpreadKernel, Spread, 0, std::make_index_sequence<static_cast<size_t>(Spread::Count)>>;

struct ChannelGroup {
    size_t channels;
    Spread spread;
};

constexpr ChannelGroup kWholeFrames[] = {
    {1, Spread::One}, {2, Spread::Two}, {4, Spread::Four}, {6, Spread::Six}, {8, Spread::Eight}};
constexpr ChannelGroup kPartsOfFrames[] = {
    {8, Spread::EightOfMany}, {4, Spread::FourOfMany}, {2, Spread::TwoOfMany}, {1, Spread::OneOfMany}};

void SpreadBlocks(std::span<float* const> channels, const float* source, size_t frames, size_t offset)
{
    const size_t stride = channels.size();
    const auto* whole = std::ranges::find(kWholeFrames, stride, &ChannelGroup::channels);
    if (whole != std::end(kWholeFrames))
        return SpreadSlots::Call(whole->spread, channels.data(), source, frames, stride, offset);

    size_t first = 0;
    for (const auto& [width, spread] : kPartsOfFrames)
        for (; first + width <= stride; first += width)
            SpreadSlots::Call(spread, &channels[first], source + first, frames, stride, offset);
}

} // namespace

void AudioKernelDispatch::Convert(SampleFormat format, float* destination, const uint8_t* source,
                                  size_t count)
{
    const auto code = static_cast<size_t>(format);
    const bool hasKernels = code >= kFirstWithKernels && code <= kLastWithKernels;
    const size_t inBlocks = hasKernels ? count - count % ConversionBlock(format) : 0;
    if (inBlocks > 0) ConversionSlots::Call(format, destination, source, inBlocks);

    const size_t bytes = BytesPerSample(format);
    ConvertSamplesOneByOne(format, destination + inBlocks, source + inBlocks * bytes, count - inBlocks,
                           bytes);
}

void AudioKernelDispatch::Deinterleave(std::span<float* const> channels, const float* source, size_t frames,
                                       size_t offset)
{
    const size_t stride = channels.size();
    const size_t inBlocks = frames - frames % SpreadBlock(stride);
    if (inBlocks > 0) SpreadBlocks(channels, source, inBlocks, offset);
    if (inBlocks == frames) return;
    for (size_t c = 0; c < stride; ++c)
        CopyChannel(channels[c] + offset + inBlocks, source + inBlocks * stride + c, frames - inBlocks,
                    stride);
}

void CopyChannel(float* destination, const float* source, size_t frames, size_t stride)
{
    for (size_t i = 0; i < frames; ++i)
        destination[i] = source[i * stride];
}

} // namespace Importer
