#include "HostConfiguration.h"

#include <Quorn/File.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>
#include <zebcore/Threads.h>

#include <atomic>

namespace Quorn {

namespace {

// Reads have threads of their own, so that a task which waits for one can never be in its way.
zebcore::threads::Executor& ReadExecutor()
{
    static auto& executor = *new zebcore::threads::ExecutorPtr(zebcore::threads::CreateIOBoundExecutor());
    return *executor;
}

bool IsThisReadAtOnce()
{
    static std::atomic<uint64_t> reads = 0;
    return reads.fetch_add(1, std::memory_order_relaxed) % 2 == 1;
}

} // namespace

struct AsyncFileReader::State {
    std::mutex mutex;
    std::shared_ptr<const File> file; // shared with every read in flight
    uint32_t sectorSize = 0;

    void Set(std::shared_ptr<const File> newFile, uint32_t newSectorSize)
    {
        const std::scoped_lock lock(mutex);
        file = std::move(newFile);
        sectorSize = newSectorSize;
    }
};

AsyncFileReader::AsyncFileReader() : mState(std::make_unique<State>()) {}

AsyncFileReader::~AsyncFileReader() = default;

Status AsyncFileReader::Open(std::u16string_view path)
{
    auto file = std::make_shared<File>();
    const Status status = file->Open(path);
    if (Failed(status))
        Close();
    else
        mState->Set(std::move(file), zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(
                                         zebcore::string::UTF16to8(path)));
    return status;
}

void AsyncFileReader::Close()
{
    mState->Set(nullptr, 0);
}

uint32_t AsyncFileReader::GetSectorSize() const
{
    const std::scoped_lock lock(mState->mutex);
    return mState->sectorSize;
}

Status AsyncFileReader::QueueReadRequest(uint64_t offset, uint32_t length, void* buffer,
                                         ReadCompletion* completion, void* context1, void* context2,
                                         void* context3)
{
    std::unique_lock lock(mState->mutex);
    std::shared_ptr<const File> file = mState->file;
    lock.unlock();
    if (!completion) return Status::Failed;
    const auto complete = [=, this](const Transfer& transfer) {
        completion(this, offset, length, static_cast<uint32_t>(transfer.byteCount), buffer, context1,
                   context2, context3, transfer.status);
    };
    if (!file) {
        // Strict: the refusal is completed as well, before it is answered.
        if (Host::GetConfiguration().Strict()) complete({Status::Failed, 0});
        return Status::Failed;
    }

    const std::span bytes(static_cast<uint8_t*>(buffer), length);
    // Strict: every other read is done at once, and completed on the caller's thread before it is answered.
    if (Host::GetConfiguration().Strict() && IsThisReadAtOnce()) {
        complete(file->ReadAt(offset, bytes));
        return Status::Ok;
    }
    ReadExecutor().Post(
        [file = std::move(file), offset, bytes, complete] { complete(file->ReadAt(offset, bytes)); });
    return Status::Ok;
}

} // namespace Quorn
