// CQelString: search, replace, tokens and comparison.
#include "CQelCRC32CheckSum.h"
#include "CQelIndex.h"
#include "CQelString.h"
#include "QelPaths.h"

namespace {

constexpr size_t kNoPosition = std::string_view::npos;

uint32_t AsPosition(size_t position)
{
    return position == kNoPosition ? CQelString::kNotFound : static_cast<uint32_t>(position);
}

CQelString UpperCased(CQelString text)
{
    text.MakeUpper();
    return text;
}

size_t FindSeparator(std::string_view text, std::string_view separators, size_t start, char escape)
{
    size_t position = text.find_first_of(separators, start);
    while (position != kNoPosition && position > 0 && text[position - 1] == escape)
        position = text.find_first_of(separators, position + 1);
    return position;
}

size_t FindTokenEnd(std::string_view text, std::string_view separators, bool quotes, char escape)
{
    const size_t end = FindSeparator(text, separators, 0, escape);
    const size_t opening = quotes ? text.substr(0, end).find('"') : kNoPosition;
    if (opening == kNoPosition) return end;
    const size_t closing = text.find('"', opening + 1);
    if (closing == kNoPosition) return kNoPosition;
    return closing > end ? FindSeparator(text, separators, closing + 1, escape) : end;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    constexpr std::string_view kWildcards = "*?";
    while (!name.empty() && !pattern.empty()) {
        if (pattern.front() != '*') {
            if (pattern.front() != '?' && pattern.front() != name.front()) return false;
            name.remove_prefix(1);
            pattern.remove_prefix(1);
            continue;
        }
        const size_t runLength = pattern.find_first_not_of(kWildcards);
        if (runLength == kNoPosition) return true;
        const auto leastSkipped = static_cast<size_t>(std::ranges::count(pattern.substr(0, runLength), '?'));
        pattern.remove_prefix(runLength);

        const std::string_view literal = pattern.substr(0, pattern.find_first_of(kWildcards));
        const size_t position = name.find(literal, leastSkipped);
        if (position == kNoPosition) return false;
        name.remove_prefix(position + literal.size());
        pattern.remove_prefix(literal.size());
    }
    return name.empty() && pattern.find_first_not_of('*') == kNoPosition;
}

int32_t CompareTexts(const CQelString& a, const CQelString& b, QelCase letterCase)
{
    if (letterCase == QelCase::Sensitive) return std::clamp(a.View().compare(b.View()), -1, 1);
    for (uint32_t i = 0;; ++i) {
        const int difference = static_cast<uint8_t>(QelCharacters::ToLower(a[i])) -
                               static_cast<uint8_t>(QelCharacters::ToLower(b[i]));
        if (difference != 0 || a[i] == '\0') return difference;
    }
}

// Nothing when the texts differ in more than their numbers.
std::optional<int32_t> CompareNumbersIn(CQelString a, CQelString b, QelCase letterCase)
{
    const CQelList<uint32_t> ours = a.ExtractNumbers();
    const CQelList<uint32_t> theirs = b.ExtractNumbers();
    if (ours.GetCount() != theirs.GetCount() || !QelCharacters::Equal(a, b, letterCase)) return std::nullopt;

    const auto [our, their] = std::mismatch(ours.begin(), ours.end(), theirs.begin());
    if (our == ours.end()) return 0;
    // Saturated, so that numbers far apart keep their order.
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(int64_t{*our} - *their, -kLargest, kLargest));
}

CQelString ComparablePath(CQelString path)
{
    path.NormalizePath();
    return WithoutTrailingBackslash(std::move(path));
}

} // namespace

uint32_t CQelString::Find(char c, uint32_t start) const
{
    return AsPosition(View().find(c, start));
}

uint32_t CQelString::Find(std::string_view text, uint32_t start, QelCase letterCase) const
{
    if (text.empty()) return kNotFound;
    if (letterCase == QelCase::Ignore) return UpperCased(*this).Find(UpperCased(text), start);
    return AsPosition(View().find(text, start));
}

uint32_t CQelString::FindOneOf(std::string_view set, uint32_t start) const
{
    return AsPosition(View().find_first_of(set, start));
}

uint32_t CQelString::ReverseFind(char c, uint32_t start) const
{
    return AsPosition(View().rfind(c, start));
}

uint32_t CQelString::ReverseFind(std::string_view text, uint32_t start, QelCase letterCase) const
{
    if (text.empty()) return kNotFound;
    if (letterCase == QelCase::Ignore) return UpperCased(*this).ReverseFind(UpperCased(text), start);
    return AsPosition(View().rfind(text, start));
}

uint32_t CQelString::ReverseFindOneOf(std::string_view set, uint32_t start) const
{
    return AsPosition(View().find_last_of(set, start));
}

uint32_t CQelString::CountChar(char c) const
{
    return static_cast<uint32_t>(std::ranges::count(View(), c));
}

uint32_t CQelString::ReplaceChar(char from, char to)
{
    const uint32_t count = CountChar(from);
    std::ranges::replace(Characters(), from, to);
    UpdateLength(); // `to` may be a NUL
    return count;
}

bool CQelString::ReplaceAll(std::string_view pattern, std::string_view replacement, QelCase letterCase)
{
    const bool fold = letterCase == QelCase::Ignore && std::ranges::any_of(pattern, QelCharacters::IsLetter);
    if (!fold && pattern.size() == 1 && replacement.size() == 1)
        return ReplaceChar(pattern[0], replacement[0]) > 0;

    const CQelString searched = fold ? UpperCased(*this) : *this;
    const CQelString sought = fold ? UpperCased(pattern) : CQelString(pattern);
    CQelString result;
    uint32_t done = 0;
    for (uint32_t match = 0; (match = searched.Find(sought, done)) != kNotFound;
         done = match + sought.mLength) {
        result.Append(View().substr(done, match - done));
        result.Append(replacement);
    }
    if (done == 0) return false;
    result.Append(View().substr(done));
    Swap(result);
    return true;
}

