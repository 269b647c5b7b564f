/*
 * Checks how a translation file is read into the process's one dictionary and how texts are then
 * looked up in it. The fixture writes bytes to a scratch file and loads that; texts of the form
 * key=fallback then go through QelLocalize, or through TranslateQuotedKeys where quoted keys stand
 * inside longer text. Entries can outlive a test in the singleton, so tests first load or add
 * those they rely on.
 */
#include "CQelDictionary.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class Dictionary : public testing::Test {
protected:
    bool Load(std::string_view bytes)
    {
        Testing::WriteText(mFolder / "словарь.txt", bytes);
        return mDictionary.LoadFile((mFolder / "словарь.txt").c_str());
    }

    static std::string Shown(const char* key) { return QelLocalize(key).GetText(); }

    static std::string Expanded(CQelString text)
    {
        CQelDictionary::TranslateQuotedKeys(text);
        return text.GetText();
    }

    Testing::ScratchFolder mFolder;
    CQelDictionary& mDictionary = CQelDictionary::GetInstance();
};

// Shifts the bytes out, so the machine's own byte order plays no part: 0xFEFF becomes FE FF with
// bigEndian and FF FE without.
template <class Unit>
std::string Serialised(const std::basic_string<Unit>& units, bool bigEndian)
{
    std::string bytes;
    for (const Unit unit : units)
        for (size_t i = 0; i < sizeof unit; ++i)
            bytes += char(unit >> 8 * (bigEndian ? sizeof unit - 1 - i : i));
    return bytes;
}

TEST_F(Dictionary, TranslatesAlikeInEachEncoding)
{
    // Long enough for whole blocks of the byte-swap kernels, and then some.
    const CQelString plain = "$$$/First=Größe 日本\r\n# " + CQelString('-', 200) + "\n$$$/Last=😀!";
    const CQelString marked = "\uFEFF" + plain;
    for (const std::string& file :
         {std::string(plain.View()), std::string(marked.View()), Serialised(marked.ToUTF16(), false),
          Serialised(marked.ToUTF16(), true), Serialised(marked.ToUTF32(), false),
          Serialised(marked.ToUTF32(), true)}) {
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(Shown("$$$/FIRST=Size"), "Größe 日本");
        EXPECT_EQ(Shown("$$$/Last=Smile"), "😀!");
        // Four bytes are the least that loads. Beyond that a cut may fall anywhere, even inside a
        // character.
        for (size_t size = 0; size < 40; ++size)
            EXPECT_EQ(Load(file.substr(0, size)), size >= 4);
    }
}

TEST_F(Dictionary, ReadsLinesAndEscapes)
{
    // The key ends at the first equals sign, and of two entries the later wins whatever its case.
    // A hex escape short of two digits yields nothing, an unknown escape its letter, and a
    // backslash at the very end itself.
    ASSERT_TRUE(Load(R"(junk
        "$$$/Quoted=a=b"
        $$$/NoEquals
        $$$/Twice=1
        $$$/TWICE=2
        $$$/Escapes=\"\\\n\r\t\x41\xZZ\q\
        $$$/Cut=a\x4
        $$$/Blank =x)"));
    EXPECT_EQ(Shown("$$$/Quoted=?"), "a=b");
    EXPECT_EQ(Shown("$$$/Twice=?"), "2");
    EXPECT_EQ(Shown("$$$/Escapes=?"), "\"\\\n\r\tAq\\");
    EXPECT_EQ(Shown("$$$/Cut=?"), "a");
    EXPECT_EQ(Shown("$$$/Blank=?"), "?");
    // Comparing addresses shows that text without both key and fallback comes back as the same
    // object, not as a copy.
    for (const CQelString text : {"plain=text", "$$$/NoEquals"})
        EXPECT_EQ(&mDictionary.Translate(text), &text);

    EXPECT_FALSE(Load("$$$"));
    EXPECT_FALSE(mDictionary.LoadFile((mFolder / "missing").c_str()));
    EXPECT_EQ(Shown("$$$/twice=!"), "2");
}

TEST_F(Dictionary, UsesATranslationOnlyWithTheSameConversions)
{
    // A percent sign before a blank and a word is plain text, though printf would see "% o" in "%
    // of" and "% f" in "% fertig"; "% s" right before another conversion does count. Apart from %x
    // and %X, case matters.
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"%d of %s", "%d von %s", true},
        {"50 % of %s", "50 % von %s", true},
        {"50 % of %s", "50%: %s", true},
        {"Done", "100 % fertig", true},
        {"%d", "% s%d", false},
        {"%d%% done", "%d%% fertig", true},
        {"%x", "%X", true},
        {"%d", "%s", false},
        {"%d of %s", "%D von %S", false},
        {"%d", "%d %n", false},
        {"%d %s", "%d", false},
        {"none", "%s", false},
        {"%ld", "%ls", false},
        {"5 % %s", "5 %n %s", false},
    };
    for (const auto& [fallback, translation, fits] : rows) {
        mDictionary.AddEntry("$$$/Key", std::make_unique<CQelString>(translation));
        EXPECT_EQ(QelLocalize(CQelString("$$$/Key=") + fallback).View(), fits ? translation : fallback);
    }
}

