// Questions about files by path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zebcore::utility::FileUtils {

bool FileOrDirExists(std::u16string_view path);
std::optional<uint64_t> GetFileSize(std::u16string_view path);
bool RemoveFile(std::u16string_view path);

// What reads from the volume of the path, given in UTF-8, should be aligned to: a power of two, never 0.
uint32_t GetEfficientDiskBufferSizeFromPath(std::string_view path);

std::u16string AddTrailingSlash(std::u16string_view folder);
// A path in the same folder that no other caller gets; with the flag, made from the given one. This host
// always makes it from the given path.
std::u16string UniqueFileName(std::u16string_view path, bool keepName);

} // namespace zebcore::utility::FileUtils
