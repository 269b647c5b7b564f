#include "PosixPath.h"

#include <Quorn/PathUtils.h>
#include <zebcore/Strings.h>

#include <algorithm>

namespace Host {
namespace {

constexpr std::string_view kRootDrive = "C:";

bool StartsWithDrive(std::string_view path)
{
    return path.size() >= kRootDrive.size() && path[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

std::string FromWindowsPath(std::string path)
{
    std::ranges::replace(path, '\\', '/');
    if (path.starts_with("//")) return {};
    if (!StartsWithDrive(path)) return path;
    if (std::toupper(path[0]) != kRootDrive[0]) return {};
    return path.size() == kRootDrive.size() ? "." : path.substr(kRootDrive.size());
}

} // namespace

std::string ToPosixPath(std::u16string_view path)
{
    if (path.find(u'\0') != std::u16string_view::npos) return {};
    if (path.starts_with(u'/')) return zebcore::string::UTF16to8(path);
    return FromWindowsPath(zebcore::string::UTF16to8(Quorn::PathUtils::Win::StripUNC(path)));
}

std::u16string ToWindowsPath(std::string_view absolutePath)
{
    std::string path = std::string(kRootDrive).append(absolutePath);
    std::ranges::replace(path, '/', '\\');
    return zebcore::string::UTF8to16(path);
}

} // namespace Host
