// Open files: the system's handles and the C runtime's streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Windows {

enum class FileAccess { Read, ReadWrite };
enum class FileDisposition { OpenExisting, CreateAlways, OpenAlways };

struct OpenOptions {
    FileAccess access = FileAccess::Read;
    FileDisposition disposition = FileDisposition::OpenExisting;
    // Without it, nothing else can open the file for writing until this handle closes.
    bool shareWriting = false;
    // Reads bypass the system's cache; their offset, count and address must be multiples of the sector size.
    bool unbuffered = false;
    // Writes reach the disk before they return.
    bool writeThrough = false;
};

struct WriteResult {
    size_t written = 0;
    // The write stopped at a range that someone else has locked, so it may succeed later.
    bool lockedOut = false;
};

// Every operation on a handle that isn't open fails.
class File {
public:
    File();
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    ~File();

    static File Open(std::u16string_view path, const OpenOptions& options = {});

    explicit operator bool() const { return mState != nullptr; }
    // False when the system reports an error, which may mean that written data is lost.
    bool Close();
    // Returns once what was written is on the disk; false when it may not be.
    bool Flush();

    std::optional<uint64_t> Size() const;
    // Short at the end of the file and after an error.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
    WriteResult WriteAt(uint64_t offset, const void* data, size_t count);

private:
    struct State;
    std::unique_ptr<State> mState;
};

// A file written from front to back. Others may write to it meanwhile.
class Stream {
public:
    // The modes of fopen. Unless the mode has a 'b', each line feed is a CR LF pair in the file.
    static Stream Open(std::u16string_view path, std::u16string_view mode);

    explicit operator bool() const { return bool(mFile); }
    bool Close() { return mFile.Close(); }
    bool Flush() { return mFile.Flush(); }

    // True when every byte was written.
    bool Write(std::string_view bytes);

private:
    File mFile;
    uint64_t mPosition = 0;
    bool mIsText = false;
    bool mAppends = false;
};

} // namespace Windows
