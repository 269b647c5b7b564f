/*
 * A text is looked up first among earlier results, then split into key and default, and the key's
 * entry is used if its printf conversions match those of the default. Results are handed out as
 * references into a store that is never emptied, so entries can be replaced while callers still
 * hold them. One lock guards the entries, the results and that store. Quoted keys inside longer
 * texts are expanded by a separate recursive helper that comes back to the same lookup.
 */
#include "CQelDictionary.h"

#include "QelDictionaryFile.h"
#include "QelPaths.h"

#include <clocale>
#include <vector>

namespace {

using QelDictionaryFile::kKeyPrefix;

// A size such as the l of "%ld" is not yet the end of its conversion.
CQelString ConversionAt(const CQelString& text, uint32_t position)
{
    constexpr std::string_view kSizeLetters = "hlLIjztw";
    CQelString conversion;
    CQelString piece;
    // For "%ld" the first piece is "%l", which ends in a size letter, so the search goes on behind
    // it and adds "d". An empty piece means that no letter is left.
    do {
        piece = CQelDictionary::GetPlaceholderName(text, position + conversion.GetLength());
        conversion += piece;
    } while (!piece.IsEmpty() && QelCharacters::IsIn(piece.View().back(), kSizeLetters));
    return conversion;
}

// Whether the percent sign reads as a word, as in "50 % done" or "at 50%.".
bool IsLoosePercent(const CQelString& text, uint32_t position)
{
    const size_t next = text.View().find_first_not_of("-+#'*.$0123456789", position + 1);
    return next == std::string_view::npos || !QelCharacters::IsLetter(text[static_cast<uint32_t>(next)]);
}

// The conversions joined in the order of their appearance: "%d of %s" gives "%d%s".
struct Conversions {
    CQelString inARow;
    bool hasLoosePercent = false;
};

Conversions ConversionsOf(const CQelString& text)
{
    Conversions conversions;
    for (uint32_t i = 0; (i = text.Find('%', i)) != CQelString::kNotFound; ++i) {
        // A doubled percent sign prints one and takes no argument, so both characters are passed
        // over.
        if (text[i + 1] == '%')
            ++i;
        else if (IsLoosePercent(text, i))
            conversions.hasLoosePercent = true;
        else
            conversions.inARow += ConversionAt(text, i);
    }
    // Only these letters take the same argument in either case: "%S" is no "%s".
    for (const char letter : std::string_view("aefgx"))
        conversions.inARow.ReplaceAll(CQelString(letter, 1), CQelString(QelCharacters::ToUpper(letter), 1));
    return conversions;
}

// To printf, "% s" is a conversion too, so the translation of a proper format may have no loose percent sign.
bool CanStandFor(const CQelString& translation, const CQelString& fallback)
{
    const Conversions wanted = ConversionsOf(fallback);
    const Conversions offered = ConversionsOf(translation);
    const bool isFormat = !wanted.inARow.IsEmpty() && !wanted.hasLoosePercent;
    // The order counts, since printf takes its arguments by position: for "%d of %s", a
    // translation with "%s" before "%d" is refused.
    return offered.inARow == wanted.inARow && !(isFormat && offered.hasLoosePercent);
}

// A quote behind a single backslash belongs to the text, one behind two backslashes closes it.
// `start` must leave two characters before it, as the search looks back that far.
uint32_t FindClosingQuote(const CQelString& text, uint32_t start)
{
    uint32_t quote = text.Find('"', start);
    while (quote != CQelString::kNotFound && text[quote - 1] == '\\' && text[quote - 2] != '\\')
        quote = text.Find('"', quote + 1);
    return quote;
}

// Translations come from a file, so they may refer to each other in circles, or multiply without end.
// A key that is already being expanded stays as it is written, and so do those beyond the budget.
class QuotedKeyExpander {
public:
    CQelString Expand(CQelString rest)
    {
        const CQelString opener = CQelString("\"") + kKeyPrefix;
        CQelString result;
        for (uint32_t opening = 0; (opening = rest.Find(opener)) != CQelString::kNotFound;) {
            const uint32_t closing = FindClosingQuote(rest, opening + opener.GetLength());
            // A key that is never closed stays as written, with everything after it.
            if (closing == CQelString::kNotFound) break;
            // What has been expanded goes to the result and is not scanned again here; keys inside
            // a translation are dealt with in ExpandOne.
            result += rest.Mid(0, opening) + ExpandOne(rest.Mid(opening, closing + 1 - opening));
            rest.DeleteLeft(closing + 1);
        }
        return result + rest;
    }

private:
    static constexpr uint32_t kMostNestedExpansions = 256;

