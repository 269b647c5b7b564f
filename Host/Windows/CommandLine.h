// Windows hands a program one line of text; POSIX wants the words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Windows {

// By the C runtime's rules: blanks divide, double quotes group, and a backslash is special only before a
// quote. In the first word, the program's path, it never is.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

} // namespace Windows
