#include <Quorn/PathUtils.h>

#include "PosixPath.h"

#include <zebcore/Strings.h>

#include <filesystem>

namespace Quorn::PathUtils {
namespace {

constexpr std::u16string_view kLongPathPrefix = uR"(\\?\)";
constexpr std::u16string_view kLongSharePrefix = uR"(\\?\UNC\)";

} // namespace

std::u16string ToNormalizedPath(std::u16string_view path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Host::ToPosixPath(path), error);
    if (error) return {};
    // Only the file system knows where ".." leads from a linked folder.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return zebcore::string::UTF8to16((error ? absolute : resolved).native());
}

bool IsNormalizedPath(std::u16string_view path)
{
    return path.starts_with(u'/') || path.starts_with(kLongPathPrefix);
}

std::u16string Win::StripUNC(std::u16string_view path)
{
    if (path.starts_with(kLongSharePrefix))
        return std::u16string(uR"(\\)").append(path.substr(kLongSharePrefix.size()));
    if (path.starts_with(kLongPathPrefix)) path.remove_prefix(kLongPathPrefix.size());
    return std::u16string(path);
}

} // namespace Quorn::PathUtils