TEST_F(Dictionary, TextsOutliveAReloadOnAnotherThread)
{
    ASSERT_TRUE(Load("$$$/Key=old"));
    const CQelString key = "$$$/Key=default";
    const CQelString& old = mDictionary.Translate(key);
    std::jthread loader([&] { Load("$$$/Key=new"); });
    // The first answer other than "old" ends the loop, and "new" is expected right after. A reload
    // that passed through a moment without the entry could therefore fail here.
    while (mDictionary.Translate(key) == "old")
        std::this_thread::yield();
    EXPECT_EQ(old, "old");
    EXPECT_EQ(Shown("$$$/Key=default"), "new");
    mDictionary.AddEntry("$$$/Key", nullptr);
    EXPECT_EQ(Shown("$$$/Key=default"), "default");
}

TEST_F(Dictionary, ExpandsQuotedKeysAndEndsOnCircles)
{
    CQelString file = "$$$/Outer=<\"$$$/Inner=in\">\n$$$/Self=again \"$$$/Self=x\"!\n";
    // Expanded in full, 64 levels would end in 2^64 dots, so the expansion has to stop on its own.
    for (int i = 0; i < 64; ++i) // each doubles the one before
        file += CQelString::Formatted("$$$/N%d=\"$$$/N%d=.\" \"$$$/N%d=.\".\n", i, i + 1, i + 1);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Expanded(R"(a "$$$/Outer=x" b "$$$/Q=say \"hi\"" "$$$/Open=)"),
              R"(a <in> b say "hi" "$$$/Open=)");
    EXPECT_EQ(Expanded(R"("$$$/Self=x")"), R"(again "$$$/Self=x"!)");
    EXPECT_LT(Expanded(R"("$$$/N0=.")").size(), 10000U);
}

TEST_F(Dictionary, NamesFilesFoldersAndFallbackLanguages)
{
    ASSERT_TRUE(Load("$$$/LocalizedFileNames/a.look=Ein Look\n$$$/LocalizedFolderNames/Looks=Stile"));
    EXPECT_EQ(Expanded(CQelDictionary::GetLocalizedFileName(R"(C:\Looks\a.look)")), "Ein Look");
    // A path that ends in a separator names no file.
    EXPECT_EQ(CQelDictionary::GetLocalizedFileName(R"(C:\Looks\)"), "");
    for (const char* folder : {R"(C:\x\Looks)", R"(C:\x\Looks\)"})
        EXPECT_EQ(Expanded(CQelDictionary::GetLocalizedFolderName(folder)), "Stile");
    EXPECT_EQ(CQelDictionary::GetLanguageFallback("FR_ca"), "fr_FR");
    EXPECT_EQ(CQelDictionary::GetLanguageFallback("fr_FR"), "en_US");
}

} // namespace
