/*
 * Splits interleaved float frames into one array per channel, with variants for different
 * instruction sets. The Spread kernels for one and two channels assume packed frames and ignore
 * the stride, while the Pick kernels step by it and can take a few channels out of wider frames.
 * KernelVariants gives the variants for a spread, and whoever calls one must first make sure that
 * the CPU has its feature. No kernel has a loop for leftovers: each works in steps of 4 or 8
 * frames, so 10 frames are handled as 12 or 16, and source and outputs need room for that.
 */
#include "AudioKernels.h"

// XOP is declared with the others only in the compilers' own collective headers.
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <x86intrin.h>
#endif

namespace Importer {
namespace {

constexpr size_t kQuad = 4;
constexpr size_t kOctet = 8;
// Each takes two lanes from the first operand and then two from the second. From L0 R0 L1 R1 and
// L2 R2 L3 R3, the even lanes give L0 L1 L2 L3 and the odd ones R0 R1 R2 R3.
constexpr int kEvenLanes = _MM_SHUFFLE(2, 0, 2, 0);
constexpr int kOddLanes = _MM_SHUFFLE(3, 1, 3, 1);

// ---- One channel

void SpreadOneSSE2(float* const* channels, const float* source, size_t frames, size_t, size_t offset)
{
    // The offset counts frames and moves only the output; the source must already point at the
    // first frame to convert.
    float* const channel = channels[0] + offset;
    for (size_t i = 0; i < frames; i += kQuad)
        _mm_storeu_ps(channel + i, _mm_loadu_ps(source + i));
}

// The target attribute allows AVX in this function alone, so the rest of the file can be built for
// a lesser CPU.
[[gnu::target("avx")]] void SpreadOneAVX(float* const* channels, const float* source, size_t frames, size_t,
                                         size_t offset)
{
    float* const channel = channels[0] + offset;
    for (size_t i = 0; i < frames; i += kOctet)
        _mm256_storeu_ps(channel + i, _mm256_loadu_ps(source + i));
}

void PickOneSSE2(float* const* channels, const float* source, size_t frames, size_t stride, size_t offset)
{
    float* const channel = channels[0] + offset;
    for (size_t i = 0; i < frames; i += kQuad) {
        // The stride counts floats, not bytes. With six channels, one step picks floats 0, 6, 12
        // and 18, and the caller chooses the channel by where the source points.
        const float* frame = source + i * stride;
        _mm_storeu_ps(channel + i,
                      _mm_setr_ps(frame[0], frame[stride], frame[2 * stride], frame[3 * stride]));
    }
}

[[gnu::target("sse4.1")]] void PickOneSSE41(float* const* channels, const float* source, size_t frames,
                                            size_t stride, size_t offset)
{
    float* const channel = channels[0] + offset;
    for (size_t i = 0; i < frames; i += kQuad) {
        const float* frame = source + i * stride;
        __m128 samples = _mm_load_ss(frame);
        // Lane 0 of the new sample goes to the lane named by the second number, and the final 0
        // clears no lanes.
        samples = _mm_insert_ps(samples, _mm_load_ss(frame + stride), _MM_MK_INSERTPS_NDX(0, 1, 0));
        samples = _mm_insert_ps(samples, _mm_load_ss(frame + 2 * stride), _MM_MK_INSERTPS_NDX(0, 2, 0));
        samples = _mm_insert_ps(samples, _mm_load_ss(frame + 3 * stride), _MM_MK_INSERTPS_NDX(0, 3, 0));
        _mm_storeu_ps(channel + i, samples);
    }
}

// ---- Two channels

void StorePairs(float* const* channels, size_t index, __m128 first, __m128 second)
{
    _mm_storeu_ps(channels[0] + index, _mm_shuffle_ps(first, second, kEvenLanes));
    _mm_storeu_ps(channels[1] + index, _mm_shuffle_ps(first, second, kOddLanes));
}

void SpreadTwoSSE2(float* const* channels, const float* source, size_t frames, size_t, size_t offset)
{
    for (size_t i = 0; i < frames; i += kQuad)
        StorePairs(channels, offset + i, _mm_loadu_ps(source + 2 * i), _mm_loadu_ps(source + 2 * i + kQuad));
}

// Wide shuffles stay within their halves, which leaves the middle quarters to be exchanged.
[[gnu::target("avx2")]] __m256 InOrder(__m256 quarters)
{
    // The even lanes of eight frames arrive as L0 L1 L4 L5 | L2 L3 L6 L7. Taking the quarters in
    // the order 0, 2, 1, 3 gives L0 to L7. The casts change no bits; they only let two floats move
    // as one double.
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(quarters), _MM_SHUFFLE(3, 1, 2, 0)));
}

