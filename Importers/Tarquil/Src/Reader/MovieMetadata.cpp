/*
 * Looks up a movie's keyed text and its user data, and splits such text into tokens. The text
 * functions return views and copy nothing, so the movie or the caller's text must outlive the
 * results. CopyUserData goes the other way: it fills the host's buffer and puts the numbers in
 * that copy into the host's byte order.
 */
#include "MovieMetadata.h"

#include "ByteFields.h"

#include <algorithm>

namespace Tarquil {

namespace {

struct UserDataNumber {
    FourCC type;
    size_t offset;
    size_t size;
};

// The numbers are packed without padding: those of FIEL take 4 + 2 + 4 + 4 + 4 = 18 bytes, so some
// aren't aligned and are handled as bytes. FIEL and Fiel are different types.
constexpr UserDataNumber kUserDataNumbers[] = {
    {"FIEL"_fourcc, 0, 4},  {"FIEL"_fourcc, 4, 2},  {"FIEL"_fourcc, 6, 4},
    {"FIEL"_fourcc, 10, 4}, {"FIEL"_fourcc, 14, 4}, {"Fiel"_fourcc, 0, 2},
    {"Fiel"_fourcc, 2, 4},  {"ALFA"_fourcc, 0, 2},  {"ALFA"_fourcc, 2, 4},
};

void SwapNumbers(FourCC type, std::span<uint8_t> item)
{
    for (const UserDataNumber& number : kUserDataNumbers) {
        // Each number is checked against the item's length by itself. A FIEL item of 10 bytes gets
        // its first three numbers reversed and the last two skipped.
        if (number.type == type && number.offset + number.size <= item.size())
            std::ranges::reverse(item.subspan(number.offset, number.size));
    }
}

} // namespace

std::optional<std::string_view> FindMetadataText(const QT::IQTMovie& movie, std::string_view key)
{
    const QT::MetadataItem* item = movie.FindMetadata(key);
    if (!item) return std::nullopt;
    return std::get<std::string>(item->value);
}

std::vector<std::string_view> TokenizeMetadataText(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string_view> tokens;
    for (size_t start = text.find_first_not_of(delimiters); start != std::string_view::npos;) {
        const size_t end = text.find_first_of(delimiters, start);
        // For the last token end is npos, and substr cuts the huge count down to the rest of the
        // text. The search from npos then finds nothing, which ends the loop. With a comma as
        // delimiter, ",a,,b" gives "a" and "b".
        tokens.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

bool IsBeingRecorded(const QT::IQTMovie& movie)
{
    // A missing marker becomes an empty span, which counts as 0 and so as a finished movie.
    const QT::ByteSpan marker = movie.GetUserData("kggf"_fourcc).value_or(QT::ByteSpan{});
    return Importer::BigEndianAt<uint32_t>(marker, 0).value_or(0) != 0;
}

HostResult CopyUserData(const QT::IQTMovie& movie, TrackAtomRec& record)
{
    const auto item = movie.GetUserData(record.type);
    if (!item) return HostResult::NoUserData;

    // On entry size is the room in the buffer, on success the length of the item. A buffer that is
    // too small gets NoUserData, with nothing written and size left as it was.
    if (record.buffer && record.size != 0) {
        if (record.size < item->size()) return HostResult::NoUserData;
        const std::span copy(static_cast<uint8_t*>(record.buffer.Get()), item->size());
        std::ranges::copy(*item, copy.begin());
        SwapNumbers(record.type, copy);
    }
    record.size = static_cast<uint32_t>(item->size());
    return HostResult::Ok;
}

} // namespace Tarquil
