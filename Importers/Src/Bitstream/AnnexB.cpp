/*
 * Splits an Annex B byte stream into NAL units and builds on that list to count parameter sets,
 * replace start codes with length prefixes and pack an avcC record. FindNalUnits does the
 * scanning, and its units are views into the caller's bytes, so that buffer must outlive them. The
 * record builder scans, counts and checks before it lays out a byte, because the layout helpers
 * index and narrow without checks of their own. No state is kept between calls.
 */
#include "AnnexB.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace BitstreamUtils {

namespace {

using zebcore::allocator::RecycledMemory;
using zebcore::allocator::RecycledMemoryPtr;

constexpr std::array<uint8_t, 4> kLongStartCode{0, 0, 0, 1};
constexpr size_t kShortStartCodeLength = 3;
// The scan needs at least six bytes from the current offset, so even a four-byte start code leaves
// a header byte to read.
constexpr size_t kUnscannedTail = 5;
constexpr size_t kLengthPrefixSize = 4;
constexpr uint8_t kHevcTypeMask = 0x3f;

constexpr uint8_t kConfigurationVersion = 1;
// Six reserved bits set, then 3 in the low two bits, which stands for lengths of four bytes.
constexpr uint8_t kFourByteLengths = 0xff;
// Three reserved bits above a five-bit count, hence the limit of 31. One SPS gives 0xe1.
constexpr uint8_t kReservedCountBits = 0xe0;
constexpr size_t kMaxSequenceSets = 31;
constexpr size_t kProfileAndLevelSize = 3;

bool IsParameterSet(const NalUnit& unit)
{
    return unit.type == AvcNal::kSPS || unit.type == AvcNal::kPPS;
}

void AppendParameterSet(std::vector<uint8_t>& record, ByteSpan set)
{
    // The size takes 16 bits, high byte first: 300 becomes 0x01, 0x2c. FitsConfigurationRecord has
    // to rule out larger sets beforehand.
    record.push_back(static_cast<uint8_t>(set.size() >> 8));
    record.push_back(static_cast<uint8_t>(set.size()));
    record.insert(record.end(), set.begin(), set.end());
}

// The record lists every SPS before the first PPS, whatever their order in the stream.
std::vector<uint8_t> MakeConfigurationRecord(std::span<const NalUnit> units, const ParameterSetCounts& counts)
{
    std::vector<uint8_t> record;
    for (const NalUnit& unit : units) {
        if (unit.type != AvcNal::kSPS) continue;
        const ByteSpan sps = unit.payload;
        // Only the first SPS supplies the profile, compatibility and level bytes, which follow its
        // one-byte NAL header.
        if (record.empty())
            record = {kConfigurationVersion,
                      sps[1],
                      sps[2],
                      sps[3],
                      kFourByteLengths,
                      static_cast<uint8_t>(kReservedCountBits | counts.sequence)};
        AppendParameterSet(record, sps);
    }
    if (counts.picture > 0) record.push_back(static_cast<uint8_t>(counts.picture));
    for (const NalUnit& unit : units) {
        if (unit.type == AvcNal::kPPS) AppendParameterSet(record, unit.payload);
    }
    return record;
}

bool FitsConfigurationRecord(const NalUnit& unit)
{
    // MakeConfigurationRecord reads sps[3], so an SPS needs at least four bytes, its header
    // included.
    if (unit.type == AvcNal::kSPS && unit.payload.size() <= kProfileAndLevelSize) return false;
    return !IsParameterSet(unit) || std::in_range<uint16_t>(unit.payload.size());
}

} // namespace

std::optional<size_t> GetStartCodeLength(ByteSpan data)
{
    // The last three bytes of the long code are the short code. For 0, 0, 0, 1 the first pass
    // fails on the third byte and the second pass answers 4.
    for (const size_t length : {kShortStartCodeLength, kLongStartCode.size()}) {
        if (data.size() >= length &&
            std::ranges::equal(data.first(length), ByteSpan(kLongStartCode).last(length)))
            return length;
    }
    return std::nullopt;
}

bool IsAvcNalTypeOfInterest(uint8_t type)
{
    using namespace AvcNal;
    constexpr std::array kTypes{kSlice, kIDRSlice, kSEI, kSPS, kPPS, kDelimiter, kFiller};
    return std::ranges::count(kTypes, type) > 0;
}

