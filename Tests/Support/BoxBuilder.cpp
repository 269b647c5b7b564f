/*
 * Builds boxes from the inside out: numbers and text become short byte vectors, Concat joins them,
 * and MakeBox puts a size and a type in front. A finished box is itself just bytes, so it nests by
 * being passed as a part of another. MovieBytes works the other way and finds and overwrites words
 * in bytes that are already joined.
 */
#include "BoxBuilder.h"

#include <algorithm>

namespace Testing {
namespace {

// Fills from the last byte back and drops the bits above the width: 0x12345 at width 2 gives 23
// 45.
Bytes BigEndianBytes(uint64_t value, size_t width)
{
    Bytes bytes(width);
    for (size_t i = 0; i < width; ++i)
        bytes[width - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

} // namespace

Bytes Be8(uint64_t value)
{
    return BigEndianBytes(value, 1);
}
Bytes Be16(uint64_t value)
{
    return BigEndianBytes(value, 2);
}
Bytes Be32(uint64_t value)
{
    return BigEndianBytes(value, 4);
}
Bytes Be64(uint64_t value)
{
    return BigEndianBytes(value, 8);
}
Bytes Be32(FourCC code)
{
    return Be32(static_cast<uint32_t>(code));
}
uint32_t ReadBe32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}
ptrdiff_t MovieBytes::Find(std::string_view type, ptrdiff_t after) const
{
    // The search includes the place itself, so pass a place beyond a hit to find the next one. It
    // matches the bytes anywhere, in payloads too.
    const std::ranges::subrange rest(bytes.begin() + after, bytes.end());
    return std::ranges::search(rest, type).begin() - bytes.begin();
}

void MovieBytes::Put(ptrdiff_t at, uint32_t value)
{
    std::ranges::copy(Be32(value), bytes.begin() + at);
}

Bytes Zeros(size_t count)
{
    return Bytes(count);
}
Bytes TextBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

Bytes PascalString(std::string_view text, size_t fieldSize)
{
    // Leaves room for the length byte: a field of 32 holds at most 31 characters. The size must be
    // at least 1, or the subtraction wraps.
    text = text.substr(0, fieldSize - 1);
    return Concat({Be8(text.size()), TextBytes(text), Zeros(fieldSize - 1 - text.size())});
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes MakeBox(FourCC type, const std::vector<Bytes>& parts)
{
    constexpr size_t kHeaderSize = 8;
    const Bytes payload = Concat(parts);
    // The size counts its own header, so two words of payload give 16.
    return Concat({Be32(kHeaderSize + payload.size()), Be32(type), payload});
}

Bytes MakeFullBox(FourCC type, uint8_t version, uint32_t flags, const std::vector<Bytes>& parts)
{
    // The version takes the top byte, so the flags must fit in 24 bits.
    return MakeBox(type, {Be32(uint32_t{version} << 24 | flags), Concat(parts)});
}

Bytes MakeTableBox(FourCC type, const std::vector<Bytes>& entries)
{
    return MakeFullBox(type, 0, 0, {Be32(entries.size()), Concat(entries)});
}

} // namespace Testing
