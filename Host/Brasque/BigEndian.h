// Bounded reads of the numbers in a frame's header.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <span>

namespace Brasque {

// Nothing unless all of its bytes are there.
template <class Number>
std::optional<Number> ReadBigEndian(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Number)) return std::nullopt;
    Number value = 0;
    for (const uint8_t byte : bytes.subspan(offset, sizeof(Number)))
        value = value << CHAR_BIT | byte;
    return value;
}

} // namespace Brasque
