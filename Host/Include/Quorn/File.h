// Files as the importer reads and writes them. Only regular files open. A read that meets the end of the
// file is Ok, with fewer bytes.
#pragma once

#include <HostSDK/Results.h>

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
enum class Buffering { None = 0, Buffered = 1, Unbuffered = 4 };

struct Transfer {
    Status status = Status::Ok;
    size_t byteCount = 0;

    bool IsWhole(size_t expected) const { return status == Status::Ok && byteCount == expected; }
};

// Closes with the object. Reads and writes start at the file pointer and move it past what they transferred;
// no two of its operations may run at once.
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
    Status Close();
    bool IsOpen() const;

    // From the start of the file.
    Status SetFilePointer(uint64_t offset);
    Transfer Read(std::span<uint8_t> destination);
    Transfer Write(std::span<const uint8_t> bytes);

    // Both refuse an existing destination, work across file systems and leave no partial file.
    static Status Move(std::u16string_view source, std::u16string_view destination);
    static Status Copy(std::u16string_view source, std::u16string_view destination);
    static std::optional<int64_t> GetLastModificationTime(std::u16string_view path);

private:
    friend class SharedFile;
    struct State;
    std::unique_ptr<State> mState;
};

// A file that several threads read at once, each at an offset of its own.
class SharedFile : public File {
public:
    // Doesn't start at the file pointer, and may leave it anywhere. Any number may run at once, though not
    // beside the file's other operations.
    Status ReadAt(void* buffer, int64_t offset, uint32_t length, uint32_t& bytesRead) const;
};

// Keeps several reads in flight. Every operation may be called from any thread. Neither closing nor
// destroying it waits: reads already queued still complete.
class AsyncFileReader {
public:
    // Told the reader that queued the read, which may be gone by then, the read's offset and length, the
    // bytes that arrived, the buffer, the three contexts given with the read, and its status. A read that
    // meets the end of the file is Ok, with fewer bytes.
    using ReadCompletion = void(AsyncFileReader* reader, uint64_t offset, uint32_t length, uint32_t bytesRead,
                                void* buffer, void* context1, void* context2, void* context3, Status status);

    AsyncFileReader();
    ~AsyncFileReader();

    // Opens the reader on the file at the path.
    static Status Open(std::u16string_view path, AsyncFileReader& reader);
    void Close();
    // 0 while no file is open.
    uint32_t GetSectorSize() const;

    // The completion runs once, on one of the library's threads, for a read that is accepted. A refused read
    // may be completed too, with a failure, even before the refusal is answered.
    Status QueueReadRequest(uint64_t offset, uint32_t length, void* buffer, ReadCompletion* completion,
                            void* context1, void* context2, void* context3);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace Quorn
