/*
 * Serves ranges of a file's bytes, from disk or through the application's callbacks, out of one
 * buffer that is refilled from the offset asked for. Ranges are checked against the size taken at
 * construction, and the file is opened at the first read that needs it, also after Release.
 */
#include "MediaFile.h"

#include "OpenReadOnly.h"

#include <zebcore/FileUtils.h>

#include <algorithm>
#include <utility>

namespace CodecSDK {

void MediaFile::Release()
{
    Close();
    // Assigning a new vector gives the memory back, which clear() would not.
    mBuffer = std::vector<uint8_t>();
    mBufferedBytes = 0;
}

bool MediaFile::IsBuffered(uint64_t offset, size_t size) const
{
    // The size is compared first so that the subtraction can't wrap. With bytes 100 to 199
    // buffered, 50 bytes at 150 fit and 51 don't.
    return offset >= mBufferOffset && size <= mBufferedBytes &&
           offset - mBufferOffset <= mBufferedBytes - size;
}

std::span<const uint8_t> MediaFile::Read(uint64_t offset, size_t size, size_t bufferSize)
{
    if (offset > mSize || size > mSize - offset) return {};
    if (!IsBuffered(offset, size)) {
        const size_t length = std::min<uint64_t>(std::max(size, bufferSize), mSize - offset);
        if (mBuffer.size() < length) mBuffer.resize(length);
        mBufferOffset = offset;
        // Forgets the old contents first, so that a failed open leaves nothing that IsBuffered
        // would accept.
        mBufferedBytes = 0;
        if (Open()) mBufferedBytes = ReadAt(offset, {mBuffer.data(), length});
        // A read that falls short of the whole buffer still serves if it covers what was asked
        // for.
        if (mBufferedBytes < size) return {};
    }
    return {mBuffer.data() + (offset - mBufferOffset), size};
}

bool MediaFile::ReadInto(uint64_t offset, std::span<uint8_t> destination)
{
    if (offset > mSize || destination.size() > mSize - offset) return false;
    return destination.empty() || (Open() && ReadAt(offset, destination) == destination.size());
}

DiskFile::DiskFile(std::u16string_view path)
    : MediaFile(zebcore::utility::FileUtils::GetFileSize(path).value_or(0)), mPath(path)
{}

bool DiskFile::Open()
{
    return mFile.IsOpen() || Quorn::OpenReadOnly(mFile, mPath) == Status::Ok;
}

size_t DiskFile::ReadAt(uint64_t offset, std::span<uint8_t> destination)
{
    if (mFile.SetFilePointer(offset) != Status::Ok) return 0;
    const Quorn::Transfer transfer = mFile.Read(destination);
    return transfer.status == Status::Ok ? transfer.byteCount : 0;
}

void DiskFile::Close()
{
    mFile.Close();
}

bool ExternalFile::Open()
{
    if (mHandle > 0) return true;
    // The second entry wakes a file that was open before; one that never opened is still opened anew.
    OpenFunction* open = mWasOpened ? mAccess.reopen : mAccess.open;
    if (open && mAccess.seek && mAccess.read) mHandle = open(mAccess.context);
    mWasOpened = mWasOpened || mHandle > 0;
    return mHandle > 0;
}

size_t ExternalFile::ReadAt(uint64_t offset, std::span<uint8_t> destination)
{
    // The callback takes its size as a signed 32-bit number.
    if (!std::in_range<int32_t>(destination.size())) return 0;
    if (mAccess.seek(mAccess.context, mHandle, offset) != 0) return 0;
    const auto size = static_cast<int32_t>(destination.size());
    // A negative answer counts as no bytes read.
    return std::clamp(mAccess.read(mAccess.context, mHandle, destination.data(), size), 0, size);
}

void ExternalFile::Close()
{
    // Clearing the handle makes a second Close do nothing.
    const int32_t handle = std::exchange(mHandle, 0);
    if (handle > 0 && mAccess.close) mAccess.close(mAccess.context, handle);
}

} // namespace CodecSDK
