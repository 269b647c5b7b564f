// Conversion and de-interleaving of any length: whole blocks go through the best kernel that the processor
// can run, and the rest one by one.
#pragma once

#include "AudioKernels.h"

namespace Importer {

template <typename Kernel>
Kernel ChooseKernel(std::span<const KernelVariant<Kernel>> variants, const CpuInfo& cpu)
{
    for (const auto& variant : variants)
        if (cpu.IsEnabled(variant.needs)) return variant.kernel;
    return variants.back().kernel;
}

// There is a slot for each operation. The first call through it chooses the kernel for all later ones.
namespace AudioKernelDispatch {

void Convert(SampleFormat format, float* destination, const uint8_t* source, size_t count);

// The source has one float for each of the channels in every frame.
void Deinterleave(std::span<float* const> channels, const float* source, size_t frames, size_t offset);

} // namespace AudioKernelDispatch

// Takes every stride-th float of the source.
void CopyChannel(float* destination, const float* source, size_t frames, size_t stride);

} // namespace Importer
