#include "HostConfiguration.h"
#include "OpenReadOnly.h"

#include <Quorn/File.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>
#include <zebcore/Threads.h>

#include <atomic>
#include <utility>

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
    std::shared_ptr<const SharedFile> file; // shared with every read in flight
    uint32_t sectorSize = 0;

    void Set(std::shared_ptr<const SharedFile> newFile, uint32_t newSectorSize)
    {
        const std::scoped_lock lock(mutex);
        file = std::move(newFile);
        sectorSize = newSectorSize;
    }
};

AsyncFileReader::AsyncFileReader() : mState(std::make_unique<State>()) {}

AsyncFileReader::~AsyncFileReader() = default;

Status AsyncFileReader::Open(std::u16string_view path, AsyncFileReader& reader)
{
    auto file = std::make_shared<SharedFile>();
    const Status status = OpenReadOnly(*file, path);
    if (Failed(status))
        reader.Close();
    else
        reader.mState->Set(std::move(file), zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(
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
    std::shared_ptr<const SharedFile> file = mState->file;
    lock.unlock();
    if (!completion) return Status::Failed;
    const auto complete = [=, this](Status status, uint32_t bytesRead) {
        completion(this, offset, length, bytesRead, buffer, context1, context2, context3, status);
    };
    if (!file || !std::in_range<int64_t>(offset)) {
        // Strict: the refusal is completed as well, before it is answered.
        if (Host::GetConfiguration().Strict()) complete(Status::Failed, 0);
        return Status::Failed;
    }

    const auto read = [file = std::move(file), offset, buffer, length, complete] {
        uint32_t bytesRead = 0;
        const Status status = file->ReadAt(buffer, static_cast<int64_t>(offset), length, bytesRead);
        complete(status, bytesRead);
    };
    // Strict: every other read is done at once, and completed on the caller's thread before it is answered.
    if (Host::GetConfiguration().Strict() && IsThisReadAtOnce()) {
        read();
        return Status::Ok;
    }
    ReadExecutor().Post(read);
    return Status::Ok;
}

} // namespace Quorn
