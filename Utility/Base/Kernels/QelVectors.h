// Loads and stores for the kernels, which come in aligned and unaligned forms of one body.
#pragma once

#include <cstdint>

#include <immintrin.h>

namespace QelVectors {

enum class Access { Aligned, Unaligned };

inline bool IsAligned(const void* address, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(address) % alignment == 0;
}

template <Access kAccess>
__m128i Load128(const void* source)
{
    const auto* vector = static_cast<const __m128i*>(source);
    return kAccess == Access::Aligned ? _mm_load_si128(vector) : _mm_loadu_si128(vector);
}

template <Access kAccess>
void Store128(void* destination, __m128i value)
{
    auto* vector = static_cast<__m128i*>(destination);
    kAccess == Access::Aligned ? _mm_store_si128(vector, value) : _mm_storeu_si128(vector, value);
}

template <Access kAccess>
[[gnu::target("avx")]] __m256i Load256(const void* source)
{
    const auto* vector = static_cast<const __m256i*>(source);
    return kAccess == Access::Aligned ? _mm256_load_si256(vector) : _mm256_loadu_si256(vector);
}

template <Access kAccess>
[[gnu::target("avx")]] void Store256(void* destination, __m256i value)
{
    auto* vector = static_cast<__m256i*>(destination);
    kAccess == Access::Aligned ? _mm256_store_si256(vector, value) : _mm256_storeu_si256(vector, value);
}

} // namespace QelVectors
