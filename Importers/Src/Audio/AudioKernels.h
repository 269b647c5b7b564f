// The vector kernels that convert samples to floats and spread frames over channels. Each is compiled for its
// own instruction set alone, so the module still loads on a processor that has only SSE2.
#pragma once

#include "CpuInfo.h"
#include "SampleFormat.h"

#include <span>

namespace Importer {

// The count is a multiple of ConversionBlock.
using ConversionKernel = void (*)(float* destination, const uint8_t* source, size_t count);

// Channel c gets the c-th float of every frame, from `offset` on. Frames are `stride` floats apart, and their
// count is a multiple of SpreadBlock.
using SpreadKernel = void (*)(float* const* channels, const float* source, size_t frames, size_t stride,
                              size_t offset);

// How many channels a kernel spreads. Those "of many" pick a group out of wider frames.
enum class Spread { One, OneOfMany, Two, TwoOfMany, Four, FourOfMany, Six, Eight, EightOfMany, Count };

constexpr size_t ConversionBlock(SampleFormat format)
{
    return format == SampleFormat::Float64 ? 16 : 32;
}

constexpr size_t SpreadBlock(size_t channelsInFrame)
{
    return channelsInFrame <= 2 ? 32 : 8;
}

template <typename Kernel>
struct KernelVariant {
    CpuFeature needs;
    Kernel kernel;
};

// In order of choice, and the last needs only SSE2. Empty for a format without kernels.
std::span<const KernelVariant<ConversionKernel>> KernelVariants(SampleFormat format);
std::span<const KernelVariant<SpreadKernel>> KernelVariants(Spread spread);

} // namespace Importer
