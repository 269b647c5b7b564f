#include "QelTextFile.h"

#include "CQelPosixFile.h"

#include <Windows/FileIO.h>
#include <Windows/FileSystem.h>

#include <random>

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
    CQelPosixFile file;
    return file.Open(path, rawBytes ? "wb" : "wt") && file.Write(text) && file.Close();
}

bool QelReplaceTextFile(const CQelString& path, const CQelString& text)
{
    const auto target = path.ToExactUTF16();
    if (path.IsEmpty() || !target) return false;
    // Another process may be saving the same file.
    const CQelString draft = path + CQelString::Formatted(".%08X.tmp", std::random_device()());
    const std::u16string draftPath = *draft.ToExactUTF16();
    if (QelWriteTextFile(draft, text) && Windows::MoveFileReplacing(draftPath, *target)) return true;
    Windows::RemoveFile(draftPath);
    return false;
}
