/*
 * Turns codes, GUIDs and localisation keys into text, reads integers and prepares strings for the
 * host. The UTF-8 and UTF-16 variants build on one another, so each rule stands in one place.
 * CopyToField serves fixed-size fields, while ScopedHostString owns a string that the host
 * allocated.
 */
#include "Text.h"

#include <zebcore/Config.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace Importer {

namespace {

constexpr unsigned char kFirstNonASCII = 0x80;

// True for the bytes 10xxxxxx that follow a character's first one, such as 0xA9: its top two bits
// give 0x80.
bool ContinuesCharacter(char byte)
{
    constexpr unsigned char kTopTwoBits = 0xc0;
    return (static_cast<unsigned char>(byte) & kTopTwoBits) == kFirstNonASCII;
}

} // namespace

std::string FourCCToPrintable(FourCC code)
{
    std::string text;
    for (int index = 0; index < 4; ++index) {
        const auto byte = static_cast<unsigned char>(CharacterAt(code, index));
        // High bytes are sorted out first, since as a signed char they would be negative and
        // become blanks.
        text += byte >= kFirstNonASCII ? '?' : std::max(static_cast<char>(byte), ' ');
    }
    return text;
}

std::u16string FourCCToText(FourCC code)
{
    return zebcore::string::UTF8to16(FourCCToPrintable(code));
}

GuidText GuidToText(const zebcore::utility::Guid& guid)
{
    GuidText text{};
    CopyToField(guid.AsUTF8String(), text);
    return text;
}

int32_t ParseInteger(std::string_view text)
{
    int32_t value = 0;
    // On failure from_chars leaves the value at 0. Text after the digits is ignored: "12ab" gives
    // 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::u16string Localize(std::string_view key)
{
    return zebcore::config::Localizer::Get().Lookup(key);
}

std::string ToUTF8String(std::u16string_view text)
{
    return zebcore::string::UTF16to8(text);
}

std::string LocalizeToUTF8(std::string_view key)
{
    return ToUTF8String(Localize(key));
}

void CopyToField(std::string_view text, std::span<char> field)
{
    // The field must have at least one character, or the subtraction wraps.
    size_t length = std::min(text.size(), field.size() - 1);
    // With "aé", three bytes, and a field of 3, the length starts at 2, inside the é, and drops to
    // 1.
    while (length > 0 && length < text.size() && ContinuesCharacter(text[length]))
        --length;
    std::fill(std::copy_n(text.begin(), length, field.begin()), field.end(), '\0');
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
    return !suffix.empty() && suffix.size() <= text.size() &&
           std::ranges::equal(text.substr(text.size() - suffix.size()), suffix, {}, fold, fold);
}

ScopedHostString::ScopedHostString(const StringSuite* suite, const std::u16string& text)
{
    if (suite && suite->fromUTF16(text.c_str(), &mString) == Status::Ok) mSuite = suite;
}

ScopedHostString::ScopedHostString(const StringSuite* suite, const std::string& text)
{
    if (suite && suite->fromUTF8(text.c_str(), &mString) == Status::Ok) mSuite = suite;
}

ScopedHostString::~ScopedHostString()
{
    if (mSuite) mSuite->dispose(&mString);
}

HostString ScopedHostString::Release()
{
    // Without its suite the destructor leaves the string alone; the caller now has to dispose of
    // it or pass it on.
    mSuite = nullptr;
    return std::exchange(mString, {});
}

} // namespace Importer
