// Files as the importer reads and writes them. Only regular files open. A read that meets the end of the
// file is Ok, with fewer bytes.
#pragma once

#include <HostSDK/Results.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace Quorn {

// The library's access, share-mode, creation-disposition and attribute flags, by the values that callers
// pass.
enum class Access { Read = 1, Write = 2 };
enum class Sharing { None = 0, Read = 1, ReadWrite = 3 };
enum class Disposition { CreateNew = 1, OpenExisting = 8 };
enum class Buffering { Buffered = 1, Unbuffered = 4 };

struct Transfer {
    Status status = Status::Ok;
    size_t byteCount = 0;

    bool IsWhole(size_t expected) const { return status == Status::Ok && byteCount == expected; }
};

// Closes with the object. ReadAt may be called from several threads at once; the rest may not.
class File {
public:
    File();
    ~File();

    // Takes effect at the next Create.
    void SetBufferSize(uint32_t bytes);
    // The last flag is the library's own, and every caller leaves it false. Here sharing is the system's,
    // and the system's read-ahead serves both kinds of buffering; only the access and the disposition count.
    Status Create(std::u16string_view path, Access access, Sharing sharing, Disposition disposition,
                  Buffering attributes, bool flag = false);
    // For reading, shared with other readers and buffered.
    Status Open(std::u16string_view path)
    {
        return Create(path, Access::Read, Sharing::Read, Disposition::OpenExisting, Buffering::Buffered);
    }
    Status Close();
    bool IsOpen() const;

    Status SetFilePointer(uint64_t offset);
    Transfer Read(std::span<uint8_t> destination);
    Transfer Write(std::span<const uint8_t> bytes);
    // Neither uses nor moves the file pointer.
    Transfer ReadAt(uint64_t offset, std::span<uint8_t> destination) const;

    // Both refuse an existing destination, work across file systems and leave no partial file.
    static Status Move(std::u16string_view source, std::u16string_view destination);
    static Status Copy(std::u16string_view source, std::u16string_view destination);
    static std::optional<int64_t> GetLastModificationTime(std::u16string_view path);

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Keeps several reads in flight. Every operation may be called from any thread. Neither closing nor
// destroying it waits: reads already queued still complete.
class AsyncFileReader {
public:
    using Completion = std::function<void(const Transfer&)>;

    AsyncFileReader();
    ~AsyncFileReader();

    Status Open(std::u16string_view path);
    void Close();
    // 0 while no file is open.
    uint32_t GetSectorSize() const;

    // The completion runs once, on one of the library's threads, if and only if the answer is Ok.
    Status QueueReadRequest(uint64_t offset, std::span<uint8_t> destination, Completion completion);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace Quorn
