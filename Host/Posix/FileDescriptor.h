// An open file descriptor that closes itself, with reads and writes that see a whole buffer through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace Host {

// A failed operation leaves its reason in errno. Reads and writes may run on several threads at once.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : mDescriptor(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : mDescriptor(std::exchange(other.mDescriptor, kClosed))
    {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor() { Close(); }

    // Takes a host path and the flags of open(2). Folders are refused, and child processes inherit nothing.
    static FileDescriptor Open(std::u16string_view path, int flags);

    explicit operator bool() const { return mDescriptor >= 0; }
    int Get() const { return mDescriptor; }
    bool Close();

    std::optional<uint64_t> Size() const;

    // The count falls short only at the end of the file or after an error; there is none when the very
    // first byte fails.
    std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t count) const;
    std::optional<size_t> WriteAt(uint64_t offset, const void* data, size_t count) const;

private:
    static constexpr int kClosed = -1;

    int mDescriptor = kClosed;
};

} // namespace Host
