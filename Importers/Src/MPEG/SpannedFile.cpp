#include "SpannedFile.h"

#include "RecursiveLock.h"

#include <zebcore/FileUtils.h>

#include <algorithm>

namespace Importer {

SpannedFile::SpannedFile(std::span<const std::u16string> paths)
{
    for (const std::u16string& path : paths) {
        FileState& segment = mSegments[mTotalSize];
        segment.path = path;
        segment.size = zebcore::utility::FileUtils::GetFileSize(path).value_or(0);
        mTotalSize += segment.size;
    }
}

int32_t SpannedFile::Open()
{
    const Importer::RecursiveLock lock(mMutex);
    if (mPositions.empty() && !OpenSegments()) {
        CloseSegments();
        return kNoHandle;
    }
    mPositions[mNextHandle] = 0;
    return mNextHandle++;
}

bool SpannedFile::OpenSegments()
{
    const auto open = [](auto& entry) {
        return entry.second.file.Create(entry.second.path, Quorn::Access::Read, Quorn::Sharing::Read,
                                        Quorn::Disposition::OpenExisting, Quorn::Buffering::Buffered,
                                        false) == Status::Ok;
    };
    return std::ranges::all_of(mSegments, open);
}

void SpannedFile::CloseSegments()
{
    for (auto& [start, segment] : mSegments)
        segment.file.Close();
}

void SpannedFile::Close(int32_t handle)
{
    const Importer::RecursiveLock lock(mMutex);
    mPositions.erase(handle);
    if (mPositions.empty()) CloseSegments();
}

void SpannedFile::Seek(int32_t handle, uint64_t position)
{
    const Importer::RecursiveLock lock(mMutex);
    if (const auto found = mPositions.find(handle); found != mPositions.end()) found->second = position;
}

int32_t SpannedFile::Read(int32_t handle, std::span<uint8_t> buffer)
{
    const Importer::RecursiveLock lock(mMutex);
    const auto found = mPositions.find(handle);
    if (found == mPositions.end()) return 0;
    size_t total = 0;
    while (total < buffer.size()) {
        const size_t piece = ReadPiece(found->second, buffer.subspan(total));
        if (piece == 0) break;
        found->second += piece;
        total += piece;
    }
    return static_cast<int32_t>(total);
}

size_t SpannedFile::ReadPiece(uint64_t position, std::span<uint8_t> buffer)
{
    if (position >= mTotalSize) return 0;
    auto& [start, segment] = *std::prev(mSegments.upper_bound(position));
    // A segment that has grown since it was measured must not lend its bytes to the next one's range.
    const size_t size = std::min<uint64_t>(buffer.size(), start + segment.size - position);
    if (segment.file.SetFilePointer(position - start) != Status::Ok) return 0;
    const Quorn::Transfer transfer = segment.file.Read(buffer.first(size));
    return transfer.status == Status::Ok ? transfer.byteCount : 0;
}

} // namespace Importer
