// How the host's own libraries open a movie to read it: beside other readers, through the system's
// read-ahead.
#pragma once

#include <Quorn/File.h>

#include <string_view>

namespace Quorn {

Status OpenReadOnly(File& file, std::u16string_view path);

} // namespace Quorn
