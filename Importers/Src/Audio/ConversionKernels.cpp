/*
 * Turns raw PCM samples into floats, with kernels for several instruction sets. Integer kernels
 * put each sample at the top of a 32-bit lane with zeros below, so that sign and full scale fall
 * in the same place at any width, and the Store functions then convert and scale. Floats and
 * doubles are not scaled. KernelVariants hands out the kernels for a format, each with the feature
 * it needs. Kernels work in whole steps, so both buffers must cover the count rounded up to a
 * step.
 */
#include "AudioKernels.h"

#include <boost/endian/conversion.hpp>

// XOP is declared with the others only in the compilers' own collective headers.
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <x86intrin.h>
#endif

namespace Importer {
namespace {

// Every integer kernel moves its samples to the top of 32-bit lanes; from there on they are all alike.

enum class Endian { Little, Big };
// Float lanes already hold the bits of a float, so the stores must neither convert nor scale them.
enum class Word { Integer, Float };

constexpr size_t kLanes = sizeof(__m128) / sizeof(float);
constexpr size_t kWideLanes = sizeof(__m256) / sizeof(float);
constexpr size_t kVectorBytes = sizeof(__m128);
constexpr size_t kPackedBytes = 3;
// XOR with 0x80 moves unsigned bytes, whose silence is 128, to the signed range: 0 becomes -128,
// 128 becomes 0 and 255 becomes 127. XOR with zero leaves signed bytes alone.
constexpr char kSignedBias = 0;
constexpr char kUnsignedBias = static_cast<char>(0x80);

// A byte shuffle that fills each lane, from its top, with one sample. Its two halves take their four samples
// from the given offsets.
struct alignas(sizeof(__m256)) LaneShuffle {
    // A selector with its top bit set makes the SSSE3 and AVX2 shuffles write a zero byte, and
    // XOP's permute also reads 0x80 as zero, so one table form serves them.
    static constexpr uint8_t kZero = 0x80;

    // Rank 0 is a sample's most significant byte. For little-endian 24-bit samples at offset 0,
    // lane 1 gets source bytes 5, 4 and 3 from its top down, and a zero at the bottom.
    constexpr LaneShuffle(size_t sampleBytes, Endian endian, size_t offset, size_t upperOffset = 0)
    {
        bytes.fill(kZero);
        for (size_t lane = 0; lane < kWideLanes; ++lane) {
            const size_t sample = (lane < kLanes ? offset : upperOffset) + lane % kLanes * sampleBytes;
            for (size_t rank = 0; rank < sampleBytes; ++rank)
                bytes[(lane + 1) * sizeof(float) - 1 - rank] =
                    sample + (endian == Endian::Big ? rank : sampleBytes - 1 - rank);
        }
    }