[[gnu::target("avx2")]] void SpreadTwoAVX2(float* const* channels, const float* source, size_t frames, size_t,
                                           size_t offset)
{
    for (size_t i = 0; i < frames; i += kOctet) {
        const __m256 first = _mm256_loadu_ps(source + 2 * i);
        const __m256 second = _mm256_loadu_ps(source + 2 * i + kOctet);
        _mm256_storeu_ps(channels[0] + offset + i, InOrder(_mm256_shuffle_ps(first, second, kEvenLanes)));
        _mm256_storeu_ps(channels[1] + offset + i, InOrder(_mm256_shuffle_ps(first, second, kOddLanes)));
    }
}

[[gnu::target("xop")]] void SpreadTwoXOP(float* const* channels, const float* source, size_t frames, size_t,
                                         size_t offset)
{
    for (size_t i = 0; i < frames; i += kQuad) {
        const __m128 first = _mm_loadu_ps(source + 2 * i);
        const __m128 second = _mm_loadu_ps(source + 2 * i + kQuad);
        // Selectors 0 to 3 name lanes of the first operand and 4 to 7 those of the second.
        _mm_storeu_ps(channels[0] + offset + i,
                      _mm_permute2_ps(first, second, _mm_setr_epi32(0, 2, 4, 6), 0));
        _mm_storeu_ps(channels[1] + offset + i,
                      _mm_permute2_ps(first, second, _mm_setr_epi32(1, 3, 5, 7), 0));
    }
}

__m128 LoadTwoPairs(const float* frame, size_t stride)
{
    // Loads exactly two floats from each frame, giving the same A0 B0 A1 B1 order as packed
    // stereo, which StorePairs expects. A load of four would run past the end of the source when
    // the pair is the last in the last frame.
    return _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadu_si64(frame), _mm_loadu_si64(frame + stride)));
}

void PickTwoSSE2(float* const* channels, const float* source, size_t frames, size_t stride, size_t offset)
{
    for (size_t i = 0; i < frames; i += kQuad)
        StorePairs(channels, offset + i, LoadTwoPairs(source + i * stride, stride),
                   LoadTwoPairs(source + (i + 2) * stride, stride));
}

// ---- Four channels and more. These go by the stride, so they serve whole frames and groups alike.

void PickFourSSE2(float* const* channels, const float* source, size_t frames, size_t stride, size_t offset)
{
    for (size_t i = 0; i < frames; i += kQuad) {
        // Each row starts as four channels of one frame, and after the transposition holds four
        // frames of one channel.
        __m128 rows[kQuad];
        for (size_t row = 0; row < kQuad; ++row)
            rows[row] = _mm_loadu_ps(source + (i + row) * stride);
        _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
        for (size_t row = 0; row < kQuad; ++row)
            _mm_storeu_ps(channels[row] + offset + i, rows[row]);
    }
}

// Transposes the lower and the upper 4 by 4 halves separately. With rows a, b, c and d, unpacking
// gives a0 b0 a1 b1 and c0 d0 c1 d1, whose low pairs form a0 b0 c0 d0 and whose high pairs form a1
// b1 c1 d1.
[[gnu::target("avx")]] void TransposeHalves(__m256 (&rows)[kQuad])
{
    constexpr int kLowPairs = _MM_SHUFFLE(1, 0, 1, 0);
    constexpr int kHighPairs = _MM_SHUFFLE(3, 2, 3, 2);

    const __m256 upperLeft = _mm256_unpacklo_ps(rows[0], rows[1]);
    const __m256 upperRight = _mm256_unpackhi_ps(rows[0], rows[1]);
    const __m256 lowerLeft = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 lowerRight = _mm256_unpackhi_ps(rows[2], rows[3]);
    rows[0] = _mm256_shuffle_ps(upperLeft, lowerLeft, kLowPairs);
    rows[1] = _mm256_shuffle_ps(upperLeft, lowerLeft, kHighPairs);
    rows[2] = _mm256_shuffle_ps(upperRight, lowerRight, kLowPairs);
    rows[3] = _mm256_shuffle_ps(upperRight, lowerRight, kHighPairs);
}

