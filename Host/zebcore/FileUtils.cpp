/*
 * Answers questions about files through POSIX calls, for which ToPosixPath converts the path
 * first, and derives new names purely as text. Failures show in the results and throw nothing of
 * their own.
 */
#include "PosixPath.h"

#include <zebcore/FileUtils.h>
#include <zebcore/Guid.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <bit>
#include <sys/stat.h>
#include <unistd.h>

namespace zebcore::utility::FileUtils {

namespace {

std::optional<struct stat> StatusOf(std::u16string_view path)
{
    struct stat status{};
    // stat follows symbolic links, so a link whose target is gone counts as missing. RemoveFile,
    // in contrast, removes the link itself.
    if (stat(Host::ToPosixPath(path).c_str(), &status) != 0) return std::nullopt;
    return status;
}

} // namespace

bool FileOrDirExists(std::u16string_view path)
{
    return StatusOf(path).has_value();
}

std::optional<uint64_t> GetFileSize(std::u16string_view path)
{
    const auto status = StatusOf(path);
    // Folders and devices have no size here, which keeps them apart from an empty file's 0.
    if (!status || !S_ISREG(status->st_mode)) return std::nullopt;
    return status->st_size;
}

bool RemoveFile(std::u16string_view path)
{
    return unlink(Host::ToPosixPath(path).c_str()) == 0;
}

uint32_t GetEfficientDiskBufferSizeFromPath(std::string_view path)
{
    // Network file systems name blocks of megabytes, to which no small read should be widened.
    constexpr blksize_t kSector = 512;
    constexpr blksize_t kPage = 4096;
    const auto status = StatusOf(string::UTF8to16(path));
    // The result is a power of two from 512 to 4096: a block size of 3000 gives 2048, one of
    // 1048576 gives 4096, and so does a path without a status.
    return std::bit_floor(
        static_cast<uint32_t>(status ? std::clamp(status->st_blksize, kSector, kPage) : kPage));
}

std::u16string AddTrailingSlash(std::u16string_view folder)
{
    return std::u16string(folder) + (folder.ends_with(u'/') ? u"" : u"/");
}

std::u16string UniqueFileName(std::u16string_view path, bool /*keepName*/)
{
    // Only makes up a name and creates nothing: "a.txt" becomes "a.txt." and 36 more characters.
    return std::u16string(path) + u"." + Guid::CreateUnique().AsString();
}

} // namespace zebcore::utility::FileUtils
