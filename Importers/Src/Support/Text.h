// Codes and identifiers as text, localised texts, and text on its way into the host's records.
#pragma once

#include <HostSDK/Suites.h>

#include <span>
#include <string>
#include <string_view>

namespace Importer {

// Highest byte first; a control character becomes a blank, and a byte from 0x80 up a question mark.
std::string FourCCToPrintable(FourCC code);
std::u16string FourCCToText(FourCC code);

GuidText GuidToText(const zebcore::utility::Guid& guid);

// An optional minus sign and the digits after it; 0 when there are none or they overflow.
int32_t ParseInteger(std::string_view text);

std::string ToUTF8String(std::u16string_view text);
// The text of a key such as "$$$/Quandor/Importers/Tarq/Name1=QuickTime Movie".
std::u16string Localize(std::string_view key);
std::string LocalizeToUTF8(std::string_view key);

// Copies what fits before a closing NUL, never half of a UTF-8 character, and clears the rest of the field.
void CopyToField(std::string_view text, std::span<char> field);

// Only the letters A to Z are folded. False for an empty suffix.
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// A host string that is disposed of unless it is handed to the host.
class ScopedHostString {
public:
    ScopedHostString(const StringSuite* suite, const std::u16string& text);
    ScopedHostString(const StringSuite* suite, const std::string& text);
    ~ScopedHostString();
    ScopedHostString(const ScopedHostString&) = delete;
    ScopedHostString& operator=(const ScopedHostString&) = delete;

    // False without a suite, or when the host made no string.
    explicit operator bool() const { return mSuite != nullptr; }
    const HostString* Get() const { return &mString; }
    [[nodiscard]] HostString Release();

private:
    const StringSuite* mSuite = nullptr; // null unless there is a string to dispose of
    HostString mString;
};

} // namespace Importer
