/*
 * Finds start codes in a coded sample and reads or rewrites bit fields in the 32 bits that follow
 * them. NextHeader does the searching for both the reader and the time code writer, which resume
 * from the offset of the last header found. Both stop at the first picture header at the latest.
 */
#include "MPEGHeaders.h"

#include "ByteFields.h"

#include <algorithm>
#include <array>
#include <climits>

namespace Tarquil {

namespace {

enum class StartCode : uint8_t { Picture = 0x00, Sequence = 0xB3, Group = 0xB8 };

constexpr std::array<uint8_t, 3> kStartCodePrefix{0, 0, 1};
constexpr size_t kStartCodeSize = kStartCodePrefix.size() + 1;
constexpr size_t kTimecodeSearchLimit = 4096;

// A field of the first 32 bits of a header.
struct HeaderField {
    int shift;
    int bits;

    constexpr uint32_t Mask() const { return (1U << bits) - 1; }
    // The shift binds tighter than the mask, so the field is moved down first and then trimmed.
    constexpr int In(uint32_t word) const { return static_cast<int>(word >> shift & Mask()); }
    constexpr uint32_t Holding(int value) const { return (value & Mask()) << shift; }
};

constexpr HeaderField kTemporalReference{22, 10};
constexpr HeaderField kPictureCodingType{19, 3};

constexpr HeaderField kHours{26, 5};
constexpr HeaderField kMinutes{20, 6};
constexpr HeaderField kMarker{19, 1};
constexpr HeaderField kSeconds{13, 6};
constexpr HeaderField kPictures{7, 6};
constexpr HeaderField kClosedGroup{6, 1};
constexpr HeaderField kAfterTimecode{0, 7};

struct Header {
    StartCode code;
    size_t offset; // of the first byte after the start code
    uint32_t word;
};

// Nothing when no further header has its first word within the bytes.
std::optional<Header> NextHeader(std::span<const uint8_t> bytes, size_t from)
{
    const auto prefix = std::ranges::search(bytes.subspan(from), kStartCodePrefix);
    // If no prefix is found, prefix.begin() is the end of the bytes, so the offset lies beyond
    // them and no word can be read there.
    const size_t offset = prefix.begin() - bytes.begin() + kStartCodeSize;
    const auto word = Importer::BigEndianAt<uint32_t>(bytes, offset);
    if (!word) return std::nullopt;
    return Header{StartCode{bytes[offset - 1]}, offset, *word};
}

} // namespace

PictureHeaders ReadPictureHeaders(std::span<const uint8_t> sample)
{
    PictureHeaders headers;
    for (auto header = NextHeader(sample, 0); header; header = NextHeader(sample, header->offset)) {
        if (header->code == StartCode::Sequence) headers.hasSequenceHeader = true;
        if (header->code == StartCode::Group) headers.opensClosedGroup = kClosedGroup.In(header->word) != 0;
        if (header->code == StartCode::Picture) {
            headers.type = PictureType{kPictureCodingType.In(header->word)};
            headers.temporalReference = kTemporalReference.In(header->word);
            break;
        }
    }
    return headers;
}

int TemporalDistance(const PictureHeaders& first, const PictureHeaders& second)
{
    // The temporal reference has 10 bits and wraps at 1024. From 1022 to 1 the difference is
    // -1021, which the mask turns into 3.
    return static_cast<int>((second.temporalReference - first.temporalReference) & kTemporalReference.Mask());
}

void StampGOPTimecode(std::span<uint8_t> sample, const GroupTimecode& time)
{
    auto header = NextHeader(sample, 0);
    while (header && header->code != StartCode::Group && header->code != StartCode::Picture)
        header = NextHeader(sample, header->offset);
    // Nothing is changed if a picture comes before any group header, or if the group's start code
    // begins at byte 4096 or later.
    if (!header || header->code != StartCode::Group ||
        header->offset - kStartCodeSize >= kTimecodeSearchLimit)
        return;

    // 01:02:03:04 gives 0x04286200 before the last seven bits, which are kept from the old header
    // because they include the closed group flag. No field covers bit 31, so it becomes 0.
    uint32_t word = kHours.Holding(time.hours) | kMinutes.Holding(time.minutes) | kMarker.Holding(1) |
                    kSeconds.Holding(time.seconds) | kPictures.Holding(time.frames) |
                    kAfterTimecode.Holding(kAfterTimecode.In(header->word));
    // Stores the lowest byte last, which gives the big-endian order that NextHeader reads.
    for (size_t byte = sizeof word; byte-- > 0; word >>= CHAR_BIT)
        sample[header->offset + byte] = static_cast<uint8_t>(word);
}

} // namespace Tarquil
