// Paths, names, documents and whole files.
#include "CQelString.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the edit on a fresh string for each row. std::invoke lets a row table serve both member
// functions and lambdas.
template <class Edit>
void ExpectEdited(Edit edit, std::initializer_list<std::pair<const char*, const char*>> rows)
{
    for (const auto& [before, after] : rows) {
        CQelString text = before;
        std::invoke(edit, text);
        EXPECT_EQ(text.View(), after) << "from " << before;
    }
}

TEST(StringPaths, ExpandsTheEnvironmentOnce)
{
    // The value of QEL_A is itself a reference. It must come out unexpanded, which shows that
    // inserted text is not scanned again. An unset variable becomes nothing, while a lone or
    // doubled percent sign stays.
    setenv("QEL_A", "%QEL_B%", 1);
    setenv("QEL_B", "b", 1);
    ExpectEdited(
        &CQelString::ExpandEnvironmentVariables,
        {{"x%QEL_A%%QEL_B%y", "x%QEL_B%by"}, {"100%", "100%"}, {"a%%b", "a%%b"}, {"%QEL_UNSET%z", "z"}});
}

TEST(StringPaths, NormalisesAndMakesRelative)
{
    // A ".." removes the folder before it but keeps the separator, so "a/../b" gives "\b". Leading
    // ones have nothing to remove and stay, as does a final ".." with no separator after it.
    ExpectEdited(&CQelString::NormalizePath, {{"C:/a/./b/../c", R"(C:\a\c)"},
                                              {"C:/a/b/../../c", R"(C:\c)"},
                                              {"a/../b", R"(\b)"},
                                              {"/../b", R"(\b)"},
                                              {"../../x", R"(..\..\x)"},
                                              {"a../b/..", R"(a..\b\..)"}});
    // Whole folder names are compared, ignoring case: "ab" does not share "a", so that path climbs
    // two levels. Without a common drive the path is left alone.
    ExpectEdited([](auto& path) { path.MakeRelative(R"(C:\a\b)"); }, {{R"(c:\A\c\d.txt)", R"(..\c\d.txt)"},
                                                                      {R"(C:\a\b\c\)", "c"},
                                                                      {R"(C:\a)", ".."},
                                                                      {R"(C:\ab\b)", R"(..\..\ab\b)"},
                                                                      {R"(D:\x)", R"(D:\x)"}});
    // Server and share together form the root, so another share on the same server cannot be
    // reached with "..".
    ExpectEdited([](auto& path) { path.MakeRelative(R"(\\srv\share)"); },
                 {{R"(\\srv\share\x)", "x"}, {R"(\\srv\other\x)", R"(\\srv\other\x)"}});
    EXPECT_TRUE(CQelString(R"(C:\data\x)").StartsWithFolder(R"(c:\DATA)"));
    EXPECT_FALSE(CQelString(R"(C:\database)").StartsWithFolder(R"(C:\data)"));
}

TEST(StringPaths, ExtensionsAndNumberedNames)
{
    // A purely numeric ending is skipped in favour of the extension before it, and a dot in a
    // folder name does not count.
    ExpectEdited([](auto& path) { path = path.GetExtension(); },
                 {{"clip.mov", ".mov"}, {"clip.mov.002", ".mov"}, {R"(a.b\clip)", ""}});
    ExpectEdited([](auto& path) { path.SetDefaultExtension("txt"); },
                 {{"a", "a.txt"}, {"a.doc", "a.doc"}, {R"(\\srv\share\a)", R"(\\srv\share\a.txt)"}});
    ExpectEdited(
        [](CQelString& name) {
            // Starts at 99 to show that the call resets it to 0 when the name has no digits. The
            // last run of digits becomes the pattern: a leading zero fixes the width, so 0042
            // gives %04i but 22 gives %i. Percent signs already there are doubled to survive
            // formatting.
            uint32_t number = 99;
            name = name.MakeNumberPattern(number);
            name += " " + CQelString::ToString(number);
        },
        {{"frame0042.dpx", "frame%04i.dpx 42"},
         {"a1b22c", "a1b%ic 22"},
         {"%s7", "%%s%i 7"},
         {"none", "none 0"}});
    ExpectEdited(&CQelString::ReplacePaddedNumberFormats,
                 {{"img_%04D_%015d", "img_#_#"}, {"%016d", "%016d"}});
    // Just one suffix goes, and only if digits follow the separator right up to the end.
    ExpectEdited([](auto& name) { name.StripNumberSuffix('_'); },
                 {{"a_1_012", "a_1"}, {"a_", "a_"}, {"a_1x", "a_1x"}});
}

