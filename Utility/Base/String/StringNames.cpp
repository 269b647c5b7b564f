// CQelString: what can be said of paths and names from their text alone.
#include "CQelString.h"

namespace {

constexpr std::string_view kSafeNameSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.";
constexpr std::string_view kFileNamePunctuation = "^&'@()[],$=!#{}%+ ";
constexpr uint32_t kDriveColonPosition = 1;

bool IsFileNameCharacter(char c)
{
    return QelCharacters::IsIn(c, kSafeNameSet) || QelCharacters::IsIn(c, kFileNamePunctuation);
}

bool IsPathCharacter(char c)
{
    return IsFileNameCharacter(c) || c == '\\';
}

// 0 for a broken sequence. An overlong one counts as broken: at the system call it would turn into a
// separator, a dot or the end of the path, which no check of single bytes has seen.
uint32_t SoundSequenceLength(const CQelString& text, uint32_t position)
{
    const uint32_t length = GetUTF8CharLength(text.GetText() + position);
    if (length <= 1) return length;
    const std::u32string decoded = text.Mid(position, length).ToUTF32();
    return decoded.empty() || decoded.front() < QelCharacters::kFirstBeyondASCII ? 0 : length;
}

// `accepts` judges the one-byte character at a position. Longer sequences always pass, broken ones never.
template <class Accepts>
bool HasOnly(const CQelString& text, Accepts accepts)
{
    for (uint32_t i = 0, length = 0; i < text.GetLength(); i += length) {
        length = SoundSequenceLength(text, i);
        if (length == 0 || (length == 1 && !accepts(i))) return false;
    }
    return true;
}

template <class Accepts>
CQelString WithOnly(const CQelString& text, char replacement, Accepts accepts)
{
    CQelString result;
    for (uint32_t i = 0, length = 0; i < text.GetLength(); i += std::max(length, 1U)) {
        length = SoundSequenceLength(text, i);
        if (length == 1 && !accepts(i))
            result += replacement;
        else
            result.Append(text.GetText() + i, length);
    }
    return result;
}

CQelString AsPrintfLiteral(CQelString text)
{
    text.ReplaceAll("%", "%%");
    return text;
}

} // namespace

void CQelString::NormalizePath()
{
    constexpr std::string_view kParent = "..\\";
    ReplaceChar('/', '\\');
    ReplaceAll("\\.\\", "\\");

    uint32_t start = 0;
    for (uint32_t parent = 0; (parent = Find(kParent, start)) != kNotFound;) {
        if (parent == start || (*this)[parent - 1] != '\\') {
            start = parent + kParent.size();
            continue;
        }
        // From the separator before the folder's name up to the one after the two dots.
        const uint32_t separator = Mid(0, parent - 1).ReverseFind('\\');
        const uint32_t first = separator == kNotFound ? 0 : separator;
        ReplaceRange(first, parent + kParent.size() - 1 - first, "");
        start = 0;
    }
}

bool CQelString::StartsWithFolder(const CQelString& folder) const
{
    return StartsWith(folder, QelCase::Ignore) &&
           (mLength == folder.mLength || folder.EndsWith("\\") || (*this)[folder.mLength] == '\\');
}

CQelString CQelString::MakeNumberPattern(uint32_t& number) const
{
    number = 0;
    const uint32_t last = ReverseFindOneOf(QelCharacters::kDigits);
    if (last == kNotFound) return *this;

    uint32_t first = last;
    while (first > 0 && QelCharacters::IsDigit((*this)[first - 1]))
        --first;
    const CQelString digits = Mid(first, last + 1 - first);
    number = digits.ToU32OrZero();
    const CQelString conversion = digits[0] == '0' ? Formatted("%%0%ui", digits.mLength) : "%i";
    return AsPrintfLiteral(Mid(0, first)) + conversion + AsPrintfLiteral(Mid(last + 1));
}

void CQelString::ReplacePaddedNumberFormats()
{
    constexpr uint32_t kWidestPadding = 15;
    for (uint32_t width = 1; width <= kWidestPadding && Find("%0") != kNotFound; ++width)
        ReplaceAll(Formatted("%%0%ud", width), "#", QelCase::Ignore);
}

void CQelString::StripNumberSuffix(char separator)
{
    const uint32_t position = ReverseFind(separator);
    if (uint32_t number = 0; position != kNotFound && Mid(position + 1).ToU32(number)) SetLength(position);
}

bool CQelString::ConsistsOf(std::string_view set) const
{
    return std::ranges::all_of(
        View(), [&](char c) { return QelCharacters::IsASCII(c) && QelCharacters::IsIn(c, set); });
}

bool CQelString::IsSafeName() const
{
    return ConsistsOf(kSafeNameSet);
}

bool CQelString::IsValidFileName() const
{
    return HasOnly(*this, [&](uint32_t i) { return IsFileNameCharacter((*this)[i]); });
}

bool CQelString::IsValidPath() const
{
    return HasOnly(*this, [&](uint32_t i) {
        return IsPathCharacter((*this)[i]) || (i == kDriveColonPosition && (*this)[i] == ':');
    });
}

void CQelString::MakeSafeName(char replacement)
{
    ReplaceCharsNotIn(kSafeNameSet, replacement);
}

uint32_t CQelString::MakeValidFileName(char replacement)
{
    *this = WithOnly(*this, replacement, [&](uint32_t i) { return IsFileNameCharacter((*this)[i]); });
    return mLength;
}

uint32_t CQelString::MakeValidPath(char replacement)
{
    const bool hasDrive = QelCharacters::IsLetter((*this)[0]) && (*this)[kDriveColonPosition] == ':';
    *this = WithOnly(*this, replacement, [&](uint32_t i) {
        return IsPathCharacter((*this)[i]) || (i == kDriveColonPosition && hasDrive);
    });
    return mLength;
}
