#include "QelFileSystem.h"

#include "CQelCRC32CheckSum.h"
#include "CQelFile.h"
#include "CQelFileFind.h"
#include "CQelHeapBuffer.h"
#include "CQelPosixFile.h"
#include "QelPaths.h"

#include <Windows/FileSystem.h>
#include <Windows/Threading.h>

namespace {

constexpr int kDeleteAttempts = 10;
constexpr uint32_t kDeleteRetryPauseMs = 100;
constexpr uint64_t kLargestCopyChunk = 1024 * 1024 * 1024;
constexpr const char* kWriteProbeName = ".qelmar.test";

// As DeleteFileRetrying, for a path that has been converted already.
bool DeleteRetrying(const CQelString& path, const std::u16string& systemPath)
{
    for (int attempt = 1; !Windows::RemoveFile(systemPath); ++attempt) {
        if (attempt == kDeleteAttempts || !FileExists(path, true)) return false;
        Windows::SleepFor(kDeleteRetryPauseMs);
    }
    return true;
}

// The folder's path is carried in both forms, so that only the names are converted. Paths are joined as they
// are: normalising "a\..\*" would turn it into a search of the root. A name that doesn't come back from the
// library's text exactly as listed would lead to some other file, so it stops the removal.
bool RemoveTreeAt(const CQelString& folder, const std::u16string& path)
{
    if (Windows::IsLink(path)) return DeleteRetrying(folder, path);

    const auto entries = Windows::ListFolder(path);
    const auto remove = [&](const Windows::FolderEntry& entry) {
        if (entry.name == u"." || entry.name == u"..") return true;
        const CQelString name = CQelString::FromUTF16(entry.name);
        if (name.ToUTF16() != entry.name) return false;
        const CQelString child = folder + "\\" + name;
        const std::u16string childPath = path + u'\\' + entry.name;
        return entry.isFolder ? RemoveTreeAt(child, childPath) : DeleteRetrying(child, childPath);
    };
    return entries && std::ranges::all_of(*entries, remove) && Windows::RemoveEmptyFolder(path);
}

bool OpenForCopying(CQelFile& file, const CQelString& path)
{
    return file.Open(path, CQelFile::Access::Read, CQelFile::Disposition::OpenExisting, true);
}

uint32_t CRCOfChunk(const uint8_t* chunk, uint64_t count)
{
    CQelCRC32CheckSum checksum;
    checksum.Update(chunk, static_cast<uint32_t>(count));
    return checksum.GetRegister();
}

// Reads over the chunk, which has been written out by now.
bool ReadsTheSameAgain(CQelFile& witness, uint8_t* chunk, uint64_t count)
{
    const uint32_t firstReading = CRCOfChunk(chunk, count);
    return witness.Read(chunk, count) == count && CRCOfChunk(chunk, count) == firstReading;
}

bool CopyInChunks(CQelFile& source, CQelFile& destination, uint64_t chunkSize, bool verify)
{
    CQelFile witness;
    if (verify && !OpenForCopying(witness, source.GetName())) return false;

    const uint64_t size = source.GetSize();
    chunkSize = source.RoundUpToSector(std::min({chunkSize, size, kLargestCopyChunk}));
    Tessel::CQelHeapBuffer buffer;
    if (!buffer.Reserve(chunkSize + source.GetSectorSize(), false)) return false;
    buffer.AlignDataToSector(source);

    for (uint8_t* const chunk = buffer.GetData(); source.Tell() < size;) {
        const uint64_t count =
            source.Read(chunk, source.RoundUpToSector(std::min(chunkSize, size - source.Tell())));
        if (count == 0 || destination.Write(chunk, count) != count) return false;
        if (verify && !ReadsTheSameAgain(witness, chunk, count)) return false;
    }
    return true;
}

} // namespace

bool FileExists(const CQelString& path, bool searchToo)
{
    if (path.IsEmpty()) return false;
    if (CQelFile().Open(path)) return true;
    if (!searchToo) return false;
    for (CQelFileFind search(path, true); search.FindNext();)
        if (!search.IsFolder()) return true;
    return false;
}

bool FolderExists(const CQelString& folder)
{
    return !folder.IsEmpty() && CQelFileFind(JoinPath(folder, "*"), true).FindNext();
}

bool CreateFolderTree(CQelString folder)
{
    folder.NormalizePath();
    if (FolderExists(folder)) return true;

    CQelString made;
    CQelString name;
    if (folder.StartsWith(R"(\\)")) {
        if (!folder.ExtractToken("\\", name) || name.Trimmed().IsEmpty()) return false;
        made = R"(\\)" + name.Trimmed() + "\\";
    } else if (folder.StartsWith("\\")) {
        made = "\\";
    }
    while (folder.ExtractToken("\\", name)) {
        made += name + "\\";
        const auto level = made.ToExactUTF16();
        if (!level) return false;
        Windows::MakeFolder(*level); // fails for the levels that exist
    }
    return FolderExists(made);
}

bool RemoveFolderTree(CQelString folder, bool recursive)
{
    // With a separator at its end, the path of a link would name the folder that it leads to.
    folder.ReplaceChar('/', '\\');
    while (folder.EndsWith("\\"))
        folder.DeleteRight(1);

    // Such a folder could be emptied, but never removed.
    const CQelString name = folder.Mid(folder.ReverseFind('\\') + 1);
    const auto path = folder.ToExactUTF16();
    if (!path || name.IsEmpty() || name == "." || name == ".." || name.EndsWith(":")) return false;
    return recursive ? RemoveTreeAt(folder, *path) : Windows::RemoveEmptyFolder(*path);
}

bool DeleteFileRetrying(const CQelString& path)
{
    const auto systemPath = path.ToExactUTF16();
    return systemPath && DeleteRetrying(path, *systemPath);
}

bool CopyFilePlain(const CQelString& source, const CQelString& destination, bool failIfExists)
{
    const auto from = source.ToExactUTF16();
    const auto to = destination.ToExactUTF16();
    return from && to && Windows::CopyWholeFile(*from, *to, failIfExists);
}

bool CopyFileVerified(const CQelString& source, const CQelString& destination, bool failIfExists,
                      uint64_t chunkSize, bool verify)
{
    if (chunkSize == 0 || (failIfExists && FileExists(destination, true))) return false;

    // The open source can't be opened for writing, which is what keeps a file from being copied onto itself.
    CQelFile from;
    CQelFile to;
    return OpenForCopying(from, source) &&
           to.Open(destination, CQelFile::Access::ReadWrite, CQelFile::Disposition::Create, true) &&
           CopyInChunks(from, to, chunkSize, verify) && to.Close();
}

bool IsFileAppendable(const CQelString& path)
{
    return CQelPosixFile().Open(path, "ab");
}

bool IsFolderWritable(const CQelString& folder)
{
    const CQelString probe = JoinPath(folder, kWriteProbeName);
    if (FileExists(probe, true) && !DeleteFileRetrying(probe)) return false;
    if (!CQelPosixFile().Open(probe, "w")) return false;
    DeleteFileRetrying(probe);
    return true;
}