TEST(StringPaths, NamesKeepToTheirCharacterSets)
{
    // A character outside ASCII fails even when the allowed set names it.
    EXPECT_FALSE(CQelString("é").ConsistsOf("é"));
    EXPECT_TRUE(CQelString("é (1).mov").IsValidFileName());
    EXPECT_FALSE(CQelString("a\x80").IsValidFileName());
    EXPECT_TRUE(CQelString(R"(C:\x)").IsValidPath());
    EXPECT_FALSE(CQelString(R"(C\:x)").IsValidPath());
    EXPECT_FALSE(CQelString("..\xC0\xAFup").IsValidFileName()); // an overlong slash
    // A forbidden character is replaced, but malformed bytes are dropped: the stray 0x80, the
    // cut-off 0xE2, and overlong forms of a backslash and a NUL.
    ExpectEdited(
        [](auto& name) { name.MakeValidFileName('_'); },
        {{"a/é\x80Z\xE2", "a_éZ"}, {"..\xE0\x81\x9Cup", "..up"}, {"run.exe\xC0\x80.txt", "run.exe.txt"}});
    // A colon survives only after a drive letter in front.
    ExpectEdited([](auto& path) { path.MakeValidPath('_'); }, {{R"(C:\a:b?)", R"(C:\a_b_)"}, {"1:", "1_"}});

    const CQelString stamp = CQelString::MakeTimeStampSuffix();
    EXPECT_TRUE(stamp.IsSafeName() && stamp.MatchesWildcards("_d??*_t??*")) << stamp.View();
}

TEST(StringPaths, ReshapesDocuments)
{
    // Tabs fill up to the next multiple of four: after "abcd" that takes four blanks, after "y" at
    // column 8 only three. Empty lines vanish and the last line gains a newline.
    ExpectEdited([](auto& text) { text.ExpandTabs(4); }, {{"\tx\n\nabcd\ty\tz", "    x\nabcd    y   z\n"}});
    ExpectEdited([](auto& text) { text.ExpandTabs(0); }, {{"a\tb", "a\tb"}});
    ExpectEdited([](auto& text) { text.IndentLines(2); }, {{"a\nb\n", "  a\n  b\n  "}});
    // Two blanks or tabs make a separator: four give a single comma, three leave one blank behind
    // it. A comma in the input turns into a blank first, and the pair this forms in "a, b" does
    // not separate.
    ExpectEdited(
        &CQelString::MakeCSVLine,
        {{"Name    Size \tDate\r\n", "Name,Size,Date\n"}, {"a   b", "a, b\n"}, {"a, b  c", "a  b,c\n"}});
    ExpectEdited(&CQelString::ToHTMLParagraphs,
                 {{"&lt;\"\n\n>", "<p>&amp;lt;\"</p><p></p><p>&gt;</p>"}, {"", "<p></p>"}});

    CQelString document = "<a>\n  <item>1</item> \r\n</a>";
    CQelString element;
    // The name matches without regard to case, and the whole line goes with the element, so no
    // empty line stays behind.
    document.ExtractXMLElement("Item", &element);
    EXPECT_EQ(document, "<a>\n</a>");
    EXPECT_EQ(element, "  <item>1</item> \r\n");

    EXPECT_EQ(CQelString::GetDefaultCSS().GetLength(), 921U);
    EXPECT_TRUE(CQelString::MakeHTMLHeader("T", "").StartsWith("<HTML><HEAD><TITLE>T</TITLE>\n<body "));
    EXPECT_NE(CQelString::MakeHTMLHeader("T", "s.css").Find("HREF=\"s.css\""), CQelString::kNotFound);
}

TEST(StringPaths, SavesAndLoadsWholeFiles)
{
    const Testing::ScratchFolder folder;
    const auto path = folder / "заметки 日本.txt";
    ASSERT_TRUE(CQelString("a\r\nb\n").SaveToFile(path.c_str()));
    // Text mode puts a carriage return before each newline, even where one already stands. Loading
    // only undoes doubled ones, so "b\n" comes back as "b\r\n". Passing true, as below, keeps the
    // bytes unchanged both ways.
    EXPECT_EQ(Testing::ReadText(path), "a\r\r\nb\r\n");

    CQelString text;
    ASSERT_TRUE(text.LoadFromFile(path.c_str()));
    EXPECT_EQ(text, "a\r\nb\r\n");
    ASSERT_TRUE(CQelString("\r\r\n").SaveToFile(path.c_str(), true));
    ASSERT_TRUE(text.LoadFromFile(path.c_str(), true));
    EXPECT_EQ(text, "\r\r\n");

    EXPECT_FALSE(text.LoadFromFile((folder / "missing").c_str()));
    EXPECT_FALSE(text.LoadFromFile("/sys/devices/system/cpu/online")); // claims a page and delivers less
    // Neither failed load has touched the text.
    EXPECT_EQ(text, "\r\r\n");
    // Writes to this device fail for lack of space, so the error must reach the caller.
    EXPECT_FALSE(text.SaveToFile("/dev/full"));
}

} // namespace
