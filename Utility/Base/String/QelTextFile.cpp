#include "QelTextFile.h"

#include "CQelTime.h"

#include <Windows/FileIO.h>
#include <Windows/FileSystem.h>

#include <random>

namespace {

constexpr const char* kDraftSuffix = ".%08X.tmp";
constexpr size_t kDraftSuffixLength = 13;
constexpr size_t kDraftNumberDigits = 8;
// Far longer than any save takes, so that a draft this old was left by a save that never ended.
constexpr int64_t kAbandonedDraftSeconds = 10 * 60;

bool IsDraftOf(std::u16string_view name, std::u16string_view fileName)
{
    if (name.size() != fileName.size() + kDraftSuffixLength || !name.starts_with(fileName)) return false;
    const std::u16string_view suffix = name.substr(fileName.size());
    const auto isDigit = [](char16_t c) {
        return c < 0x80 && QelCharacters::IsIn(char(c), "0123456789ABCDEF");
    };
    return suffix.starts_with(u'.') && suffix.ends_with(u".tmp") &&
           std::ranges::all_of(suffix.substr(1, kDraftNumberDigits), isDigit);
}

// A save that was cut short, by a crash or a power cut, leaves its draft beside the file.
void RemoveAbandonedDrafts(const std::u16string& path)
{
    const size_t nameStart = path.find_last_of(u"\\/") + 1;
    const std::u16string folder = path.substr(0, nameStart);
    const auto entries = Windows::ListFolder(folder);
    const int64_t abandonedBefore = CQelTime::Now().GetValue() - kAbandonedDraftSeconds;
    for (const Windows::FolderEntry& entry : entries.value_or(std::vector<Windows::FolderEntry>())) {
        if (entry.isFolder || !IsDraftOf(entry.name, std::u16string_view(path).substr(nameStart))) continue;
        const auto status = Windows::StatusOf(folder + entry.name);
        if (status && status->modificationTime < abandonedBefore) Windows::RemoveFile(folder + entry.name);
    }
}

// With `isSynced`, the bytes are on the disk once it answers true.
bool WriteTextAt(std::u16string_view systemPath, const CQelString& text, bool rawBytes, bool isSynced)
{
    Windows::Stream file = Windows::Stream::Open(systemPath, rawBytes ? u"wb" : u"wt");
    const bool written = file.Write(text) && (!isSynced || file.Flush());
    return file.Close() && written;
}

} // namespace

std::optional<CQelString> QelReadTextFile(const CQelString& path)
{
    const auto systemPath = path.ToExactUTF16();
    if (!systemPath) return std::nullopt;
    auto file = Windows::File::Open(*systemPath, {.shareWriting = true});
    const auto size = file.Size();
    if (!size || *size >= CQelString::kAll) return std::nullopt;

    const auto length = static_cast<uint32_t>(*size);
    CQelString text(length);
    if (file.ReadAt(0, text.GetBuffer(length), length) != length || !file.Close()) return std::nullopt;
    text.UpdateLength();
    return text;
}

bool QelWriteTextFile(const CQelString& path, const CQelString& text, bool rawBytes)
{
    const auto systemPath = path.ToExactUTF16();
    return systemPath && WriteTextAt(*systemPath, text, rawBytes, false);
}

bool QelReplaceTextFile(const CQelString& path, const CQelString& text)
{
    const auto given = path.ToExactUTF16();
    if (path.IsEmpty() || !given) return false;
    // Through a link, the file that it leads to is replaced, and the link stays as it is.
    const auto target = Windows::FinalPath(*given);
    if (!target) return false;

    // Another process may be saving the same file.
    const std::u16string draft =
        *target + CQelString::Formatted(kDraftSuffix, std::random_device()()).ToUTF16();
    // Synced before it takes the file's place: otherwise a power cut could leave the name with no content.
    if (WriteTextAt(draft, text, false, true) && Windows::MoveFileReplacing(draft, *target)) {
        RemoveAbandonedDrafts(*target);
        return true;
    }
    Windows::RemoveFile(draft);
    return false;
}
