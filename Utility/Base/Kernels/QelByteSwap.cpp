#include "QelByteSwap.h"

#include "CQelCpuFeatures.h"
#include "QelVectors.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace QelVectors;

namespace {

constexpr size_t kSwapStep = 64;

constexpr size_t BytesIn(uint32_t wordCount)
{
    return wordCount * sizeof(uint32_t);
}

template <Access kAccess>
[[gnu::target("avx2")]] void ShuffleAVX2(uint8_t* destination, const uint8_t* source, uint32_t wordCount,
                                         const QelShuffleMask& mask)
{
    const __m256i order = _mm256_broadcastsi128_si256(Load128<Access::Unaligned>(mask.data()));
    for (size_t step = 0; step < BytesIn(wordCount); step += kSwapStep)
        for (size_t at = step; at < step + kSwapStep; at += sizeof(__m256i))
            Store256<kAccess>(destination + at, _mm256_shuffle_epi8(Load256<kAccess>(source + at), order));
}

template <Access kAccess>
[[gnu::target("ssse3")]] void ShuffleSSSE3(uint8_t* destination, const uint8_t* source, uint32_t wordCount,
                                           const QelShuffleMask& mask)
{
    const __m128i order = Load128<Access::Unaligned>(mask.data());
    for (size_t step = 0; step < BytesIn(wordCount); step += kSwapStep)
        for (size_t at = step; at < step + kSwapStep; at += sizeof(__m128i))
            Store128<kAccess>(destination + at, _mm_shuffle_epi8(Load128<kAccess>(source + at), order));
}

__m128i Swapped16(__m128i units)
{
    return _mm_or_si128(_mm_slli_epi16(units, CHAR_BIT), _mm_srli_epi16(units, CHAR_BIT));
}

__m128i Swapped32(__m128i units)
{
    constexpr int kExchangeNeighbours = _MM_SHUFFLE(2, 3, 0, 1);
    return Swapped16(
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(units, kExchangeNeighbours), kExchangeNeighbours));
}

template <Access kAccess, __m128i (&Swapped)(__m128i)>
void SwapSSE2(uint8_t* destination, const uint8_t* source, uint32_t wordCount)
{
    for (size_t step = 0; step < BytesIn(wordCount); step += kSwapStep)
        for (size_t at = step; at < step + kSwapStep; at += sizeof(__m128i))
            Store128<kAccess>(destination + at, Swapped(Load128<kAccess>(source + at)));
}

template <size_t kUnitSize>
void SwapUnits(uint8_t* destination, const uint8_t* source, size_t byteCount)
{
    for (size_t at = 0; at < byteCount; at += kUnitSize) {
        std::array<uint8_t, kUnitSize> unit;
        std::memcpy(unit.data(), source + at, kUnitSize);
        std::ranges::reverse_copy(unit, destination + at);
    }
}

template <Access kAccess>
QelByteSwapKernel& BestKernel(QelByteSwapKernel& withoutShuffles)
{
    const CQelCpuFeatures& features = CQelCpuFeatures::GetInstance();
    if (features.IsEnabledSecond(QelCpuFeature::AVX2)) return ShuffleAVX2<kAccess>;
    if (features.IsEnabledSecond(QelCpuFeature::SSSE3)) return ShuffleSSSE3<kAccess>;
    return withoutShuffles;
}

template <size_t kUnitSize>
void SwapInPlace(uint8_t* data, uint32_t unitCount, QelByteSwapKernel& aligned, QelByteSwapKernel& unaligned,
                 const QelShuffleMask& mask)
{
    // The wider alignment, whatever the features say now: they may have changed since the kernel was chosen.
    QelByteSwapKernel& kernel = IsAligned(data, sizeof(__m256i)) ? aligned : unaligned;
    const size_t size = unitCount * kUnitSize;
    const size_t steps = size - size % kSwapStep;
    kernel(data, data, static_cast<uint32_t>(steps / sizeof(uint32_t)), mask);
    SwapUnits<kUnitSize>(data + steps, data + steps, size - steps);
}

} // namespace

void ByteSwapShuffleAVX2Aligned(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask& mask)
{
    ShuffleAVX2<Access::Aligned>(to, from, words, mask);
}

void ByteSwapShuffleAVX2Unaligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                  const QelShuffleMask& mask)
{
    ShuffleAVX2<Access::Unaligned>(to, from, words, mask);
}

void ByteSwapShuffleSSSE3Aligned(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask& mask)
{
    ShuffleSSSE3<Access::Aligned>(to, from, words, mask);
}

void ByteSwapShuffleSSSE3Unaligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                   const QelShuffleMask& mask)
{
    ShuffleSSSE3<Access::Unaligned>(to, from, words, mask);
}

void ByteSwap16SSE2Aligned(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask&)
{
    SwapSSE2<Access::Aligned, Swapped16>(to, from, words);
}

void ByteSwap16SSE2Unaligned(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask&)
{
    SwapSSE2<Access::Unaligned, Swapped16>(to, from, words);
}

void ByteSwap32SSE2(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask&)
{
    SwapSSE2<Access::Aligned, Swapped32>(to, from, words);
}

void ByteSwap16Scalar(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask&)
{
    SwapUnits<sizeof(uint16_t)>(to, from, BytesIn(words));
}

void ByteSwap32Scalar(uint8_t* to, const uint8_t* from, uint32_t words, const QelShuffleMask&)
{
    SwapUnits<sizeof(uint32_t)>(to, from, BytesIn(words));
}

void CpuDispatchByteSwap16Aligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                  const QelShuffleMask& mask)
{
    static QelByteSwapKernel& kernel = BestKernel<Access::Aligned>(ByteSwap16SSE2Aligned);
    kernel(to, from, words, mask);
}

void CpuDispatchByteSwap16Unaligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                    const QelShuffleMask& mask)
{
    static QelByteSwapKernel& kernel = BestKernel<Access::Unaligned>(ByteSwap16SSE2Unaligned);
    kernel(to, from, words, mask);
}

void CpuDispatchByteSwap32Aligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                  const QelShuffleMask& mask)
{
    static QelByteSwapKernel& kernel = BestKernel<Access::Aligned>(ByteSwap32SSE2);
    kernel(to, from, words, mask);
}

void CpuDispatchByteSwap32Unaligned(uint8_t* to, const uint8_t* from, uint32_t words,
                                    const QelShuffleMask& mask)
{
    static QelByteSwapKernel& kernel = BestKernel<Access::Unaligned>(ByteSwap32Scalar);
    kernel(to, from, words, mask);
}

void ByteSwap16InPlace(uint8_t* data, uint32_t unitCount)
{
    SwapInPlace<sizeof(uint16_t)>(data, unitCount, CpuDispatchByteSwap16Aligned,
                                  CpuDispatchByteSwap16Unaligned, kQelByteSwap16Mask);
}

void ByteSwap32InPlace(uint8_t* data, uint32_t unitCount)
{
    SwapInPlace<sizeof(uint32_t)>(data, unitCount, CpuDispatchByteSwap32Aligned,
                                  CpuDispatchByteSwap32Unaligned, kQelByteSwap32Mask);
}
