#include "FileDescriptor.h"
#include "HostConfiguration.h"
#include "OpenReadOnly.h"
#include "PosixPath.h"
#include "ReadHooks.h"

#include <Quorn/File.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Host::Broadcast<Host::FileRead>& Host::FileReads()
{
    static auto& reads = *new Broadcast<FileRead>;
    return reads;
}

Host::FaultCountdown& Host::ReadFault()
{
    static FaultCountdown fault;
    return fault;
}

namespace Quorn {

namespace {

using Host::FileDescriptor;
using Host::ToPosixPath;

Status StatusOf(bool succeeded)
{
    return succeeded ? Status::Ok : Status::Failed;
}

Transfer TransferOf(std::optional<size_t> byteCount)
{
    return {StatusOf(byteCount.has_value()), byteCount.value_or(0)};
}

// Sharing is left to the system, and every read is buffered: the page cache is the fastest source there is.
FileDescriptor OpenRegularFile(std::u16string_view path, Access access = Access::Read,
                               Disposition disposition = Disposition::OpenExisting)
{
    const int accessFlags = access == Access::Write ? O_WRONLY : O_RDONLY;
    const int creation = disposition == Disposition::CreateNew ? O_CREAT | O_EXCL : 0;
    FileDescriptor file = FileDescriptor::Open(path, accessFlags | creation);
    struct stat status{};
    if (!file || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return file;
}

bool CopyContents(const FileDescriptor& source, const FileDescriptor& destination, uint64_t size)
{
    constexpr size_t kStep = 1 << 20;
    std::vector<uint8_t> buffer(kStep);
    for (uint64_t offset = 0; offset < size; offset += kStep) {
        const size_t count = std::min<uint64_t>(kStep, size - offset);
        if (Host::ReadFault().Strikes() || source.ReadAt(offset, buffer.data(), count) != count) return false;
        if (destination.WriteAt(offset, buffer.data(), count) != count) return false;
    }
    return true;
}

// The bytes are on the disk when this succeeds, for a move is about to remove the only other copy.
bool CopyOpenFile(const FileDescriptor& source, FileDescriptor& destination)
{
    struct stat status{};
    if (fstat(source.Get(), &status) != 0) return false;

    // Not every file system keeps permissions and times, and the copy is good without them.
    fchmod(destination.Get(), status.st_mode & ACCESSPERMS);
    if (!CopyContents(source, destination, status.st_size)) return false;
    const timespec times[] = {status.st_atim, status.st_mtim};
    futimens(destination.Get(), times);
    return fsync(destination.Get()) == 0 && destination.Close();
}

bool Remove(std::u16string_view path)
{
    return unlink(ToPosixPath(path).c_str()) == 0;
}

} // namespace

struct File::State {
    FileDescriptor descriptor;
    std::u16string path;
    // A shared file's positioned reads may move it while they run side by side.
    std::atomic<uint64_t> position = 0;

    Transfer ReadAt(uint64_t offset, std::span<uint8_t> destination) const
    {
        if (!descriptor) return {Status::Failed};
        Host::FileReads().Send({path, offset, destination.size()});
        if (Host::ReadFault().Strikes()) return {Status::Failed};
        return TransferOf(descriptor.ReadAt(offset, destination.data(), destination.size()));
    }
};

File::File() : mState(std::make_unique<State>()) {}

File::~File() = default;

// The system's own read-ahead is this file's buffer, and it sizes itself.
void File::SetBufferSize(uint32_t) {}

Status File::Create(std::u16string_view path, Access access, Sharing /*sharing*/, Disposition disposition,
                    Buffering /*attributes*/, bool /*flag*/)
{
    mState->descriptor = OpenRegularFile(path, access, disposition);
    mState->path = path;
    mState->position = 0;
    return StatusOf(IsOpen());
}

Status OpenReadOnly(File& file, std::u16string_view path)
{
    return file.Create(path, Access::Read, Sharing::Read, Disposition::OpenExisting, Buffering::Buffered);
}

Status File::Close()
{
    return StatusOf(mState->descriptor.Close());
}

bool File::IsOpen() const
{
    return static_cast<bool>(mState->descriptor);
}

Status File::SetFilePointer(uint64_t offset)
{
    if (!IsOpen() || !std::in_range<off_t>(offset)) return Status::Failed;
    mState->position = offset;
    // Another thread may get in between the seek and the read that follows it, as on any system.
    if (Host::GetConfiguration().Strict()) std::this_thread::yield();
    return Status::Ok;
}

Transfer File::Read(std::span<uint8_t> destination)
{
    const Transfer transfer = mState->ReadAt(mState->position, destination);
    mState->position += transfer.byteCount;
    return transfer;
}

Transfer File::Write(std::span<const uint8_t> bytes)
{
    const size_t written =
        mState->descriptor.WriteAt(mState->position, bytes.data(), bytes.size()).value_or(0);
    mState->position += written;
    return {StatusOf(IsOpen() && written == bytes.size()), written};
}

Status SharedFile::ReadAt(void* buffer, int64_t offset, uint32_t length, uint32_t& bytesRead) const
{
    bytesRead = 0;
    if (offset < 0) return Status::Failed;
    const Transfer transfer =
        mState->ReadAt(static_cast<uint64_t>(offset), {static_cast<uint8_t*>(buffer), length});
    bytesRead = static_cast<uint32_t>(transfer.byteCount);
    // A positioned read on a handle that reads in order moves its pointer past the bytes read.
    if (Host::GetConfiguration().Strict()) mState->position = static_cast<uint64_t>(offset) + bytesRead;
    return transfer.status;
}

Status File::Move(std::u16string_view source, std::u16string_view destination)
{
    const std::string from = ToPosixPath(source);
    const std::string to = ToPosixPath(destination);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::Ok;

    // Another file system, or one that can't rename without replacing.
    const bool needsCopy = errno == EXDEV || errno == EINVAL || errno == ENOSYS;
    if (!needsCopy || Failed(Copy(source, destination))) return Status::Failed;
    if (Remove(source)) return Status::Ok;
    if (errno != ENOENT) Remove(destination);
    return Status::Failed;
}

Status File::Copy(std::u16string_view source, std::u16string_view destination)
{
    const FileDescriptor from = OpenRegularFile(source);
    if (!from) return Status::Failed;
    FileDescriptor to = OpenRegularFile(destination, Access::Write, Disposition::CreateNew);
    if (!to) return Status::Failed;

    if (CopyOpenFile(from, to)) return Status::Ok;
    Remove(destination);
    return Status::Failed;
}

std::optional<int64_t> File::GetLastModificationTime(std::u16string_view path)
{
    constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
    struct stat status{};
    if (stat(ToPosixPath(path).c_str(), &status) != 0) return std::nullopt;
    return static_cast<int64_t>(status.st_mtim.tv_sec * kNanosecondsPerSecond + status.st_mtim.tv_nsec);
}

} // namespace Quorn