// Puts frames i to i + 3 in the lower halves and the next four in the upper ones, so that each
// transposed row is eight successive samples of one channel. With a stride of 6, row 1 first loads
// from floats 6 and 30.
[[gnu::target("avx")]] void PickFourAVX(float* const* channels, const float* source, size_t frames,
                                        size_t stride, size_t offset)
{
    for (size_t i = 0; i < frames; i += kOctet) {
        __m256 rows[kQuad];
        for (size_t row = 0; row < kQuad; ++row)
            rows[row] = _mm256_loadu2_m128(source + (i + row + kQuad) * stride, source + (i + row) * stride);
        TransposeHalves(rows);
        for (size_t row = 0; row < kQuad; ++row)
            _mm256_storeu_ps(channels[row] + offset + i, rows[row]);
    }
}

// Here a row is one frame of eight channels, so a step covers only four frames. After the
// transposition, the lower half of each row belongs to one of channels 0 to 3 and the upper half
// to the channel four above it.
[[gnu::target("avx")]] void PickEightAVX(float* const* channels, const float* source, size_t frames,
                                         size_t stride, size_t offset)
{
    for (size_t i = 0; i < frames; i += kQuad) {
        __m256 rows[kQuad];
        for (size_t row = 0; row < kQuad; ++row)
            rows[row] = _mm256_loadu_ps(source + (i + row) * stride);
        TransposeHalves(rows);
        for (size_t row = 0; row < kQuad; ++row)
            _mm256_storeu2_m128(channels[row + kQuad] + offset + i, channels[row] + offset + i, rows[row]);
    }
}

// Two passes over the same frames: the second kernel gets both pointers moved on by four channels,
// with stride and offset unchanged. The passes may differ in step, so the larger one decides how
// much room is needed: for 12 frames, PickFourAVX covers 16 and PickTwoSSE2 covers 12.
template <SpreadKernel FirstFour, SpreadKernel Rest>
void PickFourAndMore(float* const* channels, const float* source, size_t frames, size_t stride, size_t offset)
{
    FirstFour(channels, source, frames, stride, offset);
    Rest(channels + kQuad, source + kQuad, frames, stride, offset);
}

// ---- The table

using Spreader = KernelVariant<SpreadKernel>;

// SSE2 ends each of these tables as the least demanding variant, so keep it last when adding
// others.
constexpr Spreader kOne[] = {{CpuFeature::AVX, SpreadOneAVX}, {CpuFeature::SSE2, SpreadOneSSE2}};
constexpr Spreader kOneOfMany[] = {{CpuFeature::SSE41, PickOneSSE41}, {CpuFeature::SSE2, PickOneSSE2}};
constexpr Spreader kTwo[] = {
    {CpuFeature::XOP, SpreadTwoXOP}, {CpuFeature::AVX2, SpreadTwoAVX2}, {CpuFeature::SSE2, SpreadTwoSSE2}};
constexpr Spreader kTwoOfMany[] = {{CpuFeature::SSE2, PickTwoSSE2}};
constexpr Spreader kFour[] = {{CpuFeature::AVX, PickFourAVX}, {CpuFeature::SSE2, PickFourSSE2}};
constexpr Spreader kFourOfMany[] = {{CpuFeature::SSE2, PickFourSSE2}};
constexpr Spreader kSix[] = {{CpuFeature::AVX, PickFourAndMore<PickFourAVX, PickTwoSSE2>},
                             {CpuFeature::SSE2, PickFourAndMore<PickFourSSE2, PickTwoSSE2>}};
constexpr Spreader kEight[] = {{CpuFeature::AVX, PickEightAVX},
                               {CpuFeature::SSE2, PickFourAndMore<PickFourSSE2, PickFourSSE2>}};

} // namespace

// The spans point at tables that live as long as the program, so callers may keep them.
std::span<const KernelVariant<SpreadKernel>> KernelVariants(Spread spread)
{
    switch (spread) {
    case Spread::One: return kOne;
    case Spread::OneOfMany: return kOneOfMany;
    case Spread::Two: return kTwo;
    case Spread::TwoOfMany: return kTwoOfMany;
    case Spread::Four: return kFour;
    case Spread::FourOfMany: return kFourOfMany;
    case Spread::Six: return kSix;
    // PickEightAVX and the SSE2 pair both go by the stride, so one table serves packed frames of
    // eight and groups of eight in wider ones.
    case Spread::Eight:
    case Spread::EightOfMany: return kEight;
    // A spread without a table gets an empty span, so a caller must be prepared to find no kernel.
    default: return {};
    }
}

} // namespace Importer
