/*
 * Turns PCM samples of any listed layout into floats, one sample at a time. A single table ties
 * each format to its size and to a loop built around its formula, and both public functions look
 * the format up there, so a new layout needs only a formula and a row.
 */
#include "SampleFormat.h"

#include <boost/endian/conversion.hpp>

#include <bit>
#include <climits>

namespace Importer {
namespace {

using ByteOrder = boost::endian::order;

template <size_t Bytes, ByteOrder Order>
float SignedSample(const uint8_t* bytes)
{
    // The shift puts the sample's sign bit at bit 31, which makes sign extension unnecessary. The
    // little-endian bytes 00 C0 load as 0xC000, become 0xC0000000 after a shift by 16, and give
    // -0.5.
    const uint32_t bits = boost::endian::endian_load<uint32_t, Bytes, Order>(bytes);
    return static_cast<float>(static_cast<int32_t>(bits << (sizeof bits - Bytes) * CHAR_BIT)) *
           kIntegerSampleScale;
}

float UnsignedSample(const uint8_t* bytes)
{
    constexpr int kMidpoint = 128;
    // 0 becomes -1, 128 becomes 0 and 192 becomes 0.5; the highest value, 255, stays just below 1.
    return static_cast<float>(*bytes - kMidpoint) / kMidpoint;
}

template <typename Float, typename Bits, ByteOrder Order>
float FloatSample(const uint8_t* bytes)
{
    // The bytes are put in order as an integer before they are viewed as a float. Values beyond -1
    // and 1 pass through unclamped.
    return static_cast<float>(
        std::bit_cast<Float>(boost::endian::endian_load<Bits, sizeof(Bits), Order>(bytes)));
}

template <float (*Formula)(const uint8_t*)>
void ApplyFormula(float* destination, const uint8_t* source, size_t count, size_t stride)
{
    // The stride is in bytes, and the source needs no alignment because the formulas load it
    // bytewise.
    for (size_t i = 0; i < count; ++i)
        destination[i] = Formula(source + i * stride);
}

struct SampleLayout {
    SampleFormat format;
    size_t bytes;
    void (*convert)(float* destination, const uint8_t* source, size_t count, size_t stride);
};

constexpr SampleLayout kSampleLayouts[] = {
    {SampleFormat::Signed8, 1, ApplyFormula<SignedSample<1, ByteOrder::little>>},
    {SampleFormat::Unsigned8, 1, ApplyFormula<UnsignedSample>},
    {SampleFormat::Signed16, 2, ApplyFormula<SignedSample<2, ByteOrder::little>>},
    {SampleFormat::Signed24, 3, ApplyFormula<SignedSample<3, ByteOrder::little>>},
    {SampleFormat::Signed32, 4, ApplyFormula<SignedSample<4, ByteOrder::little>>},
    {SampleFormat::Float32, 4, ApplyFormula<FloatSample<float, uint32_t, ByteOrder::little>>},
    {SampleFormat::Float64, 8, ApplyFormula<FloatSample<double, uint64_t, ByteOrder::little>>},
    {SampleFormat::Signed16BigEndian, 2, ApplyFormula<SignedSample<2, ByteOrder::big>>},
    {SampleFormat::Signed24BigEndian, 3, ApplyFormula<SignedSample<3, ByteOrder::big>>},
    {SampleFormat::Signed32BigEndian, 4, ApplyFormula<SignedSample<4, ByteOrder::big>>},
    {SampleFormat::Float32BigEndian, 4, ApplyFormula<FloatSample<float, uint32_t, ByteOrder::big>>},
    {SampleFormat::Float64BigEndian, 8, ApplyFormula<FloatSample<double, uint64_t, ByteOrder::big>>},
};

const SampleLayout* FindLayout(SampleFormat format)
{
    for (const SampleLayout& layout : kSampleLayouts)
        if (layout.format == format) return &layout;
    // NoConversion and Unsupported end up here, which gives them a size of 0 and a conversion that
    // leaves the destination untouched.
    return nullptr;
}

} // namespace

size_t BytesPerSample(SampleFormat format)
{
    const SampleLayout* layout = FindLayout(format);
    return layout ? layout->bytes : 0;
}

void ConvertSamplesOneByOne(SampleFormat format, float* destination, const uint8_t* source, size_t count,
                            size_t stride)
{
    if (const SampleLayout* layout = FindLayout(format)) layout->convert(destination, source, count, stride);
}

} // namespace Importer
