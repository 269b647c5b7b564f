/*
 * Checks the folder, copy and probing calls on real files in a scratch folder. Besides the
 * results, the tests look at what is on disk afterwards, since a call that fails must not have
 * changed anything on its way. Names are chosen to mislead: other scripts, bytes that are no text,
 * links, and backslashes inside a name.
 */
#include "CQelFile.h"
#include "CQelFileFind.h"
#include "Files.h"
#include "QelFileSystem.h"
#include "QelProcess.h"
#include "QelTesting.h"
#include "QelTextFile.h"

#include <set>

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so no test sees another's files. Path gives a
// name in the form that the calls under test take, while Put and Get go to the disk by the native
// path.
class FileSystem : public testing::Test {
protected:
    CQelString Path(const char* name) const { return Testing::QelPath(mFolder / name); }
    void Put(const char* name, std::string_view text = "x") const
    {
        Testing::WriteText(mFolder / name, text);
    }
    std::string Get(const char* name) const { return Testing::ReadText(mFolder / name); }
    std::set<std::string> Everything() const
    {
        // A snapshot with one "path=content" string per entry, so that a file added, lost or
        // altered makes two snapshots differ. Folders have an empty content.
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(mFolder.Path()))
            found.insert(fs::relative(entry.path(), mFolder.Path()).native() + "=" +
                         (entry.is_regular_file() ? Testing::ReadText(entry.path()) : ""));
        return found;
    }

    Testing::ScratchFolder mFolder;
};

TEST_F(FileSystem, CreatesFindsAndRemovesATree)
{
    ASSERT_TRUE(CreateFolderTree(Path("дерево/枝/leaf")));
    ASSERT_TRUE(CreateFolderTree((mFolder / "дерево/spelled/the/other/way").c_str()));
    EXPECT_TRUE(fs::is_directory(mFolder / "дерево/spelled/the/other/way"));
    Put("дерево/枝/.hidden;odd,name");
    // No valid UTF-8 text can spell this name, yet removing the tree has to remove it too.
    Put("дерево/not \xFF text");
    Put("дерево/file");

    EXPECT_TRUE(FolderExists(Path("дерево/枝/leaf")));
    EXPECT_FALSE(FolderExists(Path("дерево/file")));
    // A plain file stands where a folder would be needed.
    EXPECT_FALSE(CreateFolderTree(Path("дерево/file/below")));
    EXPECT_TRUE(FileExists(Path("дерево/file")));
    EXPECT_FALSE(FileExists(Path("дерево/枝"), true));
    // A wildcard matches only when the second argument is true; otherwise it is an ordinary name
    // that does not exist.
    EXPECT_FALSE(FileExists(Path("дерево/f*")));
    EXPECT_TRUE(FileExists(Path("дерево/f*"), true));

    // Without the flag only an empty folder may go, and the system's reason remains readable
    // afterwards.
    EXPECT_FALSE(RemoveFolderTree(Path("дерево"), false));
    EXPECT_EQ(GetLastErrorText(), "Directory not empty");
    EXPECT_TRUE(RemoveFolderTree(Path("дерево/"), true));
    EXPECT_TRUE(fs::is_empty(mFolder.Path()));
    EXPECT_FALSE(DeleteFileRetrying(Path("дерево/file")));
}

TEST_F(FileSystem, RemovingATreeNeverReachesOutOfIt)
{
    Put("outside/precious");
    Put("tree/file");
    // On POSIX the backslashes are part of one file name. Taken as separators, they would lead out
    // of the trap folder to the precious file.
    Put(R"(trap/..\outside\precious)");
    fs::create_directory_symlink(mFolder / "outside", mFolder / "tree/link");
    fs::create_directory_symlink(mFolder / "outside", mFolder / "link");

    // The link inside the tree has to go as a link; following it would empty the outside folder.
    EXPECT_TRUE(RemoveFolderTree(Path("tree"), true));
    EXPECT_TRUE(RemoveFolderTree(Path("link/"), true));
    EXPECT_FALSE(RemoveFolderTree(Path("trap"), true));

    const fs::path before = fs::current_path();
    // These paths name the working folder or the one above it, so the working folder is set to
    // where a removal would show.
    fs::current_path(mFolder / "outside");
    for (const char* path : {"", ".", "C:", R"(..\trap\..)"})
        EXPECT_FALSE(RemoveFolderTree(path, true)) << path;
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(before);
    EXPECT_EQ(Get("outside/precious"), "x");
}

