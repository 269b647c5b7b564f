/*
 * Each conversion goes through ReplaceHead, which puts a folder's label in place of its path or
 * the path in place of the label, and leaves other paths alone. Labels and folders are looked up
 * on each call.
 */
#include "QelDisplayPaths.h"

#include "CQelDictionary.h"
#include "CQelGlobalSettings.h"
#include "QelPaths.h"
#include "QelProcess.h"

namespace {

struct DisplayedFolder {
    Windows::ShellFolder folder;
    const char* labelKey;

    // PathBeginsWith wants a separator or nothing after the head, so the head must not end in one.
    CQelString GetPath() const { return WithoutTrailingBackslash(GetShellFolder(folder)); }
    CQelString GetLabel() const { return QelLocalize(labelKey); }
};

constexpr DisplayedFolder kDesktop{Windows::ShellFolder::Desktop,
                                   "$$$/Desktop/TreeControl/Entries/Desktop=Desktop"};
constexpr DisplayedFolder kHome{Windows::ShellFolder::Documents, "$$$/Desktop/TreeControl/Entries/Home=Home"};

bool ReplaceHead(CQelString& path, const CQelString& head, const CQelString& replacement)
{
    // An empty head would match "\data" and put the replacement in front of it.
    if (head.IsEmpty() || !PathBeginsWith(path, head)) return false;
    path = replacement + path.Mid(head.GetLength());
    return true;
}

} // namespace

void DisplayPathToDesktop(CQelString& path)
{
    ReplaceHead(path, kDesktop.GetLabel(), kDesktop.GetPath());
}

void DisplayPathToHome(CQelString& path)
{
    if (!ReplaceHead(path, kHome.GetLabel(), kHome.GetPath())) ReplaceHead(path, "~", kHome.GetPath());
}

void DesktopToDisplayPath(CQelString& path)
{
    ReplaceHead(path, kDesktop.GetPath(), kDesktop.GetLabel());
}

void HomeToDisplayPath(CQelString& path)
{
    if (!ReplaceHead(path, kHome.GetPath(), kHome.GetLabel())) ReplaceHead(path, "~", kHome.GetLabel());
}

void SplitDesktopRelativePath(const CQelString& path, CQelString& folder, CQelString& name)
{
    const QelPathParts parts = SplitPath(path);
    name = parts.name + parts.extension;
    folder = parts.drive + parts.folder;

    const CQelString root =
        WithoutTrailingBackslash(Tessel::CQelGlobalSettings::GetInstance().GetProjectPath());
    // With the root "C:\Work", the folder "C:\Work\sub\" becomes ".\sub\" and "C:\Work\" itself
    // becomes "."; a folder elsewhere keeps its full path.
    if (!folder.StartsWithFolder(root)) return;
    folder.DeleteLeft(root.GetLength());
    folder = folder == "\\" ? "." : "." + folder;
}
