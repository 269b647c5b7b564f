/*
 * Packs planar 4:2:2 rows into V210 and into interleaved 8-bit pairs, and rearranges the bytes of
 * packed pixels. The work is done by plain loops or, where the processor has it, by AVX2, and
 * AvailableRowKernels offers both sets as tables of functions. An AVX2 function handles whole
 * blocks for as long as its loads stay inside the row, then passes the rest to its scalar
 * counterpart, so the two must agree byte for byte. Rows share no state, but streamed ones need
 * FinishStreamedRows before another thread reads them. Unpacking V210 and clearing its padding
 * have one scalar form.
 */
#include "RowKernels.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Lmb {
namespace {

constexpr int kV210Bits = 10;
constexpr int kV210SamplesPerWord = 3;
// Serial digital video reserves the codes 0 to 3 and 1020 to 1023 for timing signals.
constexpr uint16_t kV210Lowest = 4;
constexpr uint16_t kV210Highest = 1019;

using V210Group = std::array<uint32_t, kV210GroupBytes / sizeof(uint32_t)>;

// A group's twelve samples run U, Y, V, Y and so on, three to a word.
template <class Sample>
Sample& V210Sample(const PlanarRow<Sample>& group, int index)
{
    // Index 4 is u[1], 5 is y[2] and 6 is v[1].
    if (index % 2 == 1) return group.y[index / 2];
    return (index % 4 == 0 ? group.u : group.v)[index / 4];
}

int V210Shift(int index)
{
    return index % kV210SamplesPerWord * kV210Bits;
}

void PackV210Scalar(PlanarRow<const uint16_t> source, uint8_t* destination, int width)
{
    for (int x = 0; x < width; x += kV210GroupPixels, destination += kV210GroupBytes) {
        const int pixels = std::min(width - x, kV210GroupPixels);
        // An odd last pixel needs its V as well: 5 pixels take 11 samples, ending with v[2]. The
        // group's remaining bits stay 0. A width of 0 writes nothing, which suits the AVX2
        // version's call for the rest.
        const int samples = 2 * pixels + pixels % 2;
        V210Group words{};
        for (int index = 0; index < samples; ++index) {
            const uint32_t value = std::clamp(V210Sample(source.From(x), index), kV210Lowest, kV210Highest);
            words[index / kV210SamplesPerWord] |= value << V210Shift(index);
        }
        std::memcpy(destination, words.data(), kV210GroupBytes);
    }
}

template <bool kLumaFirst>
void PackPairsScalar(PlanarRow<const uint8_t> source, uint8_t* destination, int width)
{
    constexpr int kLumaOffset = kLumaFirst ? 0 : 1;
    constexpr int kChromaOffset = 1 - kLumaOffset;
    // With an odd width the last luma is written twice, so the destination must have room for the
    // width rounded up to even.
    for (int x = 0; x < width; x += 2, destination += 4) {
        destination[kLumaOffset] = source.y[x];
        destination[kLumaOffset + 2] = source.y[std::min(x + 1, width - 1)];
        destination[kChromaOffset] = source.u[x / 2];
        destination[kChromaOffset + 2] = source.v[x / 2];
    }
}

// From 3-byte pixels, the choice {2, 1, 0, kOpaque} turns 10, 20, 30 into 30, 20, 10, 255.
void ShuffleScalar(const uint8_t* source, uint8_t* destination, int width, const ByteShuffle& shuffle)
{
    for (int x = 0; x < width; ++x, source += shuffle.sourceStep) {
        for (const int from : shuffle.from)
            *destination++ = from == ByteShuffle::kOpaque ? UINT8_MAX : source[from];
    }
}

constexpr RowKernels kScalarKernels{"scalar",
                                    PackV210Scalar,
                                    PackPairsScalar<false>,
                                    PackPairsScalar<true>,
                                    PackPairsScalar<false>,
                                    PackPairsScalar<true>,
                                    ShuffleScalar};

#if defined(__x86_64__)

constexpr char kZeroByte = -1; // in a byte shuffle's control

__m128i Load128(const void* address)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(address));
}

// Four U samples, then four V samples.
__m128i LoadV210Chroma(const PlanarRow<const uint16_t>& row)
{
    return _mm_unpacklo_epi64(_mm_loadu_si64(row.u), _mm_loadu_si64(row.v));
}

