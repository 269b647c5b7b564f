/*
 * Reads and writes go to the system with an explicit position, mPosition, so the handle can be
 * swapped for one in the other buffering mode without losing the place. mOptions keeps what Open
 * settled on, while mHandleIsUnbuffered tells what the present handle is. Read picks the mode by
 * alignment, and ReadDirect reopens the file when the handle doesn't match. Size and sector size
 * are measured when first needed and forgotten by Close.
 */
#include "CQelFile.h"

#include "QelPaths.h"
#include "QelRounding.h"

#include <Quorn/PathUtils.h>
#include <Windows/FileSystem.h>
#include <Windows/Threading.h>

#include <vector>

namespace {

constexpr uint64_t kLargestUnbufferedRead = 16 * 1024 * 1024;
constexpr uint32_t kSmallestPaddingUnit = 8192;
constexpr int kLockRetries = 5;

} // namespace

CQelFile::CQelFile(uint32_t lockRetryPauseMs) : mLockRetryPauseMs(lockRetryPauseMs)
{
    AddClassId<CQelFile>();
}

bool CQelFile::Open(const CQelString& path, Access access, Disposition disposition, bool allowUnbuffered)
{
    Close();
    // The path must be in place before the options, because GetSectorSize takes the drive from it.
    mPath = path;
    const bool writes = access == Access::ReadWrite;
    const bool creates = disposition == Disposition::Create;
    mOptions = {.access = writes ? Windows::FileAccess::ReadWrite : Windows::FileAccess::Read,
                .disposition =
                    creates ? Windows::FileDisposition::CreateAlways : Windows::FileDisposition::OpenExisting,
                .writeThrough = allowUnbuffered && writes};

    // Without a known sector size, or when the unbuffered handle is refused, the file falls back
    // to ordinary reading.
    mOptions.unbuffered = allowUnbuffered && !writes && GetSectorSize() != 0 && OpenHandle(true);
    if (!mOptions.unbuffered && !OpenHandle(false)) return false;

    // Opening it again in the other buffering mode must not empty it.
    mOptions.disposition = Windows::FileDisposition::OpenExisting;
    if (writes && !creates) Seek(0, QelSeekOrigin::End);
    return true;
}

bool CQelFile::OpenHandle(bool unbuffered)
{
    Windows::OpenOptions options = mOptions;
    options.unbuffered = mHandleIsUnbuffered = unbuffered;
    const auto systemPath = mPath.ToExactUTF16();
    // A failed reopening leaves the file closed, so later reads answer 0.
    mHandle = systemPath ? Windows::File::Open(Quorn::PathUtils::ToNormalizedPath(*systemPath), options)
                         : Windows::File();
    return IsOpen();
}

bool CQelFile::Close()
{
    mPosition = 0;
    mSize.reset();
    mSectorSize.reset();
    return mHandle.Close();
}

uint64_t CQelFile::Read(void* buffer, uint64_t count)
{
    if (count == 0) return 0;
    // On a buffered file these tests all pass, since RoundUpToSector changes nothing there. With
    // 512-byte sectors, an unbuffered file reads 1024 bytes at position 100 the buffered way.
    const bool aligned = IsWholeSectors(reinterpret_cast<uintptr_t>(buffer)) && IsWholeSectors(count) &&
                         IsWholeSectors(mPosition);
    return ReadDirect(buffer, count, !aligned);
}

uint64_t CQelFile::ReadDirect(void* buffer, uint64_t count, bool buffered)
{
    const bool unbuffered = IsUnbuffered() && !buffered;
    if (!IsOpen() || (unbuffered != mHandleIsUnbuffered && !OpenHandle(unbuffered))) return 0;

    uint64_t total = 0;
    while (total < count) {
        // Unbuffered, 40 MiB are read as 16, 16 and 8; buffered, the rest is asked for at once.
        const uint64_t wanted = std::min(count - total, unbuffered ? kLargestUnbufferedRead : count);
        const uint64_t read =
            mHandle.ReadAt(mPosition + total, static_cast<uint8_t*>(buffer) + total, wanted);
        total += read;
        if (read < wanted) break;
    }
    mPosition += total;
    return total;
}

bool CQelFile::ReadLine(CQelString& line, bool dropLineBreak)
{
    line.Clear();
    const uint64_t start = mPosition;
    for (char c = 0; c != '\n' && Read(&c, 1) == 1;)
        if (c != '\r' && (c != '\n' || !dropLineBreak)) line += c;
    // Judged by the position, so an empty line still counts as read.
    return mPosition != start;
}

uint64_t CQelFile::Write(const void* data, uint64_t count)
{
    uint64_t total = 0;
    for (int retries = 0;; ++retries) {
        const auto [written, lockedOut] =
            mHandle.WriteAt(mPosition, static_cast<const uint8_t*>(data) + total, count - total);
        mPosition += written;
        total += written;
        // The first try and five more make six, so with the usual pause a lasting lock holds the
        // caller for 25 seconds.
        if (!lockedOut || retries == kLockRetries) return total;
        Windows::SleepFor(mLockRetryPauseMs);
    }
}

uint64_t CQelFile::Seek(uint64_t offset, QelSeekOrigin origin)
{
    if (IsWholeSectors(offset)) mPosition = GetSeekTarget(offset, origin);
    return mPosition;
}

uint64_t CQelFile::GetSize() const
{
    // A failed measurement answers 0 but isn't remembered, so the next call tries again.
    if (!mSize) mSize = mHandle.Size();
    return mSize.value_or(0);
}

uint32_t CQelFile::GetSectorSize() const
{
    if (!mSectorSize) {
        const auto root = (SplitPath(mPath).drive + "\\").ToExactUTF16();
        mSectorSize = root ? Windows::SectorSizeOf(*root) : 0;
    }
    return *mSectorSize;
}

uint64_t CQelFile::RoundUpToSector(uint64_t value) const
{
    return IsUnbuffered() ? QelRoundUp(value, GetSectorSize()) : value;
}

bool CQelFile::PadToSector()
{
    // Not GetSize: padding from the end that it remembers would overwrite what was written since.
    const std::optional<uint64_t> end = mHandle.Size();
    if (!end) return false;
    mPosition = *end;
    // With 512-byte sectors, an end at 10000 is padded to 16384 by 6384 zeros.
    const std::vector<uint8_t> zeros(QelPaddingTo(*end, std::max(GetSectorSize(), kSmallestPaddingUnit)));
    return Write(zeros.data(), zeros.size()) == zeros.size();
}

bool CQelFile::GetTimes()
{
    // Asked by path rather than by handle, so the file need not be open any more.
    const auto systemPath = mPath.ToExactUTF16();
    const auto status = systemPath ? Windows::StatusOf(*systemPath) : std::nullopt;
    mCreationTime = status ? CQelTime(status->creationTime) : InvalidTime;
    mModificationTime = status ? CQelTime(status->modificationTime) : InvalidTime;
    return mCreationTime.IsValid() && mModificationTime.IsValid();
}
