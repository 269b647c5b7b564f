// The two kinds of four-character code. They have opposite byte orders, so they are different types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zebmediatypes {

// A tag as movie files store it: the first character is the highest byte.
enum class FourCC : uint32_t { None = 0 };

// The host's pixel-format code: the first character is the lowest byte.
enum class HostPixelFormat : uint32_t { Any = 0 };

constexpr FourCC MakeFourCC(char a, char b, char c, char d)
{
    const auto byte = [](char character) { return uint32_t{static_cast<unsigned char>(character)}; };
    return FourCC{byte(a) << 24 | byte(b) << 16 | byte(c) << 8 | byte(d)};
}

constexpr HostPixelFormat MakePixelFormat(char a, char b, char c, char d)
{
    return HostPixelFormat{static_cast<uint32_t>(MakeFourCC(d, c, b, a))};
}

// The characters in reading order, from index 0 to 3.
constexpr char CharacterAt(FourCC code, int index)
{
    return static_cast<char>(static_cast<uint32_t>(code) >> (24 - 8 * index));
}

constexpr char CharacterAt(HostPixelFormat format, int index)
{
    return static_cast<char>(static_cast<uint32_t>(format) >> (8 * index));
}

} // namespace zebmediatypes

using zebmediatypes::FourCC;
using zebmediatypes::HostPixelFormat;

consteval FourCC operator""_fourcc(const char* text, size_t length)
{
    if (length != 4) throw "a FourCC has four characters";
    return zebmediatypes::MakeFourCC(text[0], text[1], text[2], text[3]);
}

consteval HostPixelFormat operator""_pixels(const char* text, size_t length)
{
    if (length != 4) throw "a pixel format has four characters";
    return zebmediatypes::MakePixelFormat(text[0], text[1], text[2], text[3]);
}