// A sample's place in its word is a whole number of bytes, reached by the shuffle, and 0, 2 or 4 bits more,
// reached by the factor.
[[gnu::target("avx2")]] __m256i PlaceV210Samples(__m256i samples, __m128i factors, __m128i places)
{
    // The limits come before the product, which keeps 16 bits: 1019 * 16 = 16304 still fits.
    samples = _mm256_max_epu16(samples, _mm256_set1_epi16(kV210Lowest));
    samples = _mm256_min_epu16(samples, _mm256_set1_epi16(kV210Highest));
    samples = _mm256_mullo_epi16(samples, _mm256_broadcastsi128_si256(factors));
    return _mm256_shuffle_epi8(samples, _mm256_broadcastsi128_si256(places));
}

[[gnu::target("avx2")]] void Store256(uint8_t* destination, __m256i pixels)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), pixels);
}

[[gnu::target("avx2")]] void PackV210AVX2(PlanarRow<const uint16_t> source, uint8_t* destination, int width)
{
    constexpr char z = kZeroByte;
    // The first luma belongs at bit 10 of its word, one byte and 2 bits up, hence the factor 4 and
    // the places z, 0, 1, z. The first V belongs at bit 20, two bytes and 4 bits up, hence the
    // factor 16. Loaded samples beyond the group have the factor 0 and no place.
    const __m128i lumaFactors = _mm_setr_epi16(4, 1, 16, 4, 1, 16, 0, 0);
    const __m128i lumaPlaces = _mm_setr_epi8(z, 0, 1, z, 2, 3, 4, 5, z, 6, 7, z, 8, 9, 10, 11);
    const __m128i chromaFactors = _mm_setr_epi16(1, 4, 16, 0, 16, 1, 4, 0);
    const __m128i chromaPlaces = _mm_setr_epi8(0, 1, 8, 9, z, 2, 3, z, 10, 11, 4, 5, z, 12, 13, z);
    constexpr int kPixelsPacked = 2 * kV210GroupPixels;
    // The second group starts at pixel 6 and loads eight lumas, up to pixel 14, though it packs
    // six. A row of 12 pixels is therefore left to the scalar loop.
    constexpr int kPixelsLoaded = kPixelsPacked + 2;

    int x = 0;
    for (; x + kPixelsLoaded <= width; x += kPixelsPacked, destination += sizeof(__m256i)) {
        const auto first = source.From(x), second = source.From(x + kV210GroupPixels);
        const __m256i luma = _mm256_setr_m128i(Load128(first.y), Load128(second.y));
        const __m256i chroma = _mm256_setr_m128i(LoadV210Chroma(first), LoadV210Chroma(second));
        Store256(destination, _mm256_or_si256(PlaceV210Samples(luma, lumaFactors, lumaPlaces),
                                              PlaceV210Samples(chroma, chromaFactors, chromaPlaces)));
    }
    PackV210Scalar(source.From(x), destination, width - x);
}

template <bool kStreams>
[[gnu::target("avx2")]] void Write256(uint8_t* destination, __m256i pixels)
{
    if constexpr (kStreams)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), pixels);
    else
        Store256(destination, pixels);
}

// Thirty-two pixels at a time, with no lane crossings but the last.
template <bool kLumaFirst, bool kStreams = false>
[[gnu::target("avx2")]] void PackPairsAVX2(PlanarRow<const uint8_t> source, uint8_t* destination, int width)
{
    constexpr int kPixels = sizeof(__m256i);
    constexpr int kFirstHalves = 0x20;
    constexpr int kSecondHalves = 0x31;
    // A streaming store needs an aligned place.
    if (kStreams && reinterpret_cast<uintptr_t>(destination) % sizeof(__m256i) != 0)
        return PackPairsAVX2<kLumaFirst>(source, destination, width);
    int x = 0;
    for (; x + kPixels <= width; x += kPixels, destination += 2 * sizeof(__m256i)) {
        const auto row = source.From(x);
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.y));
        const __m128i u = Load128(row.u);
        const __m128i v = Load128(row.v);
        const __m256i chroma = _mm256_setr_m128i(_mm_unpacklo_epi8(u, v), _mm_unpackhi_epi8(u, v));
        // Unpacking works within each 128-bit lane, so low holds pixels 0 to 7 and 16 to 23, and
        // high the others. The permutes below join the first lanes, then the second, to restore
        // the order.
        const __m256i low =
            kLumaFirst ? _mm256_unpacklo_epi8(luma, chroma) : _mm256_unpacklo_epi8(chroma, luma);
        const __m256i high =
            kLumaFirst ? _mm256_unpackhi_epi8(luma, chroma) : _mm256_unpackhi_epi8(chroma, luma);
        Write256<kStreams>(destination, _mm256_permute2x128_si256(low, high, kFirstHalves));
        Write256<kStreams>(destination + sizeof(__m256i),
                           _mm256_permute2x128_si256(low, high, kSecondHalves));
    }
    PackPairsScalar<kLumaFirst>(source.From(x), destination, width - x);
}

