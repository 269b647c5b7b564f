// Character classes and letter case. Only ASCII letters have a case, whatever the locale: hashes of keys
// decide the order of stored files, and the bytes of a UTF-8 sequence must stay as they are.
#pragma once

#include <algorithm>
#include <string_view>

enum class QelCase { Sensitive, Ignore };

namespace QelCharacters {

inline constexpr std::string_view kWhitespace = "\n\t \r";
inline constexpr std::string_view kBlanks = " \t";
inline constexpr std::string_view kDigits = "0123456789";
inline constexpr char32_t kFirstBeyondASCII = 0x80;

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsLetter(char c)
{
    return ToUpper(c) != ToLower(c);
}

constexpr bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

constexpr bool IsASCII(char c)
{
    return static_cast<unsigned char>(c) < kFirstBeyondASCII;
}

constexpr bool IsIn(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

constexpr bool Equal(std::string_view a, std::string_view b, QelCase letterCase)
{
    return letterCase == QelCase::Sensitive ? a == b : std::ranges::equal(a, b, {}, ToUpper, ToUpper);
}

} // namespace QelCharacters