    std::array<uint8_t, sizeof(__m256)> bytes{};
};

// 128-bit kernels read the first half of a table through Load, so UpperOffset matters just to the
// 256-bit ones, which read both halves.
template <size_t SampleBytes, Endian Order, size_t Offset = 0, size_t UpperOffset = 0>
constexpr LaneShuffle kShuffle(SampleBytes, Order, Offset, UpperOffset);

__m128i Load(const void* bytes)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

[[gnu::target("avx")]] __m256i LoadWide(const void* bytes)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

// The conversion is exact for samples of up to 24 bits, which fit a float's significand; 32-bit
// ones are rounded.
template <Word Kind = Word::Integer>
void Store(float* destination, __m128i lanes)
{
    if constexpr (Kind == Word::Float)
        _mm_storeu_ps(destination, _mm_castsi128_ps(lanes));
    else
        _mm_storeu_ps(destination, _mm_mul_ps(_mm_cvtepi32_ps(lanes), _mm_set1_ps(kIntegerSampleScale)));
}

template <Word Kind = Word::Integer>
[[gnu::target("avx")]] void StoreWide(float* destination, __m256i lanes)
{
    if constexpr (Kind == Word::Float)
        _mm256_storeu_ps(destination, _mm256_castsi256_ps(lanes));
    else
        _mm256_storeu_ps(destination,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(lanes), _mm256_set1_ps(kIntegerSampleScale)));
}

// AVX has wide floats but no wide integer operations, so its kernels prepare the halves apart.
template <Word Kind = Word::Integer>
[[gnu::target("avx")]] void StoreHalves(float* destination, __m128i low, __m128i high)
{
    // The intrinsic takes the high half first, while the samples in low come earlier and must land
    // at the lower addresses.
    StoreWide<Kind>(destination, _mm256_set_m128i(high, low));
}

// The shifts stay within each 16-bit word, so no bits cross into a neighbour: 0x1234 becomes
// 0x3412.
__m128i SwapPairs(__m128i words)
{
    return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
}

// SSE2 has no byte shuffle, so a lane is reversed in two swaps: 0x11223344 becomes 0x33441122 and
// then 0x44332211.
__m128i SwapLanes(__m128i lanes)
{
    return SwapPairs(_mm_or_si128(_mm_slli_epi32(lanes, 16), _mm_srli_epi32(lanes, 16)));
}

// With zero as the first operand, interleaving puts each short in the upper half of its lane.
// 0x8000 becomes 0x80000000, its sign already in place, so no sign extension is needed.
void StoreShorts(float* destination, __m128i shorts)
{
    Store(destination, _mm_unpacklo_epi16(_mm_setzero_si128(), shorts));
    Store(destination + kLanes, _mm_unpackhi_epi16(_mm_setzero_si128(), shorts));
}

// ---- 8 bits

template <char Bias>
void Convert8SSE2(float* destination, const uint8_t* source, size_t count)
{
    // Bytes are interleaved with zero twice, here and in StoreShorts: 0xC0 becomes 0xC000 and then
    // 0xC0000000. One load of 16 bytes thus fills four stores of four floats.
    for (size_t i = 0; i < count; i += kVectorBytes) {
        const __m128i bytes = _mm_xor_si128(Load(source + i), _mm_set1_epi8(Bias));
        StoreShorts(destination + i, _mm_unpacklo_epi8(_mm_setzero_si128(), bytes));
        StoreShorts(destination + i + kWideLanes, _mm_unpackhi_epi8(_mm_setzero_si128(), bytes));
    }
}

template <char Bias>
[[gnu::target("sse4.1")]] __m128i Widen8(const uint8_t* source)
{
    // Sign extension serves just to widen; the shift by 24 pushes the copied sign bits out and
    // leaves the byte on top of zeros. The load takes four bytes, no more than the four samples of
    // a step.
    return _mm_slli_epi32(_mm_cvtepi8_epi32(_mm_xor_si128(_mm_loadu_si32(source), _mm_set1_epi8(Bias))), 24);
}

template <char Bias>
[[gnu::target("sse4.1")]] void Convert8SSE41(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes)
        Store(destination + i, Widen8<Bias>(source + i));
}

template <char Bias>
[[gnu::target("avx")]] void Convert8AVX(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes)
        StoreHalves(destination + i, Widen8<Bias>(source + i), Widen8<Bias>(source + i + kLanes));
}

template <char Bias>
[[gnu::target("avx2")]] void Convert8AVX2(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes) {
        // A step makes eight lanes, so eight bytes are loaded; a 16-byte load would read past the
        // last samples.
        const __m128i bytes = _mm_xor_si128(_mm_loadu_si64(source + i), _mm_set1_epi8(Bias));
        StoreWide(destination + i, _mm256_slli_epi32(_mm256_cvtepi8_epi32(bytes), 24));
    }
}

// ---- 16 bits

template <Endian Order>
void Convert16SSE2(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes) {
        const __m128i shorts = Load(source + i * sizeof(int16_t));
        // The swap must come first, as StoreShorts moves each word to the top of its lane as it
        // stands.
        StoreShorts(destination + i, Order == Endian::Big ? SwapPairs(shorts) : shorts);
    }
}

template <Endian Order>
[[gnu::target("ssse3")]] void Convert16SSSE3(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const __m128i shorts = _mm_loadu_si64(source + i * sizeof(int16_t));
        // One shuffle widens the four samples, puts their bytes in order and zeroes the lower half
        // of each lane.
        Store(destination + i, _mm_shuffle_epi8(shorts, Load(&kShuffle<sizeof(int16_t), Order>)));
    }
}

template <Endian Order>
[[gnu::target("sse4.1")]] __m128i Widen16(const uint8_t* source)
{
    const __m128i shorts = _mm_loadu_si64(source);
    // The bytes are put in order before the widening spreads each word over a lane. Big-endian
    // bytes 0x80 0x01 load as 0x0180, swap to 0x8001 and end as 0x80010000.
    return _mm_slli_epi32(_mm_cvtepi16_epi32(Order == Endian::Big ? SwapPairs(shorts) : shorts), 16);
}

