// The spellings of a path: the one that the file calls take, and the one that people read.
#pragma once

#include <string>
#include <string_view>

namespace Quorn::PathUtils {

// The absolute path that all spellings of one file's path share; the file need not exist. Empty when the
// path is empty or can't name a file on this machine.
std::u16string ToNormalizedPath(std::u16string_view path);

// Whether the file calls take the path just as it is written: it begins at the root or with the
// long-path prefix.
bool IsNormalizedPath(std::u16string_view path);

namespace Win {

// Drops the long-path prefix: \\?\C:\a gives C:\a, and \\?\UNC\server\a gives \\server\a.
std::u16string StripUNC(std::u16string_view path);

} // namespace Win
} // namespace Quorn::PathUtils
