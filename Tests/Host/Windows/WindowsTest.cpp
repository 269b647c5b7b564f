#include "CommandLine.h"
#include "Environment.h"
#include "PosixPath.h"

#include <Quorn/PathUtils.h>
#include <Windows/FileIO.h>
#include <Windows/FileSystem.h>
#include <Windows/Processes.h>
#include <Windows/Shell.h>
#include <Windows/SystemInfo.h>
#include <zebcore/FileSupport.h>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace {

using namespace Windows;
using namespace std::literals;
namespace fs = std::filesystem;
using Testing::ReadText;
using Testing::WriteText;

TEST(HostPaths, WindowsPathsAreTranslatedAndPosixPathsAreNot)
{
    const std::pair<std::u16string_view, std::string_view> cases[]{
        {uR"(C:\clips/日本\a.mov)", "/clips/日本/a.mov"},
        {uR"(\\?\c:\clips\a.mov)", "/clips/a.mov"},
        {uR"(\clips\a.mov)", "/clips/a.mov"},
        {uR"(clips\a.mov)", "clips/a.mov"},
        {u"C:a.mov", "a.mov"},
        {uR"(/clips/AC\DC.mov)", R"(/clips/AC\DC.mov)"},
        {uR"(D:\clips)", ""},
        {uR"(\\server\share)", ""},
        {uR"(\\?\UNC\server\share)", ""},
        {u"/etc\0/a.mov"sv, ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Host::ToPosixPath(path), expected);
}

TEST(HostPaths, EverySpellingOfAFileNormalisesAlike)
{
    using namespace Quorn::PathUtils;
    const Testing::ScratchFolder folder;
    WriteText(folder / "a/b/clip.mov", "x");
    fs::create_directory_symlink(folder / "a/b", folder / "link");

    const std::u16string normal = ToNormalizedPath((folder / "a/b/clip.mov").u16string());
    EXPECT_TRUE(IsNormalizedPath(normal));
    EXPECT_EQ(ToNormalizedPath((folder / "link/../b//./clip.mov").u16string()), normal);
    EXPECT_EQ(ToNormalizedPath(Host::ToWindowsPath((folder / "a/b/clip.mov").native())), normal);
    EXPECT_EQ(ToNormalizedPath(u""), u"");
    EXPECT_EQ(Win::StripUNC(uR"(\\?\UNC\server\a)"), uR"(\\server\a)");
}

TEST(FileSupport, NamesAndListsFilesInEitherSpelling)
{
    using zebcore::filesupport::Dir;
    const Testing::ScratchFolder scratch;
    WriteText(scratch / "клип.mov", "12345");
    WriteText(scratch / "inner/other", "");

    for (const auto& path : {scratch.Path().u16string(), Host::ToWindowsPath(scratch.Path().native())}) {
        const Dir folder(path + u"/");
        const auto files = folder.Files();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].Name(), u"клип.mov");
        EXPECT_EQ(files[0].Size(), 5);
        EXPECT_TRUE(Dir(folder, u"inner").Exists());
        EXPECT_FALSE(Dir(folder, u"клип.mov").Exists());
        EXPECT_EQ(Dir(folder, u"inner").Parent().FullPath(), path);
    }
    EXPECT_EQ(Dir(uR"(C:\a)").Parent().Parent().FullPath(), uR"(C:\)");
    EXPECT_EQ(Dir(uR"(/a\b)").Parent().FullPath(), u"/");
}

TEST(WindowsFiles, AFileHeldWithoutWriteSharingIsLeftWholeByEveryWriter)
{
    const Testing::ScratchFolder folder;
    WriteText(folder / "held", "content");
    WriteText(folder / "other", "other");
    fs::create_hard_link(folder / "held", folder / "alias");
    const std::u16string alias = (folder / "alias").u16string();

    File holder = File::Open((folder / "held").u16string());
    EXPECT_TRUE(File::Open(alias));
    EXPECT_FALSE(File::Open(alias, {FileAccess::ReadWrite, FileDisposition::CreateAlways}));
    EXPECT_FALSE(Stream::Open(alias, u"w"));
    EXPECT_FALSE(CopyWholeFile((folder / "other").u16string(), alias, false));
    EXPECT_FALSE(MoveFileReplacing((folder / "other").u16string(), alias));
    EXPECT_EQ(LastErrorText(), u"Device or resource busy");
    EXPECT_EQ(ReadText(folder / "held"), "content");

    holder.Close();
    EXPECT_TRUE(Stream::Open(alias, u"w"));
    EXPECT_EQ(ReadText(folder / "held"), "");
}

