/*
 * Checks searching, replacing, splitting, hashing, pattern matching and comparing on CQelString.
 * Most tests walk a table of inputs and expected results, so a new case is usually one more row.
 * Several rows pin down choices that differ from common expectations, such as empty patterns and
 * stars that do not backtrack.
 */
#include "CQelString.h"

#include <gtest/gtest.h>

namespace {

TEST(StringSearch, FindsInBothDirectionsAndCases)
{
    const CQelString text = "Hello hello";
    EXPECT_EQ(text.Find("LO", 4, QelCase::Ignore), 9U);
    EXPECT_EQ(text.Find("LO"), CQelString::kNotFound);
    EXPECT_EQ(text.Find(""), CQelString::kNotFound);
    // The later match starts at 6, beyond the limit of 5, so the one at 0 is found.
    EXPECT_EQ(text.ReverseFind("HEL", 5, QelCase::Ignore), 0U);
    EXPECT_EQ(text.ReverseFind('l', 1), CQelString::kNotFound);
    EXPECT_EQ(text.ReverseFindOneOf("eH"), 7U);
    EXPECT_TRUE(text.EndsWith("LLO", QelCase::Ignore));
    // An empty prefix matches only an empty string.
    EXPECT_FALSE(text.StartsWith(""));
    EXPECT_TRUE(CQelString().StartsWith(""));
}

TEST(StringSearch, ReplacesWithoutRescanning)
{
    struct Row {
        CQelString text;
        const char *pattern, *replacement;
        QelCase letterCase;
        const char* result;
    };
    for (Row row : {Row{"AaA", "a", "b", QelCase::Ignore, "bbb"},
                    {"AaA", "a", "b", QelCase::Sensitive, "AbA"},
                    {"xZZyzz", "zz", "-", QelCase::Ignore, "x-y-"},
                    {"aaaa", "aa", "a", QelCase::Sensitive, "aa"},
                    {"abc", "", "x", QelCase::Sensitive, "abc"}}) {
        // Worked out before the call, since ReplaceAll edits row.text in place.
        const bool changes = row.text != row.result;
        EXPECT_EQ(row.text.ReplaceAll(row.pattern, row.replacement, row.letterCase), changes);
        EXPECT_EQ(row.text.View(), row.result);
    }
    CQelString text = "a1-A2-a3";
    // The replacement is the string being edited, so its old content must be read in full before
    // it is overwritten.
    text.ReplaceFirst("-", text);
    text.ReplaceLast("A", "+", QelCase::Ignore);
    EXPECT_EQ(text, "a1a1-A2-a3A2-+3");
    // Takes out the capital A as well, otherwise it would survive to the final check.
    text.RemoveAllOf("a-");
    text.RemoveDigits();
    EXPECT_EQ(text, "+");
}

TEST(StringSearch, TokensRespectQuotesAndEscapes)
{
    struct Row {
        CQelString text;
        const char *token, *rest;
    };
    // Leading separators are skipped, and so are repeated ones after the token. Quotes and escapes
    // stay in the token. A quote also counts in mid-token, and an unclosed one runs to the end.
    for (Row row : {Row{";;a;;b", "a", "b"},
                    {R"(a\;b;c)", R"(a\;b)", "c"},
                    {R"("x;y"w;z)", R"("x;y"w)", "z"},
                    {R"("x";"y;z")", R"("x")", R"("y;z")"},
                    {R"(a"x;y)", R"(a"x;y)", ""},
                    {";;;", "", ""}}) {
        // The old content shows that the token is cleared even when none is found.
        CQelString token = "stale";
        EXPECT_EQ(row.text.ExtractToken(";", token, true, '\\'), *row.token != '\0');
        EXPECT_EQ(token.View(), row.token);
        EXPECT_EQ(row.text.View(), row.rest);
    }
}

TEST(StringSearch, HashesAreTheRawRegisterAndOrderTokens)
{
    // This is the usual CRC-32 of "abc", 0x352441C2, with its bits inverted, that is, without the
    // final inversion.
    EXPECT_EQ(CQelString("abc").GetHash(QelCase::Sensitive), 0xCADBBE3D);
    EXPECT_EQ(CQelString("property").GetHashNoCase(), 0xB23E7F6D);
    CQelString fruit = "fig,pear,apple,PEAR";
    fruit.RemoveDuplicateTokens(",");
    // PEAR goes as a duplicate of pear. The order is neither that of the input nor alphabetical,
    // and each token ends with a comma.
    EXPECT_EQ(fruit, "pear,apple,fig,");
}

TEST(StringSearch, WildcardsTakeTheFirstFit)
{
    // A star settles on the first place where the rest up to the next star fits and never tries a
    // later one: in "abcbc" it takes the first "bc", and the leftover text fails the match. "*.*"
    // also accepts names without a dot, and a list of separators alone matches nothing.
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"Report.DOC", "*.txt;*.doc", true},
        {"noDot", "*.*", true},
        {"abc", "a?c", true},
        {"ab", "a?c", false},
        {"abc", "*bc", true},
        {"abcbc", "*bc", false},
        {"abcabd", "*ab?", false},
        {"bcbc", "*?bc", true},
        {"ab", "ab**", true},
        {"ab", ";,", false},
    };
    for (const auto& [name, patterns, matches] : rows)
        EXPECT_EQ(CQelString(name).MatchesWildcards(patterns), matches) << name << " " << patterns;
}

TEST(StringSearch, ComparesBytesLettersPathsAndNumbers)
{
    using enum CQelString::CompareMode;
    EXPECT_EQ(CQelString("file9").Compare("file10"), 1);
    EXPECT_EQ(CQelString("file9").Compare("file10", Bytes, true), -1);
    EXPECT_EQ(CQelString("A1b07").Compare("a01B7", IgnoreCase, true), 0);
    // Here text follows the numbers, and 9 ranks above 10 even in number mode, unlike file9 and
    // file10.
    EXPECT_GT(CQelString("a9x").Compare("a10y", Bytes, true), 0);
    EXPECT_GT(CQelString("4000000000").Compare("1", Bytes, true), 0);
    // Letters are compared in lower case: "_" is 0x5F, below "a" at 0x61 but above "A" at 0x41.
    EXPECT_LT(CQelString("_").Compare("A", IgnoreCase), 0);
    EXPECT_EQ(CQelString("C:/a/b/").Compare(R"(c:\a\b)", Paths), 0);
    // Ignoring a trailing separator must not make the root equal to an empty path.
    EXPECT_EQ(CQelString().Compare("/", Paths), -1);
}

} // namespace