// Cut short or decoded loosely, each of these would name another file: the folder above, the folder itself,
// or the name before it.
TEST_F(FileSystem, NoCallReachesTheDiskWithAPathThatIsNotExactlyUTF8)
{
    using namespace std::string_view_literals;
    Put("data", "kept");
    Put("precious");
    Put("tree/leaf");
    Put("tree/sub/leaf");
    const std::set<std::string> before = Everything();

    const std::string_view faults[] = {
        "\xC0\xAE\xC0\xAE"sv,     // "..", overlong
        "\xC1\x9C"sv,             // a backslash, overlong
        "\xE0\x80\xAE"sv,         // ".", overlong in three bytes
        "\x80x"sv,                // a continuation byte where a character starts
        "\xFF.bak"sv,             // a byte that starts nothing
        "\xE2\x82"sv,             // cut short by the end
        "\xE2(x"sv,               // cut short by a character
        "\xED\xA0\x80"sv,         // a surrogate
        "\xF4\x90\x80\x80"sv,     // beyond the last code point
        "\xF8\x88\x80\x80\x80"sv, // five bytes
    };
    for (const std::string_view fault : faults) {
        const CQelString bad(fault);
        const CQelString data = Path("data") + bad;
        const CQelString tree = Path("tree") + bad;
        // Behind the separator, a dropped fault would leave the tree itself, and one decoded as
        // ".." the folder above.
        const CQelString inTree = Path("tree") + "\\" + bad;
        // This differs from the "kept" on disk, so a save that got through would show in the
        // snapshot.
        CQelString text = "new";
        // The bytes are printed as numbers because they form no readable text.
        SCOPED_TRACE(testing::PrintToString(std::vector<uint8_t>(fault.begin(), fault.end())));

        EXPECT_FALSE(bad.ToExactUTF16());
        EXPECT_FALSE(RemoveFolderTree(inTree, true));
        EXPECT_FALSE(RemoveFolderTree(inTree, false));
        EXPECT_FALSE(RemoveFolderTree(tree, true));
        EXPECT_FALSE(CreateFolderTree(Path("made") + bad));
        EXPECT_FALSE(FolderExists(tree));
        EXPECT_FALSE(FileExists(data, true));
        EXPECT_FALSE(DeleteFileRetrying(data));
        // The bad path serves once as target and once as source, for both kinds of copy.
        EXPECT_FALSE(CopyFilePlain(Path("precious"), data, false));
        EXPECT_FALSE(CopyFilePlain(data, Path("copy"), false));
        EXPECT_FALSE(CopyFileVerified(Path("precious"), data, false, 512, true));
        EXPECT_FALSE(CopyFileVerified(data, Path("copy"), false, 512, true));
        EXPECT_FALSE(IsFileAppendable(data));
        EXPECT_FALSE(IsFolderWritable(tree));
        EXPECT_FALSE(text.SaveToFile(data));
        EXPECT_FALSE(QelReplaceTextFile(data, text));
        EXPECT_FALSE(text.LoadFromFile(data));
        EXPECT_FALSE(QelReadTextFile(data));
        EXPECT_FALSE(CQelFile().Open(data));
        EXPECT_FALSE(CQelFileFind(inTree + "\\*", true).FindNext());
        // The command "true" does nothing but succeed, so it gives no reason of its own to fail.
        EXPECT_FALSE(RunProcess("true", bad, "", false, nullptr, true));
        EXPECT_FALSE(RunProcess("true", "", tree, false, nullptr, true));
        EXPECT_EQ(Everything(), before);
    }
}

TEST_F(FileSystem, CopiesInChunksOfAnySize)
{
    std::string bytes;
    while (bytes.size() < 20'001)
        bytes += std::to_string(bytes.size());
    Put("источник", bytes);
    for (const uint64_t chunk : {uint64_t{1000}, uint64_t{8192}, UINT64_MAX}) {
        // The old target is longer than the source, so a copy that did not cut it would leave a
        // tail.
        Put("copy", bytes + "something longer");
        EXPECT_TRUE(CopyFileVerified(Path("источник"), Path("copy"), false, chunk, true));
        // Comparing inside EXPECT_TRUE keeps twenty thousand bytes out of a failure message.
        EXPECT_TRUE(Get("copy") == bytes) << chunk;
    }
    EXPECT_TRUE(CopyFilePlain(Path("источник"), Path("plain"), true));
    EXPECT_TRUE(Get("plain") == bytes);

    Put("empty", "");
    EXPECT_TRUE(CopyFileVerified(Path("empty"), Path("copy"), false, 512, true));
    EXPECT_EQ(Get("copy"), "");
}

TEST_F(FileSystem, ARefusedCopyHarmsNothing)
{
    Put("a", "first");
    Put("b", "second");
    // The alias is the same file under another name, so comparing paths would not be enough:
    // opening it for writing could empty the source.
    fs::create_symlink(mFolder / "a", mFolder / "alias");
    for (const auto& [from, to, failIfExists] :
         {std::tuple{"a", "a", false}, {"a", "alias", false}, {"a", "b", true}, {"missing", "b", false}}) {
        EXPECT_FALSE(CopyFileVerified(Path(from), Path(to), failIfExists, 512, true)) << from << to;
        EXPECT_FALSE(CopyFilePlain(Path(from), Path(to), failIfExists)) << from << to;
    }
    EXPECT_FALSE(CopyFileVerified(Path("a"), Path("b"), false, 0, false));
    // Writing to /dev/full fails for lack of space, which tests a failure after both files were
    // opened.
    EXPECT_FALSE(CopyFileVerified(Path("a"), "/dev/full", false, 512, false));
    EXPECT_EQ(Get("a") + Get("b"), "firstsecond");
}

TEST_F(FileSystem, ProbesLeaveNothingBehind)
{
    // The writability probe has to cope with a leftover of this name and clear it away: the folder
    // is empty afterwards.
    Put(".qelmar.test");
    EXPECT_TRUE(IsFolderWritable(Path("")));
    EXPECT_FALSE(IsFolderWritable(Path("missing")));
    EXPECT_TRUE(fs::is_empty(mFolder.Path()));

    Put("log", "kept");
    EXPECT_TRUE(IsFileAppendable(Path("log")));
    EXPECT_FALSE(IsFileAppendable(Path("missing/log")));
    EXPECT_EQ(Get("log"), "kept");
}

} // namespace
