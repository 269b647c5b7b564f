// A file opened through the host's asynchronous file reader suite. It closes with the object; reads that are
// queued by then still complete.
#pragma once

#include <HostSDK/Suites.h>
#include <Quorn/File.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Importer {

using TransferCompletion = std::function<void(const Quorn::Transfer&)>;

// A read through the host's file library whose completion runs once if and only if the answer is Ok, whatever
// the library does with a read that it refuses.
Status QueueReadOnce(Quorn::AsyncFileReader& reader, uint64_t offset, std::span<uint8_t> destination,
                     TransferCompletion completion);

class AsyncFile {
public:
    // Null when either suite is, or the file doesn't open.
    static std::shared_ptr<AsyncFile> Open(const AsyncFileReaderSuite* suite, const StringSuite* strings,
                                           const std::u16string& path);

    AsyncFile(const AsyncFileReaderSuite& suite, AsyncFileHandle handle) : mSuite(suite), mHandle(handle) {}
    ~AsyncFile() { mSuite.close(mHandle); }
    AsyncFile(const AsyncFile&) = delete;
    AsyncFile& operator=(const AsyncFile&) = delete;

    // The completion runs once, on one of the host's threads, if and only if the answer is Ok, whatever the
    // host does with a read that it refuses. So a refusal leaves the context to the caller.
    Status QueueRead(uint64_t offset, std::span<uint8_t> destination,
                     AsyncFileReaderSuite::Completion* completion, void* context) const;

    // Fills the destination and waits for that; ReadFailed when the file ends first. The owner of the
    // destination is kept until the host has finished with it, should that be after the wait has timed out.
    HostResult Read(uint64_t offset, std::span<uint8_t> destination, std::shared_ptr<const void> owner) const;

private:
    const AsyncFileReaderSuite& mSuite;
    AsyncFileHandle mHandle;
};

} // namespace Importer
