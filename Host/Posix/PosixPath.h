// Where the host's UTF-16 paths meet the system's. Every host library converts here, at the system call.
#pragma once

#include <string>
#include <string_view>

namespace Host {

// A path that begins with '/' is a POSIX path already, and only its encoding changes: a backslash in it is
// part of a name. Any other is a Windows path: its backslashes separate, drive C: is the root, and a
// long-path prefix is dropped. What can't exist here (another drive, a network share, a name with a NUL)
// gives the empty path, which every system call refuses.
std::string ToPosixPath(std::u16string_view path);

// An absolute POSIX path as a Windows path on drive C:.
std::u16string ToWindowsPath(std::string_view absolutePath);

} // namespace Host