template <Endian Order>
[[gnu::target("sse4.1")]] void Convert16SSE41(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes)
        Store(destination + i, Widen16<Order>(source + i * sizeof(int16_t)));
}

template <Endian Order>
[[gnu::target("avx")]] void Convert16AVX(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes)
        StoreHalves(destination + i, Widen16<Order>(source + i * sizeof(int16_t)),
                    Widen16<Order>(source + (i + kLanes) * sizeof(int16_t)));
}

template <Endian Order>
[[gnu::target("avx2")]] void Convert16AVX2(float* destination, const uint8_t* source, size_t count)
{
    // The 256-bit shuffle can't move bytes between its 128-bit halves. The load is therefore
    // repeated in both, and the upper half of the table starts at byte 8, where samples 4 to 7
    // begin.
    const __m256i shuffle = LoadWide(&kShuffle<sizeof(int16_t), Order, 0, kVectorBytes / 2>);
    for (size_t i = 0; i < count; i += kWideLanes) {
        const __m256i shorts = _mm256_broadcastsi128_si256(Load(source + i * sizeof(int16_t)));
        StoreWide(destination + i, _mm256_shuffle_epi8(shorts, shuffle));
    }
}

// ---- 24 bits. A last load is moved back so that it ends with the samples, and never reads past them.

template <Endian Order>
void Convert24SSE2(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes, source += kLanes * kPackedBytes) {
        const auto word = [&](size_t offset) { return boost::endian::load_little_s32(source + offset); };
        // The fourth word is read from offset 8 instead of 9, so that the load ends at byte 11
        // together with the samples; shifting right by 8 drops the foreign byte. The first three
        // words carry a byte of the next sample, which the shifts below remove.
        const __m128i words = _mm_setr_epi32(word(0), word(kPackedBytes), word(2 * kPackedBytes),
                                             word(3 * kPackedBytes - 1) >> 8);
        // Little-endian words have the extra byte on top, where the left shift drops it. Reversing
        // big-endian words puts it at the bottom, so it is shifted out and replaced by zero: bytes
        // 12 34 56 78 load as 0x78563412, turn into 0x12345678 and end as 0x12345600.
        Store(destination + i,
              _mm_slli_epi32(Order == Endian::Big ? _mm_srli_epi32(SwapLanes(words), 8) : words, 8));
    }
}

// Eight samples are covered by two loads this far apart; the second four begin this far into the second.
constexpr size_t kSecondLoad = kWideLanes * kPackedBytes - kVectorBytes;
// The second load covers bytes 8 to 23 of a group. Samples 4 to 7 start at byte 12, which is 4
// bytes into that load.
constexpr size_t kSecondSamples = kLanes * kPackedBytes - kSecondLoad;

// Reads 16 bytes although its four samples take 12, so it suits the first half of a group of
// eight, where the extra bytes still belong to the group.
template <Endian Order>
[[gnu::target("ssse3")]] __m128i First24(const uint8_t* source)
{
    return _mm_shuffle_epi8(Load(source), Load(&kShuffle<kPackedBytes, Order>));
}

template <Endian Order>
[[gnu::target("ssse3")]] __m128i Second24(const uint8_t* source)
{
    return _mm_shuffle_epi8(Load(source + kSecondLoad), Load(&kShuffle<kPackedBytes, Order, kSecondSamples>));
}

template <Endian Order>
[[gnu::target("ssse3")]] void Convert24SSSE3(float* destination, const uint8_t* source, size_t count)
{
    // A step takes eight samples, not four, because the two overlapping loads together cover
    // exactly their 24 bytes.
    for (size_t i = 0; i < count; i += kWideLanes) {
        Store(destination + i, First24<Order>(source + i * kPackedBytes));
        Store(destination + i + kLanes, Second24<Order>(source + i * kPackedBytes));
    }
}

template <Endian Order>
[[gnu::target("avx")]] void Convert24AVX(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes, source += kWideLanes * kPackedBytes)
        StoreHalves(destination + i, First24<Order>(source), Second24<Order>(source));
}

template <Endian Order>
[[gnu::target("avx2")]] void Convert24AVX2(float* destination, const uint8_t* source, size_t count)
{
    const __m256i shuffle = LoadWide(&kShuffle<kPackedBytes, Order, 0, kSecondSamples>);
    for (size_t i = 0; i < count; i += kWideLanes, source += kWideLanes * kPackedBytes) {
        // Each half of the register gets a load of its own, since the shuffle stays within halves.
        // The table skips the first 4 bytes of the upper one, which belong to samples 2 and 3.
        const __m256i bytes = _mm256_set_m128i(Load(source + kSecondLoad), Load(source));
        StoreWide(destination + i, _mm256_shuffle_epi8(bytes, shuffle));
    }
}

