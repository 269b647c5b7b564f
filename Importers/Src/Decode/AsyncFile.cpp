#include "AsyncFile.h"

#include "AwaitedResult.h"
#include "Text.h"

#include <map>
#include <mutex>
#include <optional>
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
    const std::unique_ptr<BlockingRead> read(static_cast<BlockingRead*>(context));
    read->owner.reset();
    read->completion(status == Status::Ok && bytesRead == bytesRequested);
}

// The reads that the host holds, by the ticket that it gets as their context. A completion that the host
// sends for a read that it refused finds no ticket, and one that arrives before the host has answered waits
// for it.
class ReadsInFlight {
public:
    using Completion = AsyncFileReaderSuite::Completion;

    void* Begin(Completion* completion, void* context)
    {
        const std::scoped_lock lock(mMutex);
        const uintptr_t ticket = ++mLastTicket;
        mReads.emplace(ticket, Read{completion, context, false, std::nullopt});
        return reinterpret_cast<void*>(ticket);
    }

    void Answered(void* ticket, bool isAccepted)
    {
        std::unique_lock lock(mMutex);
        const auto found = mReads.find(reinterpret_cast<uintptr_t>(ticket));
        if (found == mReads.end()) return;
        if (!isAccepted || found->second.outcome) {
            const Read read = Take(found);
            lock.unlock();
            if (isAccepted) read.Finish();
            return;
        }
        found->second.isAccepted = true;
    }

    static void OnComplete(void* ticket, Status status, uint32_t bytesRead, uint32_t bytesRequested)
    {
        ReadsInFlight& reads = Get();
        std::unique_lock lock(reads.mMutex);
        const auto found = reads.mReads.find(reinterpret_cast<uintptr_t>(ticket));
        if (found == reads.mReads.end()) return;
        found->second.outcome = Outcome{status, bytesRead, bytesRequested};
        if (!found->second.isAccepted) return;
        const Read read = Take(found);
        lock.unlock();
        read.Finish();
    }

    static ReadsInFlight& Get()
    {
        static auto& reads = *new ReadsInFlight;
        return reads;
    }

private:
    struct Outcome {
        Status status;
        uint32_t bytesRead;
        uint32_t bytesRequested;
    };

    struct Read {
        Completion* completion;
        void* context;
        bool isAccepted = false;
        std::optional<Outcome> outcome;

        void Finish() const
        {
            completion(context, outcome->status, outcome->bytesRead, outcome->bytesRequested);
        }
    };

    static Read Take(std::map<uintptr_t, Read>::iterator place)
    {
        Read read = place->second;
        Get().mReads.erase(place);
        return read;
    }

    std::mutex mMutex;
    std::map<uintptr_t, Read> mReads;
    uintptr_t mLastTicket = 0;
};

// Holds a completion back until the library has answered, and drops it for a refused read.
class AnsweredRead {
public:
    explicit AnsweredRead(Quorn::AsyncFileReader::Completion completion) : mCompletion(std::move(completion))
    {}

    void Complete(const Quorn::Transfer& transfer)
    {
        std::unique_lock lock(mMutex);
        if (mState == State::Refused || !mCompletion) return;
        if (mState == State::Awaited) {
            mEarly = transfer;
            return;
        }
        const auto completion = std::exchange(mCompletion, nullptr);
        lock.unlock();
        completion(transfer);
    }

    void Answer(bool isAccepted)
    {
        std::unique_lock lock(mMutex);
        mState = isAccepted ? State::Accepted : State::Refused;
        if (!isAccepted || !mEarly) return;
        const auto completion = std::exchange(mCompletion, nullptr);
        lock.unlock();
        completion(*mEarly);
    }

private:
    enum class State { Awaited, Accepted, Refused };

    std::mutex mMutex;
    State mState = State::Awaited;
    std::optional<Quorn::Transfer> mEarly;
    Quorn::AsyncFileReader::Completion mCompletion;
};

} // namespace

Status QueueReadOnce(Quorn::AsyncFileReader& reader, uint64_t offset, std::span<uint8_t> destination,
                     Quorn::AsyncFileReader::Completion completion)
{
    const auto read = std::make_shared<AnsweredRead>(std::move(completion));
    const Status status = reader.QueueReadRequest(
        offset, destination, [read](const Quorn::Transfer& transfer) { read->Complete(transfer); });
    read->Answer(status == Status::Ok);
    return status;
}

std::shared_ptr<AsyncFile> AsyncFile::Open(const AsyncFileReaderSuite* suite, const StringSuite* strings,
                                           const std::u16string& path)
{
    const ScopedHostString hostPath(strings, path);
    AsyncFileHandle handle = AsyncFileHandle::None;
    constexpr uint32_t kOpenFlags = 0;
    if (!suite || !hostPath || suite->open(hostPath.Get(), kOpenFlags, &handle) != Status::Ok) return nullptr;
    return std::make_shared<AsyncFile>(*suite, handle);
}

Status AsyncFile::QueueRead(uint64_t offset, std::span<uint8_t> destination,
                            AsyncFileReaderSuite::Completion* completion, void* context) const
{
    ReadsInFlight& reads = ReadsInFlight::Get();
    void* ticket = reads.Begin(completion, context);
    const Status status = mSuite.queueRead(mHandle, offset, static_cast<uint32_t>(destination.size()),
                                           destination.data(), ReadsInFlight::OnComplete, ticket);
    reads.Answered(ticket, status == Status::Ok);
    return status;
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
