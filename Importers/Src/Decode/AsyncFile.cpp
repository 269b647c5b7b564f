#include "AsyncFile.h"

#include "Text.h"

#include <zebcore/Threads.h>

namespace Importer {

namespace {

// Each blocking read has a gate of its own, so that several threads can wait at once.
struct BlockingRead {
    std::shared_ptr<const void> owner;
    bool isWhole = false;
    zebcore::threads::OpenOnceGate gate;
    std::shared_ptr<BlockingRead> self; // the host's reference, while it reads
};

void OnSyncFrameReadComplete(void* context, Status status, uint32_t bytesRead, uint32_t bytesRequested)
{
    const auto read = std::move(static_cast<BlockingRead*>(context)->self);
    read->owner.reset();
    read->isWhole = status == Status::Ok && bytesRead == bytesRequested;
    read->gate.Open();
}

} // namespace

std::shared_ptr<AsyncFile> AsyncFile::Open(const AsyncFileReaderSuite* suite, const StringSuite* strings,
                                           const std::u16string& path)
{
    const ScopedHostString hostPath(strings, path);
    AsyncFileHandle handle = AsyncFileHandle::None;
    if (!suite || !hostPath || suite->open(hostPath.Get(), &handle) != Status::Ok) return nullptr;
    return std::make_shared<AsyncFile>(*suite, handle);
}

Status AsyncFile::QueueRead(uint64_t offset, std::span<uint8_t> destination,
                            AsyncFileReaderSuite::Completion* completion, void* context) const
{
    return mSuite.queueRead(mHandle, offset, static_cast<uint32_t>(destination.size()), destination.data(),
                            completion, context);
}

HostResult AsyncFile::Read(uint64_t offset, std::span<uint8_t> destination,
                           std::shared_ptr<const void> owner) const
{
    const auto read = std::make_shared<BlockingRead>();
    read->owner = std::move(owner);
    read->self = read;
    if (const Status status = QueueRead(offset, destination, OnSyncFrameReadComplete, read.get());
        status != Status::Ok) {
        read->self.reset();
        return AsResult(status);
    }
    return read->gate.Wait() && read->isWhole ? HostResult::Ok : HostResult::ReadFailed;
}

} // namespace Importer
