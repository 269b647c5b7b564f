#include "QelTextFile.h"

#include "CQelPosixFile.h"

#include <Windows/FileIO.h>
#include <Windows/FileSystem.h>

#include <random>

std::optional<CQelString> QelReadTextFile(const CQelString& path)
{
    auto file = Windows::File::Open(path.ToUTF16(), {.shareWriting = true});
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
    if (path.IsEmpty()) return false;
    // Another process may be saving the same file.
    const CQelString draft = path + CQelString::Formatted(".%08X.tmp", std::random_device()());
    if (QelWriteTextFile(draft, text) && Windows::MoveFileReplacing(draft.ToUTF16(), path.ToUTF16()))
        return true;
    Windows::RemoveFile(draft.ToUTF16());
    return false;
}