std::vector<NalUnit> FindNalUnits(ByteSpan data, Standard standard)
{
    std::vector<NalUnit> units;
    for (size_t offset = 0; offset + kUnscannedTail < data.size(); ++offset) {
        // A long code is met at its first zero, so it is reported with length 4 before the scan
        // can reach the short code inside it.
        const auto length = data[offset] == 0 ? GetStartCodeLength(data.subspan(offset)) : std::nullopt;
        if (!length) continue;

        const ByteSpan payload = data.subspan(offset + *length);
        // H.264 keeps the type in the low five bits, so 0x67 gives 7. HEVC keeps it in the six
        // bits above the lowest, so 0x42 gives 33.
        const uint8_t type =
            standard == Standard::HEVC ? (payload[0] >> 1) & kHevcTypeMask : payload[0] & AvcNal::kTypeMask;
        if (standard == Standard::HEVC || IsAvcNalTypeOfInterest(type)) {
            // A payload runs to the end of the data until the next listed unit cuts it here, so
            // the last unit keeps the whole tail.
            if (!units.empty()) units.back().payload = {units.back().payload.data(), &data[offset]};
            units.push_back({offset, *length, type, payload});
        }
        offset += *length;
    }
    return units;
}

std::vector<NalUnit> FindAvcNalUnits(ByteSpan data)
{
    return FindNalUnits(data, Standard::H264);
}

bool HasSequenceParameterSet(ByteSpan data, Standard standard)
{
    const uint8_t wanted = standard == Standard::HEVC ? HevcNal::kSPS : AvcNal::kSPS;
    return std::ranges::count(FindNalUnits(data, standard), wanted, &NalUnit::type) > 0;
}

bool HasHevcSequenceParameterSet(ByteSpan data)
{
    return HasSequenceParameterSet(data, Standard::HEVC);
}

ParameterSetCounts CountParameterSets(std::span<const NalUnit> units)
{
    // The stated return type converts the signed count, which the braced return below would
    // otherwise reject as narrowing.
    const auto count = [&](uint8_t type) -> size_t {
        return std::ranges::count(units, type, &NalUnit::type);
    };
    return {count(AvcNal::kSPS), count(AvcNal::kPPS)};
}

size_t GetParameterSetSpan(std::span<const NalUnit> units)
{
    if (units.empty()) return 0;
    const auto lastSet = std::find_if(units.rbegin(), units.rend(), IsParameterSet);
    const ByteSpan last = lastSet == units.rend() ? units.front().payload : lastSet->payload;
    // The subtraction holds only when the units view one buffer. The result includes the start
    // codes between the units, but not the one before the first.
    return last.data() + last.size() - units.front().payload.data();
}

RecycledMemoryPtr ConvertAnnexBToLengthPrefixed(const RecycledMemoryPtr& block, Standard standard)
{
    const auto units = block ? FindNalUnits(block->Bytes(), standard) : std::vector<NalUnit>{};
    if (units.empty()) return block;

    size_t size = 0;
    for (const NalUnit& unit : units)
        size += kLengthPrefixSize + unit.payload.size();
    // Sizes match at offset 0 only if each start code has four bytes: codes of 4 and 3 with
    // payloads of 10 and 20 need 38 bytes, not 37. The offset test matters because one stray
    // leading byte could make up for a short code.
    const bool isInPlace = units.front().offset == 0 && size == block->Size();
    RecycledMemoryPtr converted = isInPlace ? block : RecycledMemory::Create(size);

    uint8_t* next = converted->Data();
    for (const NalUnit& unit : units) {
        boost::endian::store_big_u32(next, static_cast<uint32_t>(unit.payload.size()));
        // In place, each payload already sits right behind its prefix, so only the start codes are
        // overwritten, and the caller's block changes.
        if (!isInPlace) std::ranges::copy(unit.payload, next + kLengthPrefixSize);
        next += kLengthPrefixSize + unit.payload.size();
    }
    return converted;
}

std::optional<size_t> BuildAvcDecoderConfigurationRecord(ByteSpan data, std::span<uint8_t> destination)
{
    const std::vector<NalUnit> units = FindAvcNalUnits(data);
    const ParameterSetCounts counts = CountParameterSets(units);
    if (units.empty() || destination.empty() || counts.sequence > kMaxSequenceSets ||
        !std::in_range<uint8_t>(counts.picture) || !std::ranges::all_of(units, FitsConfigurationRecord))
        return std::nullopt;

    // The record is built aside, so a destination that is too small is left untouched.
    const std::vector<uint8_t> record = MakeConfigurationRecord(units, counts);
    if (record.size() > destination.size()) return std::nullopt;
    std::ranges::copy(record, destination.begin());
    return record.size();
}

std::optional<size_t> BuildDecoderConfigurationRecord(Standard standard, ByteSpan data,
                                                      std::span<uint8_t> destination)
{
    if (standard == Standard::HEVC) return std::nullopt;
    return BuildAvcDecoderConfigurationRecord(data, destination);
}

} // namespace BitstreamUtils
