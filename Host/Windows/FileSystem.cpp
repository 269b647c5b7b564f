/*
 * Answers Windows-style questions about files and folders, and changes them, through POSIX calls
 * and std::filesystem. Incoming paths are converted with Host::ToPosixPath before the system sees
 * them, and most failures are recorded through Checked or CheckedCode. Copying and moving both ask
 * MayOverwrite about the destination first, because POSIX would replace a file that this process
 * holds without write sharing.
 */
#include <Windows/FileSystem.h>

#include "FileDescriptor.h"
#include "LastError.h"
#include "PosixPath.h"

#include <Windows/FileIO.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Windows {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFolderPermissions = 0777; // less the umask
constexpr mode_t kAccessBits = 07777;
// As many as the system itself follows.
constexpr int kMostLinksFollowed = 40;

// There is no hidden attribute here; desktops keep a list of the hidden names in the folder instead.
std::set<std::string> HiddenNamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    const fs::path listPath = folder / ".hidden";
    // Without a regular file of that name, nothing counts as hidden.
    if (std::error_code error; !fs::is_regular_file(listPath, error)) return names;
    std::ifstream list(listPath);
    for (std::string name; std::getline(list, name);)
        names.insert(name);
    return names;
}

void AddEntry(std::vector<FolderEntry>& entries, const fs::directory_entry& entry,
              const std::set<std::string>& hiddenNames)
{
    const std::string name = entry.path().filename();
    // As part of a Windows path, such a name would lead to some other file.
    if (name.find('\\') != std::string::npos) return;
    // Taking the error here instead of an exception lets a link to nowhere still be listed, as
    // neither a folder nor a system entry.
    std::error_code danglingLink;
    entries.push_back({.name = zebcore::string::UTF8to16(name),
                       .isFolder = entry.is_directory(danglingLink),
                       .isHidden = hiddenNames.contains(name),
                       .isSystem = entry.is_other(danglingLink)});
}

// Opening it is what refuses a file that is read-only, or that this process holds without write sharing.
bool MayOverwrite(std::u16string_view path)
{
    // A destination without a status passes. The probing file shares writing, so it leaves no
    // denial behind, and it closes again at once.
    return !StatusOf(path) || File::Open(path, {.access = FileAccess::ReadWrite, .shareWriting = true});
}

// The replacement takes on the mode and, where this process may give them, the owners of the file it
// replaces.
bool TakeAccessRights(const std::string& replacement, const std::string& replaced)
{
    struct stat status{};
    // Nothing to replace means no rights to take on, which is a success.
    if (stat(replaced.c_str(), &status) != 0) return errno == ENOENT;
    if (chmod(replacement.c_str(), status.st_mode & kAccessBits) != 0) return false;
    [[maybe_unused]] const int owners = chown(replacement.c_str(), status.st_uid, status.st_gid);
    return true;
}

// A rename is sure to survive a crash only once the folder that holds the name has been synced. A
// bare file name has an empty parent, which stands for the current folder.
bool SyncFolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    const Host::FileDescriptor descriptor(
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return descriptor && fsync(descriptor.Get()) == 0;
}

} // namespace

std::optional<FileStatus> StatusOf(std::u16string_view path)
{
    struct statx status{};
    const std::string posixPath = Host::ToPosixPath(path);
    if (!Checked(statx(AT_FDCWD, posixPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) == 0))
        return std::nullopt;
    // Not every file system records a birth time; where it is missing, the time of the last status
    // change serves as the creation time.
    const bool knowsBirth = (status.stx_mask & STATX_BTIME) != 0;
    return FileStatus{.id = {makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino},
                      .isFolder = S_ISDIR(status.stx_mode),
                      .size = status.stx_size,
                      .creationTime = (knowsBirth ? status.stx_btime : status.stx_ctime).tv_sec,
                      .modificationTime = status.stx_mtime.tv_sec};
}

bool IsLink(std::u16string_view path)
{
    std::error_code error;
    return fs::is_symlink(Host::ToPosixPath(path), error);
}

// Follows links in the last component only; linked folders earlier in the path stay as they are. A
// path that isn't a link comes back exactly as given.
std::optional<std::u16string> FinalPath(std::u16string_view path)
{
    const fs::path given = Host::ToPosixPath(path);
    fs::path final = given;
    std::error_code error;
    for (int followed = 0; fs::is_symlink(final, error); ++followed) {
        const fs::path target = fs::read_symlink(final, error);
        // Forty links are followed and a forty-first fails with ELOOP, which also ends a cycle of
        // links.
        if (followed == kMostLinksFollowed || error) {
            CheckedCode(error ? error.value() : ELOOP);
            return std::nullopt;
        }
        // A relative target counts from the link's own folder: /a/link pointing to b/c leads to
        // /a/b/c.
        final = final.parent_path() / target; // an absolute target replaces the whole path
    }
    if (final == given) return std::u16string(path);
    return Host::ToWindowsPath(fs::absolute(final).native());
}

uint32_t SectorSizeOf(std::u16string_view path)
{
    // The one drive spans every mount, and a page is the unit that direct reads accept on all of them.
    return StatusOf(path) ? static_cast<uint32_t>(sysconf(_SC_PAGESIZE)) : 0;
}

std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view folder)
{
    const fs::path path = folder.empty() ? "." : Host::ToPosixPath(folder);
    std::error_code error;
    fs::directory_iterator next(path, error);
    if (!CheckedCode(error.value())) return std::nullopt;

    const std::set<std::string> hiddenNames = HiddenNamesIn(path);
    // The directory iterator leaves these two out, whereas a Windows listing has them.
    std::vector<FolderEntry> entries{{.name = u".", .isFolder = true}, {.name = u"..", .isFolder = true}};
    // After an error, increment turns the iterator into the end one. The loop then stops as if the
    // folder were complete, so the error has to be checked afterwards.
    for (; next != fs::directory_iterator(); next.increment(error))
        AddEntry(entries, *next, hiddenNames);
    if (!CheckedCode(error.value())) return std::nullopt;
    // The system promises no order. The dot entries are sorted along with the rest, so a name such
    // as "!a" comes before them.
    std::ranges::sort(entries, {}, &FolderEntry::name);
    return entries;
}

bool MakeFolder(std::u16string_view folder)
{
    return Checked(mkdir(Host::ToPosixPath(folder).c_str(), kNewFolderPermissions) == 0);
}

bool RemoveEmptyFolder(std::u16string_view folder)
{
    return Checked(rmdir(Host::ToPosixPath(folder).c_str()) == 0);
}

bool RemoveFile(std::u16string_view path)
{
    return Checked(unlink(Host::ToPosixPath(path).c_str()) == 0);
}

bool CopyWholeFile(std::u16string_view source, std::u16string_view destination, bool failIfExists)
{
    if (!MayOverwrite(destination)) return false;
    std::error_code error;
    // With none, copy_file reports an existing destination as an error instead of replacing it.
    const auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    fs::copy_file(Host::ToPosixPath(source), Host::ToPosixPath(destination), options, error);
    return CheckedCode(error.value());
}

bool MoveFileReplacing(std::u16string_view source, std::u16string_view destination)
{
    if (!MayOverwrite(destination)) return false;
    const std::string from = Host::ToPosixPath(source);
    const std::string to = Host::ToPosixPath(destination);
    // The order matters: the rights are set before the rename, so the file never appears under its
    // new name with its old mode, and the folder is synced once the name is in place. rename
    // replaces the destination in one step, but fails across file systems.
    return Checked(TakeAccessRights(from, to) && rename(from.c_str(), to.c_str()) == 0 && SyncFolderOf(to));
}

} // namespace Windows