    CQelString ExpandOne(const CQelString& quoted)
    {
        CQelString key = quoted.Mid(1, quoted.GetLength() - 2);
        key.ReplaceAll("\\\"", "\"");
        // Counts the expansions tried below one outermost key, siblings included, and does not
        // fall on return. A limit on depth alone would not stop translations that each name
        // several others. The next outermost key starts again at 0.
        mNestedCount = mActive.empty() ? 0 : mNestedCount + 1;
        if (mNestedCount > kMostNestedExpansions || std::ranges::count(mActive, key) != 0) return quoted;

        // Has to be there before the recursion, which finds a circle by looking for the key in
        // this list.
        mActive.push_back(key);
        CQelString expanded = Expand(QelLocalize(key));
        mActive.pop_back();
        return expanded;
    }

    std::vector<CQelString> mActive;
    uint32_t mNestedCount = 0;
};

// "Notes.txt" as a file name gives "$$$/LocalizedFileNames/Notes.txt=Notes.txt" in quotes, so
// without a translation the name itself shows.
CQelString QuotedKeyFor(const char* group, const CQelString& name)
{
    return name.IsEmpty() ? CQelString() : CQelString("\"") + group + name + "=" + name + "\"";
}

} // namespace

CQelDictionary::CQelDictionary()
{
    // Changes the whole process: date and time formatting follows the user's locale from the first
    // use of the dictionary on, instead of the "C" locale.
    std::setlocale(LC_TIME, "");
}

CQelDictionary& CQelDictionary::GetInstance()
{
    static CQelDictionary dictionary;
    return dictionary;
}

const CQelString& CQelDictionary::Translate(const CQelString& text)
{
    const CQelString* shown = LookUp(text);
    return shown ? *shown : text;
}

// Null for a text that is no key.
const CQelString* CQelDictionary::LookUp(const CQelString& text)
{
    const CQelMutexLock lock(mLock);
    // Searched by the whole input with its default, as the same key may come with different
    // defaults.
    if (const CQelString* known = mResults.FindKey(text)) return known;
    const auto fallback = QelDictionaryFile::Split(text);
    if (!fallback) return nullptr;

    const CQelString* translation = mEntries.FindKey(fallback->key);
    const bool fits = translation && CanStandFor(*translation, fallback->text);
    // Copied before the insertion below, which may replace the very entry that `translation`
    // points to.
    const CQelString& result = Keep(fits ? *translation : fallback->text);
    // The default becomes the key's entry, so a later text with the same key and another default
    // gets this first one, as long as the conversions match.
    if (!fits) mEntries.Insert(fallback->key, std::make_unique<CQelString>(result));
    mResults.Insert(text, &result);
    return &result;
}

// The caller must hold the lock.
const CQelString& CQelDictionary::Keep(const CQelString& text)
{
    if (!mHandedOut.FindKey(text)) mHandedOut.Insert(text, std::make_unique<CQelString>(text));
    return *mHandedOut.FindKey(text);
}

bool CQelDictionary::LoadFile(const CQelString& path)
{
    // Read before locking, so that other threads can go on translating meanwhile.
    auto entries = QelDictionaryFile::Read(path);
    if (!entries) return false;
    const CQelMutexLock lock(mLock);
    mEntries = std::move(*entries);
    // The cached results were chosen from the old entries. The texts they point to stay, so
    // references already given out remain valid.
    mResults.RemoveAll();
    return true;
}

void CQelDictionary::AddEntry(const CQelString& key, std::unique_ptr<CQelString> text)
{
    const CQelMutexLock lock(mLock);
    mEntries.Insert(key, std::move(text));
    mResults.RemoveAll();
}

void CQelDictionary::TranslateQuotedKeys(CQelString& text)
{
    text = QuotedKeyExpander().Expand(text);
}

CQelString CQelDictionary::GetLocalizedFileName(const CQelString& path)
{
    return QuotedKeyFor("$$$/LocalizedFileNames/", GetFileNameOfPath(path));
}

CQelString CQelDictionary::GetLocalizedFolderName(const CQelString& folder)
{
    CQelString name = folder;
    name.ReplaceAll(GetParentFolder(folder), "", QelCase::Ignore);
    // A final backslash would escape the closing quote.
    return QuotedKeyFor("$$$/LocalizedFolderNames/", WithoutTrailingBackslash(name));
}

CQelString CQelDictionary::GetLanguageFallback(const CQelString& locale)
{
    static constexpr std::pair<const char*, const char*> kFallbacks[] = {
        {"fr_CA", "fr_FR"}, {"fr_MA", "fr_FR"}, {"es_MX", "es_ES"}};
    for (const auto& [regional, fallback] : kFallbacks)
        if (locale.EqualsNoCase(regional)) return fallback;
    // Also the answer for a locale that is itself a fallback, such as "fr_FR".
    return "en_US";
}

CQelString CQelDictionary::GetPlaceholderName(const CQelString& text, uint32_t position)
{
    // "%5.2f MB" from 0 gives "%5.2f". The character at `position` is not checked, which lets
    // ConversionAt continue in the middle of a conversion.
    for (uint32_t i = position; i < text.GetLength(); ++i)
        if (QelCharacters::IsLetter(text[i])) return text.Mid(position, i + 1 - position);
    return {};
}
