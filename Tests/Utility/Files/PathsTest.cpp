/*
 * Checks how paths are split, joined, classified, resolved and turned into display names and back.
 * Most tests are tables of input and expected result. Forward slashes are accepted as input in
 * many places, but the paths that are put together come out with backslashes.
 */
#include "Environment.h"
#include "QelDisplayPaths.h"
#include "QelPaths.h"
#include "QelTesting.h"

namespace {

TEST(Paths, SplitIntoDriveFolderNameAndExtension)
{
    // Parts this long show that no fixed-size buffer cuts them.
    const std::string longName(5000, 'n');
    const std::array<std::string, 5> cases[]{
        {R"(""D:/a.b/клип.1.mov")", "D:", R"(\a.b\)", "клип.1", ".mov"},
        {R"(\\server\share.x\clip)", "", R"(\\server\share.x\)", "clip", ""},
        {"D:.hidden", "D:", "", "", ".hidden"},
        {longName + "\\" + longName + "." + longName, "", longName + "\\", longName, "." + longName},
        {"", "", "", "", ""},
    };
    for (const auto& [path, drive, folder, name, extension] : cases) {
        const QelPathParts parts = SplitPath(path.c_str());
        EXPECT_THAT((std::array{parts.drive, parts.folder, parts.name, parts.extension}),
                    testing::ElementsAre(drive.c_str(), folder.c_str(), name.c_str(), extension.c_str()));
    }
}

TEST(Paths, JoinAndTakeParts)
{
    EXPECT_EQ(MakePath("D:", R"(\data)", "file", ".txt"), R"(D:\data\file.txt)");
    EXPECT_EQ(MakePath("", "/dir/", "./x", "y"), R"(\dir\x.y)");
    EXPECT_EQ(GetFolderOfPath("D:/a/b.c"), R"(D:\a\)");
    EXPECT_EQ(GetFileNameOfPath("D:/a/b.c"), "b.c");
    // The trailing slash adds no level, so the parent of D:/a/b/ is D:\a\.
    EXPECT_EQ(GetParentFolder("D:/a/b/"), R"(D:\a\)");
    EXPECT_EQ(GetParentFolder("name"), "");
    EXPECT_EQ(GetLastFolderName(R"(D:\a\b.c\)"), "b.c");

    CQelString path = R"(\\\D:\dir\file)";
    // The drive goes together with the three backslashes.
    StripTripleBackslashPrefix(path);
    EXPECT_EQ(path, R"(\dir\file)");
}

TEST(Paths, TellAbsoluteFromRelative)
{
    for (const char* path : {R"(D:\a)", "/a", R"(\\server)"})
        EXPECT_TRUE(IsAbsolutePath(path)) << path;
    // A drive needs a letter and a backslash. Dots that could climb are refused, and so is a..b,
    // though it is a plain name.
    for (const char* path : {"", "D", "D:a", "D:/a", R"(\a)", R"(1:\a)", R"(D:\a..b)", R"(D:\.\a)"})
        EXPECT_FALSE(IsAbsolutePath(path)) << path;
}

TEST(Paths, ResolveAgainstABaseOrTheDocuments)
{
    const Testing::ScratchHome home;
    const CQelString documents = Testing::QelPath(home / "Documents");
    // A path with a leading backslash takes only the drive or server from the base. A tilde means
    // the documents folder only when it stands alone or before a separator, so ~draft is an
    // ordinary name.
    const std::array<CQelString, 3> cases[]{
        {"/as/it/is", R"(D:\base)", "/as/it/is"},
        {"E:/a/../b", R"(D:\base)", R"(E:\b)"},
        {"a/../b", R"(D:\base)", R"(D:\base\b)"},
        {R"(\x)", R"(D:\base\)", R"(D:\x)"},
        {R"(\x)", R"(\\server\share)", R"(\\server\x)"},
        {R"(\x)", R"(\\server)", R"(\x)"},
        {"~", R"(D:\base)", documents},
        {"~/x", R"(D:\base)", documents + R"(\x)"},
        {"~draft", R"(D:\base)", R"(D:\base\~draft)"},
    };
    for (const auto& [path, base, expected] : cases)
        EXPECT_EQ(ResolvePath(path, base), expected);
}

TEST(Paths, DisplayNamesReplaceOnlyTheLeadingName)
{
    const Testing::ScratchHome home;
    const CQelString desktop = Testing::QelPath(home / "Desktop");
    const CQelString documents = Testing::QelPath(home / "Documents");
    // The name must be a whole first part, so Homework stays, and later occurrences such as the
    // second Desktop are left alone.
    const std::tuple<void (*)(CQelString&), CQelString, CQelString> cases[]{
        {DisplayPathToDesktop, R"(desktop\Desktop)", desktop + R"(\Desktop)"},
        {DisplayPathToHome, "Home", documents},
        {DisplayPathToHome, R"(~\a~1)", documents + R"(\a~1)"},
        {DisplayPathToHome, R"(Homework\a)", R"(Homework\a)"},
        {DesktopToDisplayPath, desktop + R"(\a)", R"(Desktop\a)"},
        {HomeToDisplayPath, documents + R"(\a)", R"(Home\a)"},
        {HomeToDisplayPath, "~/a~", "Home/a~"},
    };
    // The row is copied because the conversion changes the path in place.
    for (auto [convert, path, expected] : cases) {
        convert(path);
        EXPECT_EQ(path, expected);
    }
}

} // namespace