[[gnu::target("avx2")]] void ShuffleAVX2(const uint8_t* source, uint8_t* destination, int width,
                                         const ByteShuffle& shuffle)
{
    constexpr int kLaneBytes = sizeof(__m128i);
    constexpr int kLanePixels = kLaneBytes / 4;
    std::array<char, kLaneBytes> places{};
    // With a step of 3 and the choice {2, 1, 0, kOpaque}, the places run 2, 1, 0, -1, 5, 4, 3, -1
    // and so on. The shuffle makes 0 of a place of -1, and the mask below turns that into 255.
    for (int byte = 0; byte < kLaneBytes; ++byte) {
        const int from = shuffle.from[byte % 4];
        places[byte] = from == ByteShuffle::kOpaque ? kZeroByte : byte / 4 * shuffle.sourceStep + from;
    }
    const __m256i control = _mm256_broadcastsi128_si256(Load128(places.data()));
    const __m256i opaque = _mm256_cmpeq_epi8(control, _mm256_set1_epi8(kZeroByte));
    const int laneStep = kLanePixels * shuffle.sourceStep;

    // Two loads reach laneStep + 16 bytes ahead, so 3-byte pixels need 28 bytes, or 10 pixels, to
    // convert 8.
    for (; width * shuffle.sourceStep >= laneStep + kLaneBytes; width -= 2 * kLanePixels) {
        const __m256i pixels = _mm256_setr_m128i(Load128(source), Load128(source + laneStep));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination),
                            _mm256_or_si256(_mm256_shuffle_epi8(pixels, control), opaque));
        source += 2 * laneStep;
        destination += sizeof(__m256i);
    }
    ShuffleScalar(source, destination, width, shuffle);
}

#endif

} // namespace

std::span<const RowKernels> AvailableRowKernels()
{
#if defined(__x86_64__)
    static constexpr RowKernels kWithAVX2[] = {kScalarKernels,
                                               {"AVX2", PackV210AVX2, PackPairsAVX2<false>,
                                                PackPairsAVX2<true>, PackPairsAVX2<false, true>,
                                                PackPairsAVX2<true, true>, ShuffleAVX2}};
    // The scalar table comes first and the fastest last, as BestRowKernels takes the last one.
    if (__builtin_cpu_supports("avx2")) return kWithAVX2;
#endif
    return {&kScalarKernels, 1};
}

void FinishStreamedRows()
{
#if defined(__x86_64__)
    // Streamed stores are weakly ordered, and the fence acts on the calling thread's own stores.
    // It must run on the thread that wrote the rows, before that thread announces them.
    _mm_sfence();
#endif
}

void ClearV210Padding(uint8_t* row, int width, ptrdiff_t rowBytes)
{
    static const HostPixels::Format format = HostPixels::Describe(Pixels::kV210_709);
    // Ends at the nearer of the real row distance and the format's usual row length, so that
    // tightly spaced rows don't lose the start of the next. The distance may be negative, but must
    // span at least V210Bytes(width).
    std::fill(row + V210Bytes(width), row + std::min(std::abs(rowBytes), format.RowBytes(width)), 0);
}

void UnpackV210(const uint8_t* source, PlanarRow<uint16_t> destination, int width)
{
    constexpr uint32_t kMask = (1U << kV210Bits) - 1;
    // The destination needs room for the width rounded up to a multiple of six. Samples aren't
    // limited here, so reserved codes pass through.
    for (int x = 0; x < width; x += kV210GroupPixels, source += kV210GroupBytes) {
        V210Group words;
        std::memcpy(words.data(), source, kV210GroupBytes);
#pragma unroll
        for (int index = 0; index < 2 * kV210GroupPixels; ++index)
            V210Sample(destination.From(x), index) =
                words[index / kV210SamplesPerWord] >> V210Shift(index) & kMask;
    }
}

} // namespace Lmb
