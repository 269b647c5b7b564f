// CQelString: the operations that build on the path functions, the environment and the file system.
#include "CQelString.h"
#include "QelPaths.h"
#include "QelProcess.h"
#include "QelTextFile.h"

namespace {

// Takes the path's first component off when it is the given one.
bool StripComponent(CQelString& path, const CQelString& component)
{
    if (!path.StartsWithFolder(component)) return false;
    path.DeleteLeft(component.GetLength() + 1);
    return true;
}

} // namespace

void CQelString::ExpandEnvironmentVariables()
{
    for (uint32_t opening = 0; (opening = Find('%', opening)) != kNotFound;) {
        const uint32_t closing = Find('%', opening + 1);
        if (closing == kNotFound || closing == opening + 1) {
            ++opening;
            continue;
        }
        const CQelString value = GetEnvironmentText(Mid(opening + 1, closing - opening - 1));
        ReplaceRange(opening, closing + 1 - opening, value);
        opening += value.mLength;
    }
}

bool CQelString::MakeRelative(const CQelString& base)
{
    if (!IsAbsolutePath(*this) || !IsAbsolutePath(base)) return false;
    CQelString path = WithoutTrailingBackslash(*this);
    const bool isOnServer = path.StripPrefix("\\\\");
    if (isOnServer != base.StartsWith("\\\\")) return false;

    // No relative path leads off a drive, or off a server's share.
    CQelString folders = base;
    CQelString folder;
    for (int roots = isOnServer ? 2 : 1; roots > 0; --roots)
        if (!folders.ExtractToken("\\", folder) || !StripComponent(path, folder)) return false;

    CQelString result;
    while (folders.ExtractToken("\\", folder))
        if (!result.IsEmpty() || !StripComponent(path, folder)) result += "..\\";
    result += path;
    result.StripPrefix("\\");
    *this = WithoutTrailingBackslash(result);
    return true;
}

bool CQelString::SetDefaultExtension(const CQelString& extension)
{
    if (!GetExtensionOfPath(*this).IsEmpty()) return false;
    // MakePath drops a name's leading separator, which here would turn an absolute path into a relative one.
    NormalizePath();
    const uint32_t nameStart = StartsWith("\\") ? ReverseFind('\\') + 1 : 0;
    *this = Mid(0, nameStart) + MakePath("", "", Mid(nameStart), extension);
    return true;
}

CQelString CQelString::GetExtension() const
{
    const QelPathParts parts = SplitPath(*this);
    int32_t number = 0;
    return parts.extension.Mid(1).ToInt(number) ? GetExtensionOfPath(parts.name) : parts.extension;
}

bool CQelString::LoadFromFile(CQelString path, bool keepLineBreaks)
{
    path.NormalizePath();
    auto text = QelReadTextFile(path);
    if (!text) return false;
    Swap(*text);
    if (!keepLineBreaks) NormalizeLineEndings(LineEndings::UndoubleCR);
    return true;
}

bool CQelString::SaveToFile(CQelString path, bool rawBytes) const
{
    path.NormalizePath();
    return QelWriteTextFile(path, *this, rawBytes);
}
