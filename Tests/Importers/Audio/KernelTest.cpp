/*
 * Compares the kernel variants for sample conversion and channel spreading with plain reference
 * results, running those whose CPU feature is detected on this machine. Conversions must match
 * ConvertSamplesOneByOne bit for bit, while ExpectSpread checks the spreads, whether called
 * directly or through Deinterleave. The last test feeds CpuInfo with invented processor answers,
 * so that the choice of a kernel can be tested apart from the machine at hand.
 */
#include "AudioKernelDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

using namespace Importer;

namespace {

TEST(AudioKernels, EveryConversionThatRunsHereEqualsTheScalarFormula)
{
    constexpr size_t kCount = 96;
    std::mt19937 random(5);
    for (uint32_t code = 1; code <= 11; ++code) {
        const SampleFormat format{code};
        // Misaligned, and ending with its allocation, so that a sanitizer sees any read beyond it.
        std::vector<uint8_t> source(1 + kCount * BytesPerSample(format));
        // The generator goes in by reference because a copy would leave it unadvanced, and each
        // format would start with the same bytes.
        std::ranges::generate(source, std::ref(random));
        // The extra element keeps its 7 in both arrays unless a kernel writes past the end. The
        // comparison is by bytes, since random input can hold NaNs, which are unequal to
        // themselves.
        std::vector<float> expected(kCount + 1, 7);
        ConvertSamplesOneByOne(format, expected.data(), &source[1], kCount, BytesPerSample(format));

        ASSERT_EQ(KernelVariants(format).back().needs, CpuFeature::SSE2);
        for (const auto& [needs, kernel] : KernelVariants(format)) {
            // Running a kernel whose instructions the processor lacks would end the test program.
            if (!GetCpuInfo().IsDetected(needs)) continue;
            std::vector<float> converted(kCount + 1, 7);
            kernel(converted.data(), &source[1], kCount);
            EXPECT_EQ(std::memcmp(converted.data(), expected.data(), expected.size() * sizeof(float)), 0)
                << "format " << code << ", feature " << static_cast<int>(needs);
        }
    }
}

// Spreads frames whose floats count up, and checks each place of each channel, also those not to be written.
void ExpectSpread(size_t width, size_t stride, size_t frames, const auto& spread)
{
    constexpr size_t kOffset = 3;
    // The last frame has no padding after it, so a kernel that loads a whole stride there reads
    // beyond the allocation.
    std::vector<float> source((frames - 1) * stride + width);
    std::iota(source.begin(), source.end(), 0.0f);
    std::vector channels(width, std::vector<float>(kOffset + frames + 1, -1));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());

    spread(pointers, source.data(), kOffset);
    // For i below kOffset the unsigned subtraction wraps to a huge number, so one comparison
    // covers the untouched places on both sides: with 5 frames, 3 to 7 are written, while 0 to 2
    // and 8 keep -1.
    for (size_t c = 0; c < width; ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            ASSERT_EQ(channels[c][i], i - kOffset < frames ? source[(i - kOffset) * stride + c] : -1)
                << width << " of " << stride << ": channel " << c << " at " << i;
}

TEST(AudioKernels, EverySpreadThatRunsHereTransposes)
{
    constexpr size_t kFrames = 64;
    const std::tuple<Spread, size_t, size_t> cases[] = {
        {Spread::One, 1, 1},       {Spread::OneOfMany, 1, 3}, {Spread::Two, 2, 2},
        {Spread::TwoOfMany, 2, 7}, {Spread::Four, 4, 4},      {Spread::FourOfMany, 4, 5},
        {Spread::Six, 6, 6},       {Spread::Eight, 8, 8},     {Spread::EightOfMany, 8, 11}};
    for (const auto& [spread, width, stride] : cases)
        for (const auto& [needs, kernel] : KernelVariants(spread))
            if (GetCpuInfo().IsDetected(needs))
                ExpectSpread(width, stride, kFrames, [&](auto& channels, const float* source, size_t offset) {
                    kernel(channels.data(), source, kFrames, stride, offset);
                });
}

TEST(AudioKernels, DeinterleavesAnyChannelCountAndLength)
{
    // Widths beyond 8 have no spread of their own in the table above, and neither length is a
    // multiple of 8.
    for (size_t width = 1; width <= 23; ++width)
        for (const size_t frames : {5, 100})
            ExpectSpread(width, width, frames, [&](auto& channels, const float* source, size_t offset) {
                AudioKernelDispatch::Deinterleave(channels, source, frames, offset);
            });
}

CpuProbe ProbeOfFullProcessor(uint64_t savedStates)
{
    const auto cpuid = [](uint32_t leaf) -> ProcessorQueries::Registers {
        // Leaf 0 answers 7 and leaf 0x80000000 answers 0x80000007, each as the highest leaf of its
        // range; the other registers have every feature bit set.
        return {leaf == 1 ? 0x00a20f12 : leaf + 7, ~0u, ~0u, ~0u};
    };
    return CpuFeatureProbe({cpuid, [=] { return savedStates; }});
}

TEST(AudioKernels, TheChoiceFollowsWhatProcessorAndSystemSupport)
{
    const auto packed = KernelVariants(SampleFormat::Signed24);
    const auto featureChosen = [&](const CpuInfo& cpu) {
        // The search needs no check for a miss, because the kernel was chosen from this same list.
        return std::ranges::find(packed, ChooseKernel(packed, cpu), &KernelVariant<ConversionKernel>::kernel)
            ->needs;
    };
    CpuInfo full(ProbeOfFullProcessor(0b111));
    // From 0x00a20f12, the family is 15 + 10 = 25, the model 2 * 16 + 1 = 0x21 and the stepping 2.
    EXPECT_EQ(std::tuple(full.family, full.model, full.stepping), std::tuple(25u, 0x21u, 2u));
    EXPECT_EQ(featureChosen(full), CpuFeature::XOP);
    EXPECT_TRUE(full.Disable(CpuFeature::XOP));
    EXPECT_EQ(featureChosen(full), CpuFeature::AVX2);

    // The processor claims the same features as before, but bit 2 of the saved states is clear,
    // which rules out XOP and AVX2 alike.
    CpuInfo withoutWideRegisters(ProbeOfFullProcessor(0b011));
    EXPECT_EQ(featureChosen(withoutWideRegisters), CpuFeature::SSSE3);
    EXPECT_FALSE(withoutWideRegisters.Disable(CpuFeature::AVX2));
}

} // namespace
