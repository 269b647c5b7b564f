// The layouts of a PCM sample, and the one formula for each that every conversion must agree with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Importer {

// Little-endian unless the name says otherwise.
enum class SampleFormat : uint32_t {
    Signed8 = 1,
    Unsigned8 = 2,
    Signed16 = 3,
    Signed24 = 4,
    Signed32 = 5,
    Float32 = 6,
    Float64 = 7,
    Signed16BigEndian = 8,
    Signed24BigEndian = 9,
    Signed32BigEndian = 10,
    Float32BigEndian = 11,
    NoConversion = 12,
    Unsupported = 14,
    Float64BigEndian = 15, // only in movies' own tracks, and without a kernel
};

// An integer sample is moved to the top of 32 bits and multiplied by this, which is exact.
inline constexpr float kIntegerSampleScale = 0x1p-31f;

// 0 for the two that aren't layouts.
size_t BytesPerSample(SampleFormat format);

// Converts `count` samples that lie `stride` bytes apart. Writes nothing unless the format is a layout.
void ConvertSamplesOneByOne(SampleFormat format, float* destination, const uint8_t* source, size_t count,
                            size_t stride);

} // namespace Importer
