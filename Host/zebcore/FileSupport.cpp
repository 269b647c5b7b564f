/*
 * Represents folders and files as paths in Windows or POSIX form. A Dir or File holds nothing but
 * its path, so each query asks the file system anew. Dir's constructor drops trailing separators,
 * and the joining and splitting helpers build on that.
 */
#include <zebcore/FileSupport.h>

#include <Windows/FileSystem.h>
#include <Windows/Shell.h>

namespace zebcore::filesupport {
namespace {

// In a POSIX path a backslash is part of a name. The first separator is the one to join with.
std::u16string_view SeparatorsOf(std::u16string_view path)
{
    return path.starts_with(u'/') ? u"/" : u"\\/";
}

bool EndsWithSeparator(std::u16string_view path)
{
    return !path.empty() && SeparatorsOf(path).find(path.back()) != std::u16string_view::npos;
}

bool IsRootFolder(std::u16string_view path)
{
    // Matches "/" and "C:\", whose separator is part of the root's name; "C:" alone isn't a root.
    return EndsWithSeparator(path) && (path.size() == 1 || (path.size() == 3 && path[1] == u':'));
}

size_t StartOfLastName(std::u16string_view path)
{
    // In "C:\a\b.txt" the last separator is at 4, so the name starts at 5.
    const size_t separator = path.find_last_of(SeparatorsOf(path));
    return separator == std::u16string_view::npos ? 0 : separator + 1;
}

std::u16string PathInFolder(const Dir& folder, std::u16string_view name)
{
    std::u16string path = folder.FullPath();
    // A root already ends with its separator and gets no second one. An empty folder adds none
    // either, or a relative name would turn into an absolute path.
    if (!path.empty() && !EndsWithSeparator(path)) path += SeparatorsOf(path).front();
    return path.append(name);
}

} // namespace

Dir::Dir(std::u16string_view path) : mPath(path)
{
    // "/a//" becomes "/a", while "//" stops at "/" because the root must keep its separator.
    while (EndsWithSeparator(mPath) && !IsRootFolder(mPath))
        mPath.pop_back();
}

Dir::Dir(const Dir& parent, std::u16string_view name) : Dir(PathInFolder(parent, name)) {}

Dir Dir::GlobalCommonFilesDir()
{
    return Dir(Windows::ShellFolderPath(Windows::ShellFolder::CommonFiles));
}

Dir Dir::Parent() const
{
    // The part before the name still ends with a separator, which the constructor drops: "/a/b"
    // gives "/a/" and then "/a". A root is its own parent.
    return Dir(mPath.substr(0, StartOfLastName(mPath)));
}

bool Dir::Exists() const
{
    const auto status = Windows::StatusOf(mPath);
    return status && status->isFolder;
}

std::vector<File> Dir::Files() const
{
    std::vector<File> files;
    // A folder that can't be listed gives the same empty result as one without files.
    if (const auto entries = Windows::ListFolder(mPath))
        for (const Windows::FolderEntry& entry : *entries)
            if (!entry.isFolder) files.emplace_back(*this, entry.name);
    return files;
}

File::File(const Dir& folder, std::u16string_view name) : mPath(PathInFolder(folder, name)) {}

std::u16string File::Name() const
{
    return mPath.substr(StartOfLastName(mPath));
}

uint64_t File::Size() const
{
    const auto status = Windows::StatusOf(mPath);
    // A missing file and a folder report 0, just as an empty file does.
    return status && !status->isFolder ? status->size : 0;
}

Dir commondirs::UserDocumentsDir()
{
    return Dir(Windows::ShellFolderPath(Windows::ShellFolder::Documents));
}

} // namespace zebcore::filesupport
