/*
 * Runs CQelFileFind over scratch folders on disk and over an invented network neighbourhood placed
 * in the Windows hooks. A new search stands before its first entry, so FindNext has to succeed
 * before a getter is asked; NamesFound wraps that loop. The expected lists are ordered, so they
 * check the sequence of entries along with the names.
 */
#include "CQelFileFind.h"
#include "Files.h"
#include "QelTesting.h"
#include "WindowsHooks.h"

namespace {

using testing::ElementsAre;
using Testing::QelPath;

std::vector<CQelString> NamesFound(const CQelString& path, bool includeEverything = false)
{
    std::vector<CQelString> names;
    for (CQelFileFind search(path, includeEverything); search.FindNext();)
        names.push_back(search.GetName());
    return names;
}

TEST(FileFind, MatchesPatternsAndLeavesOutWhatIsHidden)
{
    const Testing::ScratchFolder folder;
    for (const char* name : {"A.CUBE", "色.itx", "plain", "secret.cube", ".git/x", "AppData/x"})
        Testing::WriteText(folder / name, "");
    // Being listed here hides secret.cube, but AppData still turns up under *.* below. The names
    // .git and .hidden are left out without being listed.
    Testing::WriteText(folder / ".hidden", "secret.cube\nAppData\n");

    EXPECT_THAT(NamesFound(QelPath(folder / "*.cube;*.itx")), ElementsAre("A.CUBE", "色.itx"));
    // As on Windows, *.* also matches names that have no dot, such as plain.
    EXPECT_THAT(NamesFound(QelPath(folder / "*.*")),
                ElementsAre(".", "..", "A.CUBE", "AppData", "plain", "色.itx"));
    // A comma parts patterns just as the semicolon does above.
    EXPECT_THAT(NamesFound(QelPath(folder / "s*,.g*"), true), ElementsAre(".git", "secret.cube"));
    EXPECT_THAT(NamesFound(QelPath(folder / "")), ElementsAre());
    EXPECT_THAT(NamesFound(QelPath(folder / "missing/*")), ElementsAre());
}

TEST(FileFind, DescribesEachEntry)
{
    const Testing::ScratchFolder folder;
    Testing::WriteText(folder / "a", "12345");
    // A link to nothing is still reported as an entry, but with size 0 and no valid time.
    std::filesystem::create_symlink("nowhere", folder / "b");

    CQelFileFind search(QelPath(folder / "*"));
    for (int dots = 0; dots < 2; ++dots)
        EXPECT_TRUE(search.FindNext() && search.IsDots() && search.IsFolder());
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(search.GetPath(), QelPath(folder / "a"));
    EXPECT_EQ(search.GetSize(), 5);
    EXPECT_NEAR(search.GetCreationTime().GetValue(), CQelTime::Now().GetValue(), 120);
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(search.GetSize(), 0);
    EXPECT_EQ(search.GetModificationTime(), InvalidTime);
    EXPECT_FALSE(search.FindNext());
}

TEST(FileFind, BrowsesTheNetworkThroughThePathsItHandsOut)
{
    EXPECT_THAT(NamesFound(R"(\\*)"), ElementsAre());
    const Host::NetworkNode server{{.usage = 2, .remoteName = uR"(\\vault)", .provider = u"Net"},
                                   {{{.remoteName = uR"(\\vault\rushes)", .isShare = true}, {}},
                                    {{.comment = u"Plotter", .isPrinter = true}, {}}}};
    Host::GetWindowsHooks().neighbourhood = {
        {{.usage = 2, .remoteName = u"Studio", .provider = u"Net"}, {server}}};

    // Each step searches inside the path the last one handed out. The first search is for \\*.mov,
    // and Studio is found although it does not fit *.mov, so the pattern does not filter network
    // entries. A share comes back as a plain \\server\share path.
    CQelString path = R"(\)";
    for (const char* expected :
         {R"(\\\2|Studio||Net:Studio)", R"(\\\2|\\vault||Net:Studio\vault)", R"(\\vault\rushes)"}) {
        CQelFileFind search(path + R"(\*.mov)");
        ASSERT_TRUE(search.FindNext() && search.IsFolder() && search.IsNetworkEntry());
        path = search.GetPath();
        EXPECT_EQ(path, expected);
    }
    // The text after the colon may be missing. The printer has no remote name, so its comment
    // serves as its name.
    EXPECT_THAT(NamesFound(R"(\\\2|\\vault||Net:\*)"), ElementsAre("rushes", "Plotter"));
    for (CQelFileFind search(R"(\\\2|\\vault||Net:\*)"); search.FindNext();)
        EXPECT_EQ(search.IsPrinter(), search.GetName() == "Plotter");
    // An unreadable usage with the separators in place lists the top level, while too few
    // separators, as in the next line, find nothing.
    EXPECT_THAT(NamesFound(R"(\\\x|||:\*)"), ElementsAre("Studio"));
    EXPECT_THAT(NamesFound(R"(\\\2|Studio:\*)"), ElementsAre());
    Host::GetWindowsHooks().neighbourhood.clear();
}

} // namespace
