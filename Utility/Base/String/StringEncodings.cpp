// CQelString: wide text, bytes as text, and XML escapes.
#include "CQelString.h"

#include <bit>
#include <climits>

namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kSurrogateCount = 0x400;
constexpr char32_t kFirstPairedCodePoint = 0x10000;

constexpr int kContinuationBits = 6;
constexpr uint8_t kContinuationMark = 0x80;
constexpr uint8_t kContinuationMask = 0x3F;
constexpr uint32_t kLongestDecodedSequence = 4;

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kSixBitAlphabet =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kSixBitMark = 'X';
constexpr int kSixBits = 6;

struct XMLEntity {
    char character;
    std::string_view text;
};
constexpr XMLEntity kXMLEntities[] = {{'&', "&amp;"}, {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"}};

bool IsSurrogate(char32_t unit, char32_t first)
{
    return unit >= first && unit < first + kSurrogateCount;
}

// The original form of UTF-8, which reaches 31 bits.
void AppendCodePoint(CQelString& text, char32_t value)
{
    static constexpr char32_t kLimits[] = {0x80, 0x800, 0x10000, 0x200000, 0x4000000, 0x80000000};
    constexpr char kUnencodable = '\xBD';

    const auto continuations =
        static_cast<int>(std::ranges::upper_bound(kLimits, value) - std::begin(kLimits));
    if (continuations == 0 || continuations == std::ssize(kLimits)) {
        text += continuations == 0 ? static_cast<char>(value) : kUnencodable;
        return;
    }
    const unsigned leadMark = ~0U << (CHAR_BIT - 1 - continuations);
    text += static_cast<char>(leadMark | value >> kContinuationBits * continuations);
    for (int i = continuations - 1; i >= 0; --i)
        text += static_cast<char>(kContinuationMark | (value >> kContinuationBits * i & kContinuationMask));
}

// 0 at the end of the text and at a fault.
char32_t TakeCodePoint(const char*& text)
{
    const uint32_t length = GetUTF8CharLength(text);
    if (length == 0 || length > kLongestDecodedSequence) return 0;
    char32_t value = static_cast<uint8_t>(*text++);
    if (length > 1) value &= 0xFFU >> (length + 1);
    for (uint32_t i = 1; i < length; ++i)
        value = value << kContinuationBits | (static_cast<uint8_t>(*text++) & kContinuationMask);
    return value;
}

void AppendUTF16(std::u16string& units, char32_t value)
{
    if (value < kFirstPairedCodePoint) {
        units += static_cast<char16_t>(value);
        return;
    }
    units += static_cast<char16_t>(kHighSurrogates + (value - kFirstPairedCodePoint) / kSurrogateCount);
    units += static_cast<char16_t>(kLowSurrogates + value % kSurrogateCount);
}

// A character that is no digit of the alphabet counts as 0.
unsigned DigitValue(char c, std::string_view alphabet)
{
    const size_t position = alphabet.find(c);
    return position == std::string_view::npos ? 0 : static_cast<unsigned>(position);
}

// The bytes are one stream of bits, least significant first.
CQelString EncodeSixBit(std::span<const uint8_t> bytes)
{
    CQelString text(kSixBitMark, 1);
    unsigned bits = 0;
    int pending = 0;
    for (const uint8_t byte : bytes) {
        bits |= unsigned{byte} << pending;
        for (pending += CHAR_BIT; pending >= kSixBits; pending -= kSixBits, bits >>= kSixBits)
            text += kSixBitAlphabet[bits % kSixBitAlphabet.size()];
    }
    if (pending > 0) text += kSixBitAlphabet[bits];
    return text;
}

void DecodeSixBit(std::string_view digits, uint8_t* out)
{
    unsigned bits = 0;
    int pending = 0;
    for (const char digit : digits) {
        bits |= DigitValue(digit, kSixBitAlphabet) << pending;
        for (pending += kSixBits; pending >= CHAR_BIT; pending -= CHAR_BIT, bits >>= CHAR_BIT)
            *out++ = static_cast<uint8_t>(bits);
    }
}

CQelString EncodeHexadecimal(std::span<const uint8_t> bytes)
{
    CQelString text;
    for (const uint8_t byte : bytes) {
        text += kHexDigits[byte / kHexDigits.size()];
        text += kHexDigits[byte % kHexDigits.size()];
    }
    return text;
}

void DecodeHexadecimal(std::string_view digits, uint8_t* out)
{
    const auto nibble = [&](size_t i) { return DigitValue(QelCharacters::ToUpper(digits[i]), kHexDigits); };
    for (size_t i = 0; i < digits.size(); i += 2)
        *out++ = static_cast<uint8_t>(nibble(i) * kHexDigits.size() + nibble(i + 1));
}

} // namespace

uint32_t GetUTF8CharLength(const char* sequence)
{
    const auto length = static_cast<uint32_t>(std::countl_one(static_cast<uint8_t>(*sequence)));
    if (length == 0) return 1;
    if (length == 1) return 0;
    for (uint32_t i = 1; i < length; ++i)
        if (sequence[i] == '\0') return 0;
    return length;
}

void CQelString::AssignUTF16(const char16_t* text, uint32_t count)
{
    Clear();
    for (size_t i = 0; text && i < count && text[i] != 0; ++i) {
        char32_t value = text[i];
        if (IsSurrogate(value, kHighSurrogates)) {
            ++i;
            if (i == count || !IsSurrogate(text[i], kLowSurrogates)) return;
            value = (value - kHighSurrogates) * kSurrogateCount + (text[i] - kLowSurrogates) +
                    kFirstPairedCodePoint;
        }
        AppendCodePoint(*this, value);
    }
}

void CQelString::AssignUTF32(const char32_t* text, uint32_t count)
{
    Clear();
    for (size_t i = 0; text && i < count && text[i] != 0; ++i)
        AppendCodePoint(*this, text[i]);
}

CQelString CQelString::FromUTF16(std::u16string_view text)
{
    CQelString result;
    result.AssignUTF16(std::u16string(text).c_str());
    return result;
}

std::u16string CQelString::ToUTF16() const
{
    std::u16string units;
    for (const char32_t value : ToUTF32())
        AppendUTF16(units, value);
    return units;
}

// Only one text comes back from each wide text, so a path that comes back as itself leads to no other file.
std::optional<std::u16string> CQelString::ToExactUTF16() const
{
    std::u16string units = ToUTF16();
    if (FromUTF16(units) != *this) return std::nullopt;
    return units;
}

std::u32string CQelString::ToUTF32() const
{
    std::u32string values;
    const char* rest = GetText();
    while (const char32_t value = TakeCodePoint(rest))
        values += value;
    return values;
}

void CQelString::SetBinary(std::span<const uint8_t> bytes, BinaryForm form)
{
    *this = form == BinaryForm::Hexadecimal ? EncodeHexadecimal(bytes) : EncodeSixBit(bytes);
}

uint32_t CQelString::GetBinarySize() const
{
    if (View().starts_with(kSixBitMark)) {
        const uint64_t bits = uint64_t{mLength - 1} * kSixBits;
        const bool hasSpareDigit = bits % CHAR_BIT == kSixBits;
        return hasSpareDigit ? 0 : static_cast<uint32_t>(bits / CHAR_BIT);
    }
    return mLength % 2 == 0 && ConsistsOf("0123456789ABCDEFabcdef") ? mLength / 2 : 0;
}

bool CQelString::GetBinary(std::span<uint8_t> out) const
{
    const uint32_t size = GetBinarySize();
    if (size == 0 || size > out.size()) return false;
    if (View().starts_with(kSixBitMark))
        DecodeSixBit(View().substr(1), out.data());
    else
        DecodeHexadecimal(View(), out.data());
    return true;
}

CQelString CQelString::XMLEscape(std::string_view text)
{
    CQelString result;
    for (const char& c : text) {
        const auto* entity = std::ranges::find(kXMLEntities, c, &XMLEntity::character);
        result.Append(entity == std::end(kXMLEntities) ? std::string_view(&c, 1) : entity->text);
    }
    return result;
}

CQelString CQelString::XMLUnescape() const
{
    CQelString result;
    for (std::string_view rest = View(); !rest.empty();) {
        const auto* entity =
            std::ranges::find_if(kXMLEntities, [&](auto& e) { return rest.starts_with(e.text); });
        const bool escaped = entity != std::end(kXMLEntities);
        result += escaped ? entity->character : rest.front();
        rest.remove_prefix(escaped ? entity->text.size() : 1);
    }
    return result;
}

CQelString CQelString::MakeXMLValueLineText(std::string_view name, uint32_t indent, const CQelString& text)
{
    return CQelString(' ', indent) + "<" + name + ">\"" + text + "\"</" + name + ">\n";
}

CQelString CQelString::MakeXMLValueLine(std::string_view name, uint32_t indent, double value,
                                        uint32_t decimals, bool dropLeadingZero)
{
    return MakeXMLValueLineText(name, indent, ToString(value, decimals, dropLeadingZero));
}
