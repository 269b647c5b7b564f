/*
 * Converts between UTF-8 and UTF-16 with one shared loop, and writes numbers as text. A byte that
 * isn't valid UTF-8 becomes a lone low surrogate in UTF-16 and the same byte again on the way
 * back, so malformed text survives the round trip.
 */
#include <zebcore/Strings.h>

#include <boost/locale/utf.hpp>

#include <cmath>
#include <iomanip>
#include <iterator>
#include <sstream>

namespace zebcore::string {

namespace {

namespace utf = boost::locale::utf;

constexpr char16_t kEscapedByteBase = 0xdc00;
constexpr char16_t kFirstEscapedByte = 0xdc80;
constexpr char16_t kLastEscapedByte = 0xdcff;

template <typename To, typename From>
std::basic_string<To> Transcode(std::basic_string_view<From> text, auto replaceBadUnit)
{
    std::basic_string<To> result;
    result.reserve(text.size());
    for (auto next = text.begin(); next != text.end();) {
        auto end = next;
        const utf::code_point character = utf::utf_traits<From>::decode(end, text.end());
        if (character == utf::illegal || character == utf::incomplete) {
            // Only one unit is replaced, so a broken sequence doesn't swallow the valid character
            // after it.
            result += replaceBadUnit(*next++);
        } else {
            utf::utf_traits<To>::encode(character, std::back_inserter(result));
            next = end;
        }
    }
    return result;
}

} // namespace

std::u16string UTF8to16(std::string_view text)
{
    return Transcode<char16_t>(
        text, [](char byte) { return static_cast<char16_t>(kEscapedByteBase + static_cast<uint8_t>(byte)); });
}

std::string UTF16to8(std::u16string_view text)
{
    return Transcode<char>(text, [](char16_t unit) -> std::string {
        // 0xdcff goes back to byte 0xff; other lone surrogates stand for no byte.
        if (unit < kFirstEscapedByte || unit > kLastEscapedByte) return "\uFFFD";
        return {static_cast<char>(unit - kEscapedByteBase)};
    });
}

std::u16string NumberToString(double value, int32_t /*minimumFractionDigits*/, int32_t maximumFractionDigits,
                              uint32_t /*flags*/, size_t maximumLength)
{
    // Digits past the last place are cut off, not rounded: 1.239 to two places is trunc(123.9) /
    // 100, or 1.23.
    const double scale = std::pow(10, maximumFractionDigits);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(maximumFractionDigits) << std::trunc(value * scale) / scale;
    return UTF8to16(text.view().substr(0, maximumLength));
}

} // namespace zebcore::string
