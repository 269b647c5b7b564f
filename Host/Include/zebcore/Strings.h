// Conversions between the two encodings, and the host's way of writing a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zebcore::string {

// A byte that isn't UTF-8 becomes a lone surrogate from U+DC80 up, and turns into that byte again, so any
// file name survives the round trip. Other lone surrogates become U+FFFD.
std::u16string UTF8to16(std::string_view text);
std::string UTF16to8(std::u16string_view text);

// A decimal text with between the two numbers of fraction digits, the digits beyond them cut off, and at most
// that many characters. This host always writes the larger number of digits, and knows no flags.
std::u16string NumberToString(double value, int32_t minimumFractionDigits, int32_t maximumFractionDigits,
                              uint32_t flags, size_t maximumLength);

} // namespace zebcore::string