// XOP picks bytes out of two vectors at once, so three loads serve sixteen samples.
template <Endian Order>
[[gnu::target("xop")]] void Convert24XOP(float* destination, const uint8_t* source, size_t count)
{
    constexpr size_t kGroup = kLanes * kPackedBytes;
    for (size_t i = 0; i < count; i += 4 * kLanes, source += 4 * kGroup) {
        const __m128i a = Load(source);
        const __m128i b = Load(source + kVectorBytes);
        const __m128i c = Load(source + 2 * kVectorBytes);
        // Offsets count from the start of the first vector given. Samples 4 to 7 take bytes 12 to
        // 23, across the seam between a and b. The next eight count from b, which starts at byte
        // 16: 24 - 16 = 8 and 36 - 16 = 20. The highest index is 20 + 11 = 31, the last byte of a
        // pair.
        StoreHalves(destination + i, _mm_perm_epi8(a, b, Load(&kShuffle<kPackedBytes, Order>)),
                    _mm_perm_epi8(a, b, Load(&kShuffle<kPackedBytes, Order, kGroup>)));
        StoreHalves(destination + i + kWideLanes,
                    _mm_perm_epi8(b, c, Load(&kShuffle<kPackedBytes, Order, 2 * kGroup - kVectorBytes>)),
                    _mm_perm_epi8(b, c, Load(&kShuffle<kPackedBytes, Order, 3 * kGroup - kVectorBytes>)));
    }
}

// ---- 32 bits

template <Word Kind, Endian Order>
void Convert32SSE2(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes) {
        const __m128i lanes = Load(source + i * sizeof(float));
        // The lanes stay integers until their bytes are in order; a big-endian float has no
        // meaningful value before that.
        Store<Kind>(destination + i, Order == Endian::Big ? SwapLanes(lanes) : lanes);
    }
}

// Four-byte samples leave no room for zeros, so this table simply reverses the bytes of each lane.
[[gnu::target("ssse3")]] __m128i LoadBigEndian(const uint8_t* source)
{
    return _mm_shuffle_epi8(Load(source), Load(&kShuffle<sizeof(float), Endian::Big>));
}

template <Word Kind>
[[gnu::target("ssse3")]] void Convert32BigSSSE3(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes)
        Store<Kind>(destination + i, LoadBigEndian(source + i * sizeof(float)));
}

template <Word Kind, Endian Order>
[[gnu::target("avx")]] void Convert32AVX(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kWideLanes, source += sizeof(__m256)) {
        // Without AVX2 there is no 256-bit byte shuffle, so big-endian input goes by halves.
        // Little-endian input needs no byte work and is loaded at full width.
        if constexpr (Order == Endian::Big)
            StoreHalves<Kind>(destination + i, LoadBigEndian(source), LoadBigEndian(source + kVectorBytes));
        else
            StoreWide<Kind>(destination + i, LoadWide(source));
    }
}

template <Word Kind>
[[gnu::target("avx2")]] void Convert32BigAVX2(float* destination, const uint8_t* source, size_t count)
{
    // Both halves of the table start at offset 0, since each half of the register holds its own
    // four samples and the shuffle counts from the start of a half.
    const __m256i shuffle = LoadWide(&kShuffle<sizeof(float), Endian::Big>);
    for (size_t i = 0; i < count; i += kWideLanes)
        StoreWide<Kind>(destination + i, _mm256_shuffle_epi8(LoadWide(source + i * sizeof(float)), shuffle));
}

// ---- 64 bits

void Convert64SSE2(float* destination, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; i += kLanes, source += 2 * kVectorBytes) {
        // Each conversion narrows two doubles into the lower two lanes, and movelh then puts the
        // second pair above the first.
        const __m128 low = _mm_cvtpd_ps(_mm_castsi128_pd(Load(source)));
        const __m128 high = _mm_cvtpd_ps(_mm_castsi128_pd(Load(source + kVectorBytes)));
        _mm_storeu_ps(destination + i, _mm_movelh_ps(low, high));
    }
}

