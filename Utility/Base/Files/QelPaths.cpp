/*
 * SplitPath cuts a normalized path from the left into drive, folder, name and extension, and
 * MakePath puts such parts together again, supplying missing separators. The folder keeps its
 * trailing backslash and the extension its dot, which MakePath accepts with or without.
 * ResolvePath tries the path as given, then normalized, then as a home path, and only then sets it
 * against the base folder.
 */
#include "QelPaths.h"

#include "QelProcess.h"

namespace {

constexpr std::string_view kPathSeparators = "\\/";
constexpr std::string_view kServerPrefix = R"(\\)";
constexpr uint32_t kDriveLength = 2;

bool StartsWithSeparator(std::string_view text)
{
    return !text.empty() && QelCharacters::IsIn(text.front(), kPathSeparators);
}

void DropLeadingSeparator(CQelString& text)
{
    if (StartsWithSeparator(text)) text.DeleteLeft(1);
}

void AppendAsFolder(CQelString& path, const CQelString& folder)
{
    path += folder;
    if (!path.IsEmpty() && !QelCharacters::IsIn(path.View().back(), kPathSeparators)) path += '\\';
}

CQelString TakeLeft(CQelString& text, uint32_t count)
{
    CQelString left = text.Mid(0, count);
    text.DeleteLeft(count);
    return left;
}

// The length up to and including the last backslash.
uint32_t LengthOfFolder(const CQelString& path)
{
    const uint32_t last = path.ReverseFind('\\');
    return last == CQelString::kNotFound ? 0 : last + 1;
}

// The drive, or the server of a network path.
CQelString RootOf(const CQelString& folder)
{
    if (!folder.StartsWith(kServerPrefix)) return folder.Mid(0, kDriveLength);
    const uint32_t end = folder.Find('\\', kServerPrefix.size());
    return end == CQelString::kNotFound ? CQelString() : folder.Mid(0, end);
}

CQelString Normalized(CQelString path)
{
    path.NormalizePath();
    return path;
}

} // namespace

QelPathParts SplitPath(CQelString path)
{
    path.NormalizePath();
    // Quotes must go before the drive is looked for, since with one in front path[1] would be the
    // drive letter.
    path.Trim("\"");
    QelPathParts parts;
    if (path.GetLength() >= kDriveLength && path[1] == ':') parts.drive = TakeLeft(path, kDriveLength);
    parts.folder = TakeLeft(path, LengthOfFolder(path));
    // The folder is gone by now, so its dots don't count: "C:\a.b\c.tar.gz" gives the name "c.tar"
    // and the extension ".gz". Without a dot, everything left is the name.
    parts.name = TakeLeft(path, std::min(path.ReverseFind('.'), path.GetLength()));
    parts.extension = std::move(path);
    return parts;
}

CQelString MakePath(const CQelString& drive, CQelString folder, CQelString name, CQelString extension)
{
    CQelString path;
    AppendAsFolder(path, drive);
    // The drive "C:" has become "C:\" by now, so the folder "\a" must lose its own separator.
    // Without a drive it keeps it and stays rooted.
    if (!path.IsEmpty()) DropLeadingSeparator(folder);
    AppendAsFolder(path, folder);

    if (!name.StripPrefix("./")) name.StripPrefix(".\\");
    DropLeadingSeparator(name);
    path += name;

    if (!extension.IsEmpty()) {
        extension.StripPrefix(".");
        path += "." + extension;
    }
    return Normalized(path);
}

CQelString JoinPath(const CQelString& folder, const CQelString& name)
{
    return MakePath("", folder, name, "");
}

CQelString GetFolderOfPath(const CQelString& path)
{
    const QelPathParts parts = SplitPath(path);
    return MakePath(parts.drive, parts.folder, "", "");
}

CQelString GetFileNameOfPath(const CQelString& path)
{
    const QelPathParts parts = SplitPath(path);
    return MakePath("", "", parts.name, parts.extension);
}

CQelString GetExtensionOfPath(const CQelString& path)
{
    return SplitPath(path).extension;
}

CQelString GetParentFolder(CQelString path)
{
    // The trailing backslash goes first, or "C:\a\b\" would be its own parent; this way it gives
    // "C:\a\". The root of a drive gives an empty path.
    path = WithoutTrailingBackslash(Normalized(path));
    return path.Mid(0, LengthOfFolder(path));
}

CQelString GetLastFolderName(const CQelString& folder)
{
    return GetFileNameOfPath(WithoutTrailingBackslash(folder));
}

CQelString WithTrailingBackslash(CQelString folder)
{
    if (!folder.EndsWith("\\")) folder += '\\';
    return folder;
}

CQelString WithoutTrailingBackslash(CQelString folder)
{
    if (folder.EndsWith("\\")) folder.DeleteRight(1);
    return folder;
}

bool IsAbsolutePath(const CQelString& path)
{
    // A path with such steps isn't taken as it stands, so ResolvePath goes on to its normalized
    // form.
    if (path.Find("..") != CQelString::kNotFound || path.Find(R"(\.\)") != CQelString::kNotFound)
        return false;
    return path.StartsWith("/") || path.StartsWith(kServerPrefix) ||
           (QelCharacters::IsLetter(path[0]) && path.View().substr(1).starts_with(":\\"));
}

CQelString ResolvePath(const CQelString& path, const CQelString& baseFolder)
{
    if (IsAbsolutePath(path)) return path;
    if (CQelString normalized = Normalized(path); IsAbsolutePath(normalized)) return normalized;

    if (PathBeginsWith(path, "~")) {
        const CQelString documents = GetShellFolder(Windows::ShellFolder::Documents);
        return path == "~" ? documents : JoinPath(documents, path.Mid(1));
    }
    // With the base "D:\work", "data" becomes "D:\work\data", while "\data" keeps only the drive
    // and becomes "D:\data".
    return Normalized((StartsWithSeparator(path) ? RootOf(baseFolder) : WithTrailingBackslash(baseFolder)) +
                      path);
}

bool PathBeginsWith(const CQelString& path, const CQelString& head)
{
    if (!path.StartsWith(head, QelCase::Ignore)) return false;
    const std::string_view rest = path.View().substr(head.GetLength());
    // The head must end where a name ends: "C:\work" begins "c:\WORK\a" but not "C:\workshop".
    return rest.empty() || StartsWithSeparator(rest);
}

void StripTripleBackslashPrefix(CQelString& path)
{
    // Everything up to the first colon goes as well, so "\\\x:\a" becomes "\a".
    const uint32_t colon = path.Find(':');
    if (path.StartsWith(R"(\\\)") && colon != CQelString::kNotFound) path.DeleteLeft(colon + 1);
}
