// Numbers at fixed places in bytes that came from a file. A field that the bytes don't reach is absent.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>

namespace Importer {

template <std::unsigned_integral T>
constexpr std::optional<T> BigEndianAt(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    T value = 0;
    for (const uint8_t byte : bytes.subspan(offset, sizeof(T)))
        value = static_cast<T>(value << 8 | byte);
    return value;
}

template <std::unsigned_integral T>
constexpr std::optional<T> LittleEndianAt(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>(value << 8 | bytes[offset + i]);
    return value;
}

} // namespace Importer
