// Byte streams whose NAL units follow start codes (Annex B of H.264 and of HEVC).
#pragma once

#include "BitReader.h"

#include <zebcore/RecycledMemory.h>

#include <optional>
#include <vector>

namespace BitstreamUtils {

enum class Standard { H264, HEVC };

namespace AvcNal {
inline constexpr uint8_t kTypeMask = 0x1f;

inline constexpr uint8_t kSlice = 1;
inline constexpr uint8_t kSlicePartitionA = 2;
inline constexpr uint8_t kIDRSlice = 5;
inline constexpr uint8_t kSEI = 6;
inline constexpr uint8_t kSPS = 7;
inline constexpr uint8_t kPPS = 8;
inline constexpr uint8_t kDelimiter = 9;
inline constexpr uint8_t kFiller = 12;
} // namespace AvcNal

namespace HevcNal {
inline constexpr uint8_t kSPS = 33;
}

struct NalUnit {
    size_t offset = 0; // of the start code
    size_t startCodeLength = 0;
    uint8_t type = 0;
    ByteSpan payload; // from the NAL header up to the next listed unit, so with any unlisted ones between
};

struct ParameterSetCounts {
    size_t sequence = 0;
    size_t picture = 0;
};

// 3 or 4 when the bytes begin with a start code.
std::optional<size_t> GetStartCodeLength(ByteSpan data);
bool IsAvcNalTypeOfInterest(uint8_t type);

// For H.264, only the types of interest are listed. A start code in the last five bytes isn't found.
std::vector<NalUnit> FindNalUnits(ByteSpan data, Standard standard);
std::vector<NalUnit> FindAvcNalUnits(ByteSpan data);

bool HasSequenceParameterSet(ByteSpan data, Standard standard);
bool HasHevcSequenceParameterSet(ByteSpan data);

// These two take the units of an H.264 stream.
ParameterSetCounts CountParameterSets(std::span<const NalUnit> units);
// The bytes from the first unit's header to the end of the last parameter set, or else of that first unit.
size_t GetParameterSetSpan(std::span<const NalUnit> units);

// Puts a four-byte length in place of each start code: in the block itself when all of them have four bytes,
// otherwise in a new one. What comes before the first unit is dropped.
zebcore::allocator::RecycledMemoryPtr
ConvertAnnexBToLengthPrefixed(const zebcore::allocator::RecycledMemoryPtr& block, Standard standard);

// Writes the parameter sets as an 'avcC' box holds them and answers the number of bytes. Nothing when the
// stream has no unit, or the sets don't fit the record's fields or the destination.
std::optional<size_t> BuildAvcDecoderConfigurationRecord(ByteSpan data, std::span<uint8_t> destination);
// Always nothing for HEVC.
std::optional<size_t> BuildDecoderConfigurationRecord(Standard standard, ByteSpan data,
                                                      std::span<uint8_t> destination);

} // namespace BitstreamUtils
