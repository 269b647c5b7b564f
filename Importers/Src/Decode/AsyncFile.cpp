#include "AsyncFile.h"

#include "AwaitedResult.h"
#include "Text.h"

namespace Importer {

namespace {

// The host's from the moment that it accepts the read.
struct BlockingRead {
    std::shared_ptr<const void> owner;
    std::function<void(bool isWhole)> completion;
};

void OnSyncFrameReadComplete(void* context, Status status, uint32_t bytesRead, uint32_t bytesRequested)
{
    const std::unique_ptr<BlockingRead> read(static_cast<BlockingRead*>(context));
    read->owner.reset();
    read->completion(status == Status::Ok && bytesRead == bytesRequested);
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
    const AwaitedResult<bool> isWhole;
    auto read = std::make_unique<BlockingRead>(std::move(owner), isWhole.Completion());
    const Status status = QueueRead(offset, destination, OnSyncFrameReadComplete, read.get());
    if (status != Status::Ok) return AsResult(status);

    std::ignore = read.release();
    return isWhole.Wait().value_or(false) ? HostResult::Ok : HostResult::ReadFailed;
}

} // namespace Importer
