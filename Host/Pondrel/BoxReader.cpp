/*
 * Splits a payload into boxes that lie side by side. ReadBoxHeader judges one header against the
 * room left, Lenient repeats it until a header fails and keeps the rest as unread, and Strict
 * throws if that rest could matter.
 */
#include "BoxReader.h"

#include <algorithm>

namespace QT {
namespace {

constexpr uint32_t kSizeToTheEnd = 0;
constexpr uint32_t kSizeFollows = 1;

// Whether bytes that are no box can be left unread without changing what the movie is.
bool IsHarmlessRemainder(ByteSpan bytes)
{
    if (bytes.size() < BoxHeader::kShortSize) return true;
    const FourCC type = FieldReader(bytes).Skip(sizeof(uint32_t)).Code();
    return type == FourCC::None || type == "free"_fourcc || type == "skip"_fourcc || type == "udta"_fourcc;
}

} // namespace

ByteSpan FieldReader::PascalString(size_t fieldSize)
{
    const size_t length = U8();
    // Takes the whole field whatever the length byte says, so the reader lands on the next field.
    // In a field of 64 a stated length of 200 gives 63 bytes.
    return Take(fieldSize - 1).first(std::min(length, fieldSize - 1));
}

std::optional<BoxHeader> ReadBoxHeader(ByteSpan bytes, uint64_t room)
{
    if (bytes.size() < BoxHeader::kShortSize) return std::nullopt;
    FieldReader reader(bytes);
    const uint32_t statedSize = reader.U32();
    BoxHeader header{reader.Code(), BoxHeader::kShortSize, statedSize == kSizeToTheEnd ? room : statedSize};
    // With fewer than 16 bytes at hand the size stays 1, which the check below rejects.
    if (statedSize == kSizeFollows && bytes.size() >= BoxHeader::kLongSize) {
        header.headerSize = BoxHeader::kLongSize;
        header.boxSize = reader.U64();
    }
    // A box is never smaller than its header, so PayloadSize can't wrap and the loop in Lenient
    // moves on by at least 8 bytes each time.
    if (header.boxSize < header.headerSize || header.boxSize > room) return std::nullopt;
    return header;
}

BoxList BoxList::Lenient(ByteSpan payload)
{
    BoxList list;
    while (const std::optional<BoxHeader> header = ReadBoxHeader(payload, payload.size())) {
        const ByteSpan whole = payload.first(header->boxSize);
        list.mBoxes.push_back({header->type, whole.subspan(header->headerSize), whole});
        payload = payload.subspan(whole.size());
    }
    list.mUnread = payload;
    return list;
}

BoxList BoxList::Strict(ByteSpan payload)
{
    BoxList list = Lenient(payload);
    Require(IsHarmlessRemainder(list.mUnread));
    return list;
}

std::optional<ByteSpan> BoxList::Find(FourCC type) const
{
    const auto found = std::ranges::find(mBoxes, type, &Box::type);
    if (found == mBoxes.end()) return std::nullopt;
    return found->payload;
}

ByteSpan BoxList::Get(FourCC type) const
{
    const std::optional<ByteSpan> payload = Find(type);
    Require(payload.has_value());
    return *payload;
}

} // namespace QT