bool CQelString::ReplaceFirst(std::string_view pattern, std::string_view replacement, QelCase letterCase)
{
    const uint32_t match = Find(pattern, 0, letterCase);
    if (match != kNotFound) ReplaceRange(match, static_cast<uint32_t>(pattern.size()), replacement);
    return match != kNotFound;
}

bool CQelString::ReplaceLast(std::string_view pattern, std::string_view replacement, QelCase letterCase)
{
    const uint32_t match = ReverseFind(pattern, kAll, letterCase);
    if (match != kNotFound) ReplaceRange(match, static_cast<uint32_t>(pattern.size()), replacement);
    return match != kNotFound;
}

void CQelString::ReplaceRange(uint32_t first, uint32_t count, std::string_view replacement)
{
    CQelString after = Mid(first);
    after.DeleteLeft(count);
    *this = Mid(0, first) + replacement + after;
}

void CQelString::RemoveChars(std::string_view set)
{
    const CQelString doomed(set); // `set` may be our own text
    const std::span<char> text = Characters();
    const auto end =
        std::remove_if(text.begin(), text.end(), [&](char c) { return QelCharacters::IsIn(c, doomed); });
    SetLength(static_cast<uint32_t>(end - text.begin()));
}

void CQelString::RemoveAllOf(std::string_view set)
{
    CQelString lower(set);
    lower.MakeLower();
    RemoveChars(UpperCased(set) + lower);
}

void CQelString::RemoveDigits()
{
    RemoveChars(QelCharacters::kDigits);
}

void CQelString::ReplaceCharsNotIn(std::string_view set, char replacement)
{
    for (char& c : Characters())
        if (!QelCharacters::IsIn(c, set)) c = replacement;
    UpdateLength(); // the replacement may be a NUL
}

bool CQelString::StartsWith(std::string_view prefix, QelCase letterCase) const
{
    return prefix.empty() ? IsEmpty()
                          : QelCharacters::Equal(View().substr(0, prefix.size()), prefix, letterCase);
}

bool CQelString::EndsWith(std::string_view suffix, QelCase letterCase) const
{
    if (suffix.empty()) return IsEmpty();
    return suffix.size() <= mLength &&
           QelCharacters::Equal(View().substr(mLength - suffix.size()), suffix, letterCase);
}

bool CQelString::StripPrefix(std::string_view prefix, QelCase letterCase)
{
    if (!StartsWith(prefix, letterCase)) return false;
    DeleteLeft(static_cast<uint32_t>(prefix.size()));
    return true;
}

bool CQelString::ExtractToken(std::string_view separators, CQelString& token, bool quotes, char escape)
{
    if (IsEmpty()) return false;
    const auto skipSeparators = [&] { DeleteLeft(AsPosition(View().find_first_not_of(separators))); };
    skipSeparators();
    CQelString taken = Mid(0, AsPosition(FindTokenEnd(View(), separators, quotes, escape)));
    DeleteLeft(taken.mLength);
    skipSeparators();
    token = std::move(taken);
    return !token.IsEmpty();
}

void CQelString::RemoveDuplicateTokens(std::string_view separators)
{
    CQelDeletingIndex<CQelString> distinct;
    CQelString rest = *this;
    for (CQelString token; rest.ExtractToken(separators, token);)
        if (!distinct.FindKey(token)) distinct.Insert(token, std::make_unique<CQelString>(token));

    CQelString result;
    for (const auto& entry : distinct)
        result += *entry.value + separators;
    Swap(result);
}

bool CQelString::MatchesWildcards(const CQelString& patterns) const
{
    const CQelString name = UpperCased(*this);
    CQelString rest = UpperCased(patterns);
    for (CQelString pattern; rest.ExtractToken(";,", pattern);) {
        pattern.ReplaceAll("*.*", "*");
        if (MatchesPattern(name, pattern)) return true;
    }
    return false;
}

int32_t CQelString::Compare(const CQelString& other, CompareMode mode, bool numeric) const
{
    if (mode == CompareMode::Paths) {
        if (IsEmpty() || other.IsEmpty()) return Compare(other);
        return ComparablePath(*this).Compare(ComparablePath(other), CompareMode::IgnoreCase, numeric);
    }
    const QelCase letterCase = mode == CompareMode::Bytes ? QelCase::Sensitive : QelCase::Ignore;
    const auto byNumbers = numeric ? CompareNumbersIn(*this, other, letterCase) : std::nullopt;
    return byNumbers ? *byNumbers : CompareTexts(*this, other, letterCase);
}

CQelList<uint32_t> CQelString::ExtractNumbers()
{
    constexpr uint32_t kBase = 10;
    CQelList<uint32_t> numbers;
    for (uint32_t i = 0; (i = FindOneOf(QelCharacters::kDigits, i)) != kNotFound;) {
        uint32_t value = 0;
        for (; QelCharacters::IsDigit((*this)[i]); ++i)
            value = value * kBase + static_cast<uint32_t>((*this)[i] - '0');
        numbers.AddTail(value);
    }
    RemoveDigits();
    return numbers;
}

uint32_t CQelString::GetHash(QelCase letterCase) const
{
    if (letterCase == QelCase::Ignore) return UpperCased(*this).GetHash(QelCase::Sensitive);
    CQelCRC32CheckSum checksum;
    checksum.Update(GetText(), mLength);
    return checksum.GetRegister();
}