[[gnu::target("avx")]] void Convert64AVX(float* destination, const uint8_t* source, size_t count)
{
    // Four doubles fill a 256-bit register but narrow to a 128-bit vector, hence steps of four
    // floats.
    for (size_t i = 0; i < count; i += kLanes)
        _mm_storeu_ps(destination + i,
                      _mm256_cvtpd_ps(_mm256_castsi256_pd(LoadWide(source + i * sizeof(double)))));
}

// ---- The table

using Conversion = KernelVariant<ConversionKernel>;

// The lists here and below run from the more demanding features down to an SSE2 kernel. The
// feature named in an entry must cover the instructions of the kernel and of its helpers, or the
// kernel can fault.
template <char Bias>
constexpr Conversion k8Bits[] = {{CpuFeature::AVX2, Convert8AVX2<Bias>},
                                 {CpuFeature::AVX, Convert8AVX<Bias>},
                                 {CpuFeature::SSE41, Convert8SSE41<Bias>},
                                 {CpuFeature::SSE2, Convert8SSE2<Bias>}};

constexpr Conversion k16Bits[] = {{CpuFeature::AVX2, Convert16AVX2<Endian::Little>},
                                  {CpuFeature::AVX, Convert16AVX<Endian::Little>},
                                  {CpuFeature::SSE41, Convert16SSE41<Endian::Little>},
                                  {CpuFeature::SSE2, Convert16SSE2<Endian::Little>}};

constexpr Conversion k16BitsBig[] = {{CpuFeature::AVX2, Convert16AVX2<Endian::Big>},
                                     {CpuFeature::SSE41, Convert16SSE41<Endian::Big>},
                                     {CpuFeature::SSSE3, Convert16SSSE3<Endian::Big>},
                                     {CpuFeature::SSE2, Convert16SSE2<Endian::Big>}};

// The XOP kernel also stores through 256-bit AVX. Its entry names XOP alone, which works because
// UsableFeatures in CpuInfo.cpp drops XOP where AVX is not usable.
template <Endian Order>
constexpr Conversion k24Bits[] = {{CpuFeature::XOP, Convert24XOP<Order>},
                                  {CpuFeature::AVX2, Convert24AVX2<Order>},
                                  {CpuFeature::AVX, Convert24AVX<Order>},
                                  {CpuFeature::SSSE3, Convert24SSSE3<Order>},
                                  {CpuFeature::SSE2, Convert24SSE2<Order>}};

template <Word Kind>
constexpr Conversion k32Bits[] = {{CpuFeature::AVX, Convert32AVX<Kind, Endian::Little>},
                                  {CpuFeature::SSE2, Convert32SSE2<Kind, Endian::Little>}};

constexpr Conversion k32BitsBig[] = {{CpuFeature::AVX2, Convert32BigAVX2<Word::Integer>},
                                     {CpuFeature::AVX, Convert32AVX<Word::Integer, Endian::Big>},
                                     {CpuFeature::SSSE3, Convert32BigSSSE3<Word::Integer>},
                                     {CpuFeature::SSE2, Convert32SSE2<Word::Integer, Endian::Big>}};

constexpr Conversion kFloatsBig[] = {{CpuFeature::AVX2, Convert32BigAVX2<Word::Float>},
                                     {CpuFeature::SSSE3, Convert32BigSSSE3<Word::Float>},
                                     {CpuFeature::SSE2, Convert32SSE2<Word::Float, Endian::Big>}};

constexpr Conversion kDoubles[] = {{CpuFeature::AVX, Convert64AVX}, {CpuFeature::SSE2, Convert64SSE2}};

} // namespace

// The spans point at constants with static storage, so they stay valid for the whole run. A format
// without a case gives an empty span, which callers must expect.
std::span<const KernelVariant<ConversionKernel>> KernelVariants(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Signed8: return k8Bits<kSignedBias>;
    case SampleFormat::Unsigned8: return k8Bits<kUnsignedBias>;
    case SampleFormat::Signed16: return k16Bits;
    case SampleFormat::Signed24: return k24Bits<Endian::Little>;
    case SampleFormat::Signed32: return k32Bits<Word::Integer>;
    case SampleFormat::Float32: return k32Bits<Word::Float>;
    case SampleFormat::Float64: return kDoubles;
    case SampleFormat::Signed16BigEndian: return k16BitsBig;
    case SampleFormat::Signed24BigEndian: return k24Bits<Endian::Big>;
    case SampleFormat::Signed32BigEndian: return k32BitsBig;
    case SampleFormat::Float32BigEndian: return kFloatsBig;
    default: return {};
    }
}

} // namespace Importer
