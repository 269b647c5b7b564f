// Files and folders by path: what they are, and listing, making, copying and removing them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Windows {

// The same for every path that leads to one file or folder.
struct FileID {
    uint64_t volume = 0;
    uint64_t index = 0;

    auto operator<=>(const FileID&) const = default;
};

struct FileStatus {
    FileID id;
    bool isFolder = false;
    uint64_t size = 0;
    // Seconds since 1970.
    int64_t creationTime = 0;
    int64_t modificationTime = 0;
};

struct FolderEntry {
    std::u16string name;
    bool isFolder = false; // also a link to one
    bool isHidden = false;
    bool isSystem = false;
};

// Follows links.
std::optional<FileStatus> StatusOf(std::u16string_view path);
bool IsLink(std::u16string_view path);
// Where the path leads when it is a link, and a link that it leads to is followed in turn: the file that
// opening the path would open, or create. The path itself when it is no link; nothing for a circle of links.
std::optional<std::u16string> FinalPath(std::u16string_view path);
// Bytes in a sector of the volume that holds the path; 0 when there is no such volume.
uint32_t SectorSizeOf(std::u16string_view path);

// In order of name, "." and ".." included. The empty path is the working folder.
std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view folder);

bool MakeFolder(std::u16string_view folder);
bool RemoveEmptyFolder(std::u16string_view folder);
// Removes a link itself, whatever it leads to.
bool RemoveFile(std::u16string_view path);
bool CopyWholeFile(std::u16string_view source, std::u16string_view destination, bool failIfExists);
// In one step: the destination is never missing or partly written. One that may not be written stays. A
// destination that is replaced keeps its access rights, and the move is on the disk before this returns:
// false may also mean that it is done but not yet safe.
bool MoveFileReplacing(std::u16string_view source, std::u16string_view destination);

} // namespace Windows
