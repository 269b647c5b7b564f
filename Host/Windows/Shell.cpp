/*
 * Finds the POSIX folders that play the part of the Windows shell folders, and returns them as
 * Windows paths. ShellFolderPath picks a rule for each folder: the user's folders come from the
 * environment, then the desktop's record, then a usual place in the home folder, while the
 * application folders follow the XDG variables. An empty string means that no folder was found.
 */
#include <Windows/Shell.h>

#include "PosixPath.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

namespace Windows {
namespace {

// The XDG rules count a relative path as not set.
std::optional<std::string> FolderFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || *value != '/') return std::nullopt;
    return value;
}

std::optional<std::string> HomeFolder()
{
    if (auto folder = FolderFromEnvironment("HOME")) return folder;
    constexpr size_t kLongestAccountRecord = 4096;
    std::array<char, kLongestAccountRecord> texts;
    passwd account{};
    passwd* found = nullptr;
    // The account's strings are stored in texts, so the folder is copied out before that array
    // goes. If the record doesn't fit, found stays null and there is no home folder.
    getpwuid_r(getuid(), &account, texts.data(), texts.size(), &found);
    return found ? std::optional<std::string>(found->pw_dir) : std::nullopt;
}

std::string InHomeFolder(std::string_view rest)
{
    const auto home = HomeFolder();
    return home ? std::string(*home).append(rest) : std::string();
}

std::string ConfigurationFolder()
{
    return FolderFromEnvironment("XDG_CONFIG_HOME").value_or(InHomeFolder("/.config"));
}

// The desktop records the user's folders in lines such as XDG_DESKTOP_DIR="$HOME/Bureau".
std::optional<std::string> RecordedUserFolder(const char* variable)
{
    constexpr std::string_view kHome = "$HOME";
    const std::string start = std::string(variable) + "=\"";
    std::ifstream record(ConfigurationFolder() + "/user-dirs.dirs");
    for (std::string line; std::getline(record, line);) {
        if (!line.starts_with(start) || !line.ends_with('"')) continue;
        // Cuts out what lies between the quotes: for XDG_DESKTOP_DIR="$HOME/Bureau", 17 characters
        // are skipped and 12 kept, leaving $HOME/Bureau.
        std::string path = line.substr(start.size(), line.size() - start.size() - 1);
        if (path.starts_with(kHome)) return InHomeFolder(path.substr(kHome.size()));
        // Any other value is passed over and the search goes on, so the first usable line wins.
        if (path.starts_with('/')) return path;
    }
    return std::nullopt;
}

std::string UserFolder(const char* variable, std::string_view usualPlace)
{
    if (const auto folder = FolderFromEnvironment(variable)) return *folder;
    return RecordedUserFolder(variable).value_or(InHomeFolder(usualPlace));
}

std::string FirstSharedDataFolder()
{
    const std::string folders = FolderFromEnvironment("XDG_DATA_DIRS").value_or("/usr/local/share");
    // Takes the first of a colon-separated list: "/a:/b" gives "/a". Without a colon, find returns
    // npos and the whole text is kept.
    return folders.substr(0, folders.find(':'));
}

std::string PosixFolderFor(ShellFolder folder)
{
    switch (folder) {
    case ShellFolder::Desktop: return UserFolder("XDG_DESKTOP_DIR", "/Desktop");
    case ShellFolder::Documents: return UserFolder("XDG_DOCUMENTS_DIR", "/Documents");
    case ShellFolder::RoamingAppData: return ConfigurationFolder();
    case ShellFolder::CommonFiles: return FirstSharedDataFolder();
    }
    return {};
}

} // namespace

std::u16string ShellFolderPath(ShellFolder folder)
{
    std::string path = PosixFolderFor(folder);
    // Trailing slashes go, but the size test keeps the root folder "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path.empty() ? std::u16string() : Host::ToWindowsPath(path);
}

std::optional<int32_t> ShellFolderIcon(ShellFolder)
{
    return std::nullopt; // there is no image list here
}

} // namespace Windows
