// The user's desktop: special folders, the keyboard and the beep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Windows {

// The values are the shell's own folder numbers.
enum class ShellFolder : uint32_t { Desktop = 0, Documents = 5, RoamingAppData = 26, CommonFiles = 43 };

// Without a backslash at the end; empty when there is no such folder.
std::u16string ShellFolderPath(ShellFolder folder);
// The index of the folder's small icon in the system's image list, where there is such a list.
std::optional<int32_t> ShellFolderIcon(ShellFolder folder);

// Held down or toggled on.
bool IsPauseKeyActive();
void Beep();

} // namespace Windows
