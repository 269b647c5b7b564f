/*
 * Gives the host's two ways of reading asynchronously, its file library and its reader suite, one
 * rule for when a completion runs. Both enter the completion in a table shared by the whole
 * process, pass the host a ticket for it, and then record the host's answer. The answer and the
 * outcome may come in either order and on different threads; whichever is second runs the
 * completion. The blocking read is built on top, with a context that changes owner once the read
 * is accepted.
 */
#include "AsyncFile.h"

#include "AwaitedResult.h"
#include "Text.h"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Importer {

namespace {

// The host's from the moment that it accepts the read.
struct BlockingRead {
    std::shared_ptr<const void> owner;
    std::function<void(bool isWhole)> completion;
};

void OnSyncFrameReadComplete(void* context, Status status, uint32_t bytesRead, uint32_t bytesRequested)
{
    // Takes back the context that AsyncFile::Read let go of, and frees it even if the completion
    // throws.
    const std::unique_ptr<BlockingRead> read(static_cast<BlockingRead*>(context));
    // Dropped before the waiting thread is woken, so that the context no longer holds the
    // destination when that thread goes on.
    read->owner.reset();
    // A read that ends early counts as a failure even with an Ok status: 4000 bytes of 4096 give
    // false.
    read->completion(status == Status::Ok && bytesRead == bytesRequested);
}

// The reads that the host holds, by the ticket that it gets as their context; a ticket owns no memory, so
// the host may send it back whenever it likes. A completion that the host sends for a read that it refused
// finds no ticket, and one that arrives before the host has answered waits for that answer.
class ReadsInFlight {
public:
    static ReadsInFlight& Get()
    {
        // Never destroyed, so a host thread that completes a read while the process shuts down
        // still finds the mutex and the map.
        static auto& reads = *new ReadsInFlight;
        return reads;
    }

    // The host's answer to `queue`, which is given the ticket to pass as the read's context.
    template <typename QueueWithTicket>
    Status Queue(TransferCompletion completion, const QueueWithTicket& queue)
    {
        // Entered before the host sees the read, since the completion may arrive before the
        // queueing call returns.
        void* const ticket = Begin(std::move(completion));
        Status status = Status::Failed;
        try {
            status = queue(ticket);
        } catch (...) {
            Answer(ticket, false);
            throw;
        }
        Answer(ticket, status == Status::Ok);
        return status;
    }

    void Complete(void* ticket, const Quorn::Transfer& transfer)
    {
        std::unique_lock lock(mMutex);
        const auto found = mReads.find(ticket);
        if (found == mReads.end()) return;
        found->second.outcome = transfer;
        // The outcome stays in the entry until Answer either delivers it or throws it away.
        if (!found->second.isAccepted) return;
        Finish(lock, found);
    }

private:
    struct Read {
        TransferCompletion completion;
        bool isAccepted = false;
        std::optional<Quorn::Transfer> outcome;
    };
    using Reads = std::unordered_map<void*, Read>;

    void* Begin(TransferCompletion completion)
    {
        const std::scoped_lock lock(mMutex);
        // Tickets count up from 1, so none is null, and a late completion can't hit a newer read
        // as it might with a reused address.
        void* const ticket = reinterpret_cast<void*>(++mLastTicket);
        mReads.emplace(ticket, Read{std::move(completion), false, std::nullopt});
        return ticket;
    }

    void Answer(void* ticket, bool isAccepted)
    {
        std::unique_lock lock(mMutex);
        // The entry is sure to be there: Complete removes none that hasn't been accepted, and each
        // ticket is answered once.
        const auto found = mReads.find(ticket);
        if (!isAccepted) {
            // Drops the completion unrun, along with an outcome that may have come in already.
            mReads.erase(found);
            return;
        }
        found->second.isAccepted = true;
        // In this case the completion runs on the queueing thread, before Queue returns.
        if (found->second.outcome) Finish(lock, found);
    }

    // Outside the lock, since the completion may queue the next read.
    void Finish(std::unique_lock<std::mutex>& lock, Reads::iterator place)
    {
        // Moved out and erased while the lock is held, because another thread's insertion could
        // invalidate the iterator afterwards.
        Read read = std::move(place->second);
        mReads.erase(place);
        lock.unlock();
        read.completion(*read.outcome);
    }

    std::mutex mMutex;
    Reads mReads;
    uintptr_t mLastTicket = 0;
};

} // namespace

Status QueueReadOnce(Quorn::AsyncFileReader& reader, uint64_t offset, std::span<uint8_t> destination,
                     TransferCompletion completion)
{
    const auto size = static_cast<uint32_t>(destination.size());
    const auto onComplete = [](Quorn::AsyncFileReader*, uint64_t, uint32_t, uint32_t bytesRead, void*,
                               void* ticket, void*, void*,
                               Status status) { ReadsInFlight::Get().Complete(ticket, {status, bytesRead}); };
    // Capturing by reference is fine here, as Queue calls this before it returns and doesn't keep
    // it.
    return ReadsInFlight::Get().Queue(std::move(completion), [&](void* ticket) {
        return reader.QueueReadRequest(offset, size, destination.data(), onComplete, ticket, nullptr,
                                       nullptr);
    });
}

std::shared_ptr<AsyncFile> AsyncFile::Open(const AsyncFileReaderSuite* suite, const StringSuite* strings,
                                           const std::u16string& path)
{
    const ScopedHostString hostPath(strings, path);
    AsyncFileHandle handle = AsyncFileHandle::None;
    constexpr uint32_t kOpenFlags = 0;
    if (!suite || !hostPath || suite->open(hostPath.Get(), kOpenFlags, &handle) != Status::Ok) return nullptr;
    // The new object takes over the handle and closes it when it goes. It refers to the suite
    // without copying it, so the suite must outlive it.
    return std::make_shared<AsyncFile>(*suite, handle);
}

Status AsyncFile::QueueRead(uint64_t offset, std::span<uint8_t> destination,
                            AsyncFileReaderSuite::Completion* completion, void* context) const
{
    const auto size = static_cast<uint32_t>(destination.size());
    // Captures by value, since it may run long after this call has returned.
    const auto finish = [completion, context, size](const Quorn::Transfer& transfer) {
        completion(context, transfer.status, static_cast<uint32_t>(transfer.byteCount), size);
    };
    const auto onComplete = [](void* ticket, Status status, uint32_t bytesRead, uint32_t /*bytesRequested*/) {
        ReadsInFlight::Get().Complete(ticket, {status, bytesRead});
    };
    return ReadsInFlight::Get().Queue(finish, [&](void* ticket) {
        return mSuite.queueRead(mHandle, offset, size, destination.data(), onComplete, ticket);
    });
}

HostResult AsyncFile::Read(uint64_t offset, std::span<uint8_t> destination,
                           std::shared_ptr<const void> owner) const
{
    const AwaitedResult<bool> isWhole;
    auto read = std::make_unique<BlockingRead>(std::move(owner), isWhole.Completion());
    const Status status = QueueRead(offset, destination, OnSyncFrameReadComplete, read.get());
    // The context is still owned here and is freed on return; its completion won't run.
    if (status != Status::Ok) return AsResult(status);

    // The completion owns the context now and may already have deleted it, so the pointer is given
    // up without being followed.
    std::ignore = read.release();
    return isWhole.Wait().value_or(false) ? HostResult::Ok : HostResult::ReadFailed;
}

} // namespace Importer