TEST(WindowsFiles, AReplacedFileKeepsItsModeAndLinksLeadToTheirEnd)
{
    const Testing::ScratchFolder folder;
    WriteText(folder / "old", "old");
    WriteText(folder / "new", "new");
    fs::permissions(folder / "old", fs::perms::owner_read | fs::perms::group_read);
    File written = File::Open((folder / "new").u16string(), {.access = FileAccess::ReadWrite});
    EXPECT_TRUE(written.Flush());
    written.Close();
    EXPECT_FALSE(written.Flush());
    ASSERT_TRUE(MoveFileReplacing((folder / "new").u16string(), (folder / "old").u16string()));
    EXPECT_EQ(fs::status(folder / "old").permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ReadText(folder / "old"), "new");

    fs::create_symlink("old", folder / "relative");
    fs::create_symlink(folder / "relative", folder / "absolute");
    fs::create_symlink(folder / "missing", folder / "dangling");
    fs::create_symlink(folder / "circle", folder / "circle");
    const std::u16string windowsOld = Host::ToWindowsPath((folder / "old").native());
    EXPECT_EQ(FinalPath((folder / "absolute").u16string()), windowsOld);
    EXPECT_EQ(FinalPath((folder / "relative").u16string()), windowsOld);
    EXPECT_EQ(FinalPath((folder / "dangling").u16string()),
              Host::ToWindowsPath((folder / "missing").native()));
    EXPECT_EQ(FinalPath(uR"(C:
o\suchile)"),
              uR"(C:
o\suchile)");
    EXPECT_EQ(FinalPath((folder / "circle").u16string()), std::nullopt);
}

TEST(WindowsFiles, StreamsFollowTheirMode)
{
    const Testing::ScratchFolder folder;
    const std::u16string path = (folder / "text").u16string();
    EXPECT_FALSE(Stream::Open(path, u"rb"));
    EXPECT_TRUE(Stream::Open(path, u"wt").Write("a\n"));
    EXPECT_TRUE(Stream::Open(path, u"ab").Write("b\n"));
    EXPECT_EQ(ReadText(folder / "text"), "a\r\nb\n");
    EXPECT_FALSE(Stream::Open(path, u"r").Write("c"));
    EXPECT_FALSE(Stream::Open(u"/dev/full", u"w").Write("c"));
    EXPECT_FALSE(Stream::Open(folder.Path().u16string(), u"r"));
}

TEST(WindowsFiles, ANamedPipeIsASystemEntryAndOpeningItDoesNotHang)
{
    const Testing::ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(ListFolder(folder.Path().u16string())->back().isSystem);
    char byte = 0;
    EXPECT_EQ(File::Open((folder / "fifo").u16string()).ReadAt(0, &byte, 1), 0);
}

TEST(WindowsShell, FoldersFollowXDG)
{
    const Testing::ScratchHome home;
    const auto inHome = [&](const char* name) { return Host::ToWindowsPath((home / name).native()); };
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), inHome("Desktop"));
    EXPECT_EQ(ShellFolderPath(ShellFolder::RoamingAppData), inHome(".config"));

    WriteText(home / ".config/user-dirs.dirs", "# made by hand\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол/\"\n");
    const Testing::ScopedVariable documents("XDG_DOCUMENTS_DIR", home / "papers");
    const Testing::ScopedVariable shared("XDG_DATA_DIRS", "/opt/share:/usr/share");
    EXPECT_EQ(ShellFolderPath(ShellFolder::Desktop), inHome("Рабочий стол"));
    EXPECT_EQ(ShellFolderPath(ShellFolder::Documents), inHome("papers"));
    EXPECT_EQ(ShellFolderPath(ShellFolder::CommonFiles), uR"(C:\opt\share)");
}

TEST(WindowsProcesses, CommandLinesSplitByTheRuntimesRules)
{
    EXPECT_THAT(SplitCommandLine(uR"( "C:\my tools\"x  a\\b "c d"e "" f\"g "h\\" "i""j" $k;l)"),
                testing::ElementsAre(uR"(C:\my tools\x)", uR"(a\\b)", u"c de", u"", u"f\"g", u"h\\", u"i\"j",
                                     u"$k;l"));
}

TEST(WindowsProcesses, AClosedPipeEndFailsTheOtherWithoutASignal)
{
    char byte = 'x';
    auto pipe = Pipe::Create();
    ASSERT_TRUE(pipe->writeEnd.Write(&byte, 1));
    pipe->writeEnd = {};
    EXPECT_EQ(pipe->readEnd.Read(&byte, 1), 1);
    EXPECT_FALSE(pipe->readEnd.Read(&byte, 1));

    pipe = Pipe::Create();
    pipe->readEnd = {};
    EXPECT_FALSE(pipe->writeEnd.Write(&byte, 1));
}

} // namespace
