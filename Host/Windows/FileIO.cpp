/*
 * Gives Windows-style files and streams on top of POSIX descriptors. File::Open fills a State,
 * which opens the descriptor, checks it against the process-wide list of write denials, and only
 * then empties the file if asked to. Reads and writes name their own offset, so File keeps no
 * position; Stream adds one, along with newline translation and appending. Failures pass through
 * Checked or CheckedCode, which must run before another call changes errno.
 */
#include <Windows/FileIO.h>

#include "FileDescriptor.h"
#include "LastError.h"

#include <Windows/FileSystem.h>

#include <boost/algorithm/string/replace.hpp>

#include <cerrno>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Windows {
namespace {

// POSIX has no sharing modes, so the files that this process holds without write sharing are listed here.
class WriteDenials {
public:
    // Refuses a writer of a listed file, and lists the file for an opener that doesn't share writing.
    bool Admit(FileID file, const OpenOptions& options)
    {
        // One lock covers both the test and the insertion, so no other opener can slip in between
        // them.
        const std::lock_guard lock(mMutex);
        if (options.access == FileAccess::ReadWrite && mFiles.contains(file)) return false;
        if (!options.shareWriting) mFiles.insert(file);
        return true;
    }

    void Lift(FileID file)
    {
        const std::lock_guard lock(mMutex);
        // Erases a single entry, not every equal one: two openers that both deny writing have an
        // entry each, and the file stays denied until both are gone. The entry must exist, since
        // find's result is erased unchecked.
        mFiles.erase(mFiles.find(file));
    }

private:
    std::mutex mMutex;
    std::multiset<FileID> mFiles;
};

// Built with the library, so that it outlives the files that close as the process exits.
WriteDenials gWriteDenials;

int OpenFlagsFor(const OpenOptions& options)
{
    return (options.access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) |
           (options.disposition == FileDisposition::OpenExisting ? 0 : O_CREAT) |
           (options.unbuffered ? O_DIRECT : 0) | (options.writeThrough ? O_DSYNC : 0);
}

// Locks are advisory here, so a writer has to ask.
bool IsRangeLocked(const Host::FileDescriptor& file, uint64_t offset, size_t count)
{
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(offset);
    range.l_len = off_t(count);
    // The query replaces l_type with F_UNLCK when nothing conflicts. A count of 0 is ruled out
    // first, because a zero length would mean everything up to the end of the file. A query that
    // fails counts as not locked.
    return count != 0 && fcntl(file.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Reads C stdio modes: "r" only reads, "r+" also writes, and "w" and "a" get read and write access
// with or without a plus. An empty or unknown mode gives nullopt.
std::optional<OpenOptions> OptionsForMode(std::u16string_view mode)
{
    const bool updates = mode.find(u'+') != std::u16string_view::npos;
    OpenOptions options{.access = FileAccess::ReadWrite, .shareWriting = true};
    switch (mode.empty() ? u'\0' : mode.front()) {
    case u'r': options.access = updates ? FileAccess::ReadWrite : FileAccess::Read; return options;
    case u'w': options.disposition = FileDisposition::CreateAlways; return options;
    case u'a': options.disposition = FileDisposition::OpenAlways; return options;
    default: return std::nullopt;
    }
}

} // namespace

struct File::State {
    ~State()
    {
        // This body runs before the members are destroyed, so the denial is lifted while the
        // descriptor still holds the file.
        if (deniedToWriters) gWriteDenials.Lift(*deniedToWriters);
    }

    bool Open(std::u16string_view path, const OpenOptions& options)
    {
        descriptor = Host::FileDescriptor::Open(path, OpenFlagsFor(options));
        struct stat status{};
        if (!descriptor || fstat(descriptor.Get(), &status) != 0) return false;

        const FileID id{status.st_dev, status.st_ino};
        if (!gWriteDenials.Admit(id, options)) {
            // No system call has failed here, so errno is set by hand for File::Open to record.
            errno = EBUSY;
            return false;
        }
        // Set only after Admit has listed the file, so a refused open can't lift a denial that
        // belongs to another opener.
        if (!options.shareWriting) deniedToWriters = id;

        // Emptied only now, so that a writer who is refused has done no harm.
        const bool empties = options.disposition == FileDisposition::CreateAlways && S_ISREG(status.st_mode);
        return !empties || ftruncate(descriptor.Get(), 0) == 0;
    }

    Host::FileDescriptor descriptor;
    std::optional<FileID> deniedToWriters;
};

File::File() = default;
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

File File::Open(std::u16string_view path, const OpenOptions& options)
{
    File file;
    auto state = std::make_unique<State>();
    // A state that failed to open is dropped here, and its destructor lifts any denial it had
    // placed.
    if (Checked(state->Open(path, options))) file.mState = std::move(state);
    return file;
}

bool File::Close()
{
    if (!mState) return true;
    // The denial goes first: once the file is closed, a new one may be given its identity.
    Host::FileDescriptor descriptor = std::move(mState->descriptor);
    mState.reset();
    // The descriptor was moved out of the state so that the result of closing it can still be
    // reported.
    return Checked(descriptor.Close());
}

bool File::Flush()
{
    return Checked(mState && fsync(mState->descriptor.Get()) == 0);
}

std::optional<uint64_t> File::Size() const
{
    return mState ? mState->descriptor.Size() : std::nullopt;
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t count) const
{
    if (!mState) return 0;
    const std::optional<size_t> read = mState->descriptor.ReadAt(offset, buffer, count);
    return Checked(read.has_value()) ? *read : 0;
}

WriteResult File::WriteAt(uint64_t offset, const void* data, size_t count)
{
    if (!mState) return {};
    const int refusal = IsRangeLocked(mState->descriptor, offset, count) ? EAGAIN : 0;
    // A lock conflict is reported apart from other failures, and nothing has been written.
    if (!CheckedCode(refusal)) return {.lockedOut = true};
    const size_t written = mState->descriptor.WriteAt(offset, data, count).value_or(0);
    // A short write is recorded as a failure, yet the caller still gets the number of bytes that
    // went in.
    Checked(written == count);
    return {.written = written};
}

Stream Stream::Open(std::u16string_view path, std::u16string_view mode)
{
    Stream stream;
    if (const auto options = OptionsForMode(mode)) stream.mFile = File::Open(path, *options);
    stream.mIsText = mode.find(u'b') == std::u16string_view::npos;
    stream.mAppends = mode.starts_with(u'a');
    return stream;
}

bool Stream::Write(std::string_view bytes)
{
    std::string translated;
    // The view is pointed at the translated copy, which therefore has to live as long as it.
    // "a\nb" is 3 bytes and is written as 4, and the sizes below count the translated bytes.
    if (mIsText) bytes = translated = boost::replace_all_copy(std::string(bytes), "\n", "\r\n");
    // The end is looked up again for each write, so data added by others in the meantime is not
    // overwritten.
    if (mAppends) mPosition = mFile.Size().value_or(0);
    const size_t written = mFile.WriteAt(mPosition, bytes.data(), bytes.size()).written;
    mPosition += written;
    return mFile && written == bytes.size();
}

} // namespace Windows
