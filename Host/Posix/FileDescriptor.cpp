/*
 * Owns one POSIX descriptor, which moves from object to object and is closed by its last holder.
 * Reads and writes name their offset, so they neither use nor move the file position. Failures
 * show in the return value, with the reason left in errno.
 */
#include "FileDescriptor.h"

#include "PosixPath.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host {
namespace {

constexpr mode_t kNewFilePermissions = 0666; // less the umask

// Repeats one system call, which is told how many bytes are done, until all have moved.
template <typename Call>
std::optional<size_t> TransferWhole(size_t count, Call call)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = TEMP_FAILURE_RETRY(call(done));
        // An error after some bytes have moved gives a short count instead; a caller that goes on
        // from there meets the error itself. Moving 0 bytes, as at the end of the file, also ends
        // the loop.
        if (moved < 0 && done == 0) return std::nullopt;
        if (moved <= 0) break;
        done += static_cast<size_t>(moved);
    }
    return done;
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, moving an object onto itself would close its file.
    if (this != &other) {
        Close();
        mDescriptor = std::exchange(other.mDescriptor, kClosed);
    }
    return *this;
}

FileDescriptor FileDescriptor::Open(std::u16string_view path, int flags)
{
    // Without O_NONBLOCK, which means nothing to a regular file, opening a named pipe would hang.
    const std::string posixPath = ToPosixPath(path);
    FileDescriptor file(
        TEMP_FAILURE_RETRY(open(posixPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, kNewFilePermissions)));
    struct stat status{};
    // A directory can be opened for reading, so it has to be turned away here. errno is set last
    // because closing may change it.
    if (file && fstat(file.Get(), &status) == 0 && S_ISDIR(status.st_mode)) {
        file.Close();
        errno = EISDIR;
    }
    return file;
}

bool FileDescriptor::Close()
{
    // The number is forgotten even if closing fails, since by then it may belong to another file.
    // Closing twice does no harm and answers true.
    return !*this || close(std::exchange(mDescriptor, kClosed)) == 0;
}

std::optional<uint64_t> FileDescriptor::Size() const
{
    struct stat status{};
    if (fstat(mDescriptor, &status) != 0) return std::nullopt;
    return status.st_size;
}

std::optional<size_t> FileDescriptor::ReadAt(uint64_t offset, void* buffer, size_t count) const
{
    return TransferWhole(count, [&](size_t done) {
        // Each repeat starts where the last one stopped: after 100 of 300 bytes, it asks for 200
        // at offset + 100.
        return pread(mDescriptor, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
    });
}

std::optional<size_t> FileDescriptor::WriteAt(uint64_t offset, const void* data, size_t count) const
{
    return TransferWhole(count, [&](size_t done) {
        return pwrite(mDescriptor, static_cast<const char*>(data) + done, count - done, off_t(offset + done));
    });
}

} // namespace Host
