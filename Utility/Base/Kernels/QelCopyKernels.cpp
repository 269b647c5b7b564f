#include "QelCopyKernels.h"

#include "QelRounding.h"
#include "QelVectors.h"

#include <algorithm>

using namespace QelVectors;

namespace {

constexpr size_t kVectorsPerBlock = 4;
constexpr size_t kFirstPrefetch = 128;
constexpr size_t kNarrowPrefetch = 256;
constexpr size_t kWidePrefetch = 512;
constexpr size_t kElementsPerStep = 16;
constexpr size_t kNarrowLanes = sizeof(__m128i) / sizeof(uint32_t);
constexpr size_t kWideLanes = sizeof(__m256i) / sizeof(uint32_t);

// The address may lie beyond the buffer, where a pointer must not go.
void Prefetch(const void* address, size_t distance)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(address) + distance), _MM_HINT_T0);
}

template <Access kLoads>
void CopyBlocksSSE(uint8_t* destination, const uint8_t* source, uint64_t byteCount)
{
    constexpr size_t kBlock = kVectorsPerBlock * sizeof(__m128i);
    for (uint64_t block = 0; block < byteCount; block += kBlock) {
        Prefetch(source + block, kNarrowPrefetch);
        for (uint64_t at = block; at < block + kBlock; at += sizeof(__m128i))
            Store128<Access::Aligned>(destination + at, Load128<kLoads>(source + at));
    }
}

template <Access kLoads>
[[gnu::target("avx")]] void CopyBlocksAVX(uint8_t* destination, const uint8_t* source, uint64_t byteCount)
{
    constexpr size_t kBlock = kVectorsPerBlock * sizeof(__m256i);
    for (uint64_t block = 0; block < byteCount; block += kBlock) {
        Prefetch(source + block, kWidePrefetch);
        for (uint64_t at = block; at < block + kBlock; at += sizeof(__m256i))
            Store256<Access::Aligned>(destination + at, Load256<kLoads>(source + at));
    }
}

// Single bytes up to an aligned destination, then whole blocks, then single bytes again.
template <size_t kVectorSize, auto& CopyAlignedBlocks, auto& CopyUnalignedBlocks>
void CopyAroundBlocks(uint8_t* destination, const uint8_t* source, uint64_t byteCount)
{
    Prefetch(source, kFirstPrefetch);
    const uint64_t head =
        std::min(byteCount, QelPaddingTo(reinterpret_cast<uintptr_t>(destination), kVectorSize));
    const uint64_t tail = (byteCount - head) % (kVectorsPerBlock * kVectorSize);
    auto& copyBlocks = IsAligned(source + head, kVectorSize) ? CopyAlignedBlocks : CopyUnalignedBlocks;
    std::copy_n(source, head, destination);
    copyBlocks(destination + head, source + head, byteCount - head - tail);
    std::copy_n(source + byteCount - tail, tail, destination + byteCount - tail);
}

// Inlined into each kernel, it is encoded with that kernel's instruction set.
[[gnu::always_inline]] inline void DuplicateStepNarrow(uint32_t* destination, const uint32_t* source)
{
    for (size_t at = 0; at < kElementsPerStep; at += kNarrowLanes) {
        const __m128i elements = Load128<Access::Unaligned>(source + at);
        Store128<Access::Unaligned>(destination + 2 * at, _mm_unpacklo_epi32(elements, elements));
        Store128<Access::Unaligned>(destination + 2 * at + kNarrowLanes,
                                    _mm_unpackhi_epi32(elements, elements));
    }
}

[[gnu::target("avx2")]] void DuplicateStepWide(uint32_t* destination, const uint32_t* source)
{
    const __m256i lowTwice = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i highTwice = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    for (size_t at = 0; at < kElementsPerStep; at += kWideLanes) {
        const __m256i elements = Load256<Access::Unaligned>(source + at);
        uint32_t* const pairs = destination + 2 * at;
        Store256<Access::Unaligned>(pairs, _mm256_permutevar8x32_epi32(elements, lowTwice));
        Store256<Access::Unaligned>(pairs + kWideLanes, _mm256_permutevar8x32_epi32(elements, highTwice));
    }
}

template <auto& DuplicateStep>
[[gnu::always_inline]] inline void DuplicateInSteps(uint32_t* destination, const uint32_t* source,
                                                    uint64_t sourceBytes)
{
    constexpr size_t kStepBytes = kElementsPerStep * sizeof(uint32_t);
    for (; sourceBytes >= kStepBytes; sourceBytes -= kStepBytes) {
        Prefetch(source, kNarrowPrefetch);
        DuplicateStep(destination, source);
        source += kElementsPerStep;
        destination += 2 * kElementsPerStep;
    }
    Duplicate32Scalar(destination, source, sourceBytes);
}

template <Access kStores>
void FillPatterns(uint8_t* destination, const QelPattern48& pattern, uint64_t count)
{
    for (; count > 0; --count, destination += pattern.size())
        for (size_t at = 0; at < pattern.size(); at += sizeof(__m128i))
            Store128<kStores>(destination + at, Load128<Access::Unaligned>(&pattern[at]));
}

} // namespace

void CopyMemorySSE(uint8_t* destination, const uint8_t* source, uint64_t byteCount)
{
    CopyAroundBlocks<sizeof(__m128i), CopyBlocksSSE<Access::Aligned>, CopyBlocksSSE<Access::Unaligned>>(
        destination, source, byteCount);
}

void CopyMemoryAVX(uint8_t* destination, const uint8_t* source, uint64_t byteCount)
{
    CopyAroundBlocks<sizeof(__m256i), CopyBlocksAVX<Access::Aligned>, CopyBlocksAVX<Access::Unaligned>>(
        destination, source, byteCount);
}

void Duplicate32Scalar(uint32_t* destination, const uint32_t* source, uint64_t sourceBytes)
{
    for (uint64_t i = 0; i < sourceBytes / sizeof(uint32_t); ++i)
        destination[2 * i] = destination[2 * i + 1] = source[i];
}

void Duplicate32SSE2(uint32_t* destination, const uint32_t* source, uint64_t sourceBytes)
{
    DuplicateInSteps<DuplicateStepNarrow>(destination, source, sourceBytes);
}

[[gnu::target("avx")]] void Duplicate32AVX(uint32_t* destination, const uint32_t* source,
                                           uint64_t sourceBytes)
{
    DuplicateInSteps<DuplicateStepNarrow>(destination, source, sourceBytes);
}

[[gnu::target("avx2")]] void Duplicate32AVX2(uint32_t* destination, const uint32_t* source,
                                             uint64_t sourceBytes)
{
    DuplicateInSteps<DuplicateStepWide>(destination, source, sourceBytes);
}

void FillPattern48(uint8_t* destination, const QelPattern48& pattern, uint64_t repeats)
{
    // A copy can't alias the destination, so it stays in registers.
    const QelPattern48 local = pattern;
    if (IsAligned(destination, sizeof(__m128i)))
        FillPatterns<Access::Aligned>(destination, local, 2 * repeats);
    else
        FillPatterns<Access::Unaligned>(destination, local, 2 * repeats);
}
