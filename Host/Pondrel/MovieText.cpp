/*
 * Decodes names and other texts from a movie's bytes. DecodeName tries UTF-8 first and falls back
 * to Mac OS Roman for the whole name once a byte fails to decode, so the two are never mixed in
 * one result.
 */
#include "MovieText.h"

#include "BoxReader.h"

#include <zebcore/Strings.h>

#include <algorithm>

namespace QT {
namespace {

constexpr uint8_t kFirstNonAscii = 0x80;
constexpr std::u16string_view kMacRomanUpperHalf = u"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü"
                                                   u"†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
                                                   u"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ"
                                                   u"‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
static_assert(kMacRomanUpperHalf.size() == kFirstNonAscii);

// The conversion from UTF-8 marks each byte that it can't decode with an unpaired low surrogate.
bool HasUndecodedByte(std::u16string_view text)
{
    const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    // A valid pair adds one to each count, so only an undecoded byte can tip the balance towards
    // the low ones.
    return std::ranges::count_if(text, isLow) > std::ranges::count_if(text, isHigh);
}

} // namespace

ByteSpan UpToTerminator(ByteSpan text)
{
    return {text.begin(), std::ranges::find(text, 0)};
}

std::u16string DecodeName(ByteSpan text)
{
    text = UpToTerminator(text);
    std::u16string name = zebcore::string::UTF8to16(std::string(text.begin(), text.end()));
    if (!HasUndecodedByte(name)) return name;

    name.clear();
    // The table starts at byte 0x80: 0x8E is entry 14, which is é.
    for (const uint8_t byte : text)
        name += byte < kFirstNonAscii ? char16_t{byte} : kMacRomanUpperHalf[byte - kFirstNonAscii];
    return name;
}

std::u16string DecodeBigEndianUTF16(ByteSpan text)
{
    std::u16string decoded;
    // An odd byte at the end is dropped.
    for (FieldReader reader(text); reader.Remaining() >= sizeof(char16_t);)
        decoded += static_cast<char16_t>(reader.U16());
    return decoded.substr(0, decoded.find(u'\0'));
}

ByteSpan InternationalText(ByteSpan payload)
{
    constexpr size_t kLengthAndLanguage = 4;
    if (payload.size() < kLengthAndLanguage) return {};
    const ByteSpan text = payload.subspan(kLengthAndLanguage);
    // A length that exceeds the payload is cut to what is there; the language code is skipped
    // unread.
    return UpToTerminator(text.first(std::min<size_t>(FieldReader(payload).U16(), text.size())));
}

} // namespace QT
