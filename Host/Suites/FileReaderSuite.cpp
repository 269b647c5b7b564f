#include "HostConfiguration.h"
#include "HostSuites.h"
#include "SuiteTables.h"

#include <Quorn/File.h>

#include <map>
#include <mutex>

namespace Host {

namespace {

struct OpenReaders {
    std::mutex mutex;
    std::map<AsyncFileHandle, std::unique_ptr<Quorn::AsyncFileReader>> byHandle;
    uint64_t lastHandle = 0;
};

OpenReaders& TheReaders()
{
    static auto& readers = *new OpenReaders;
    return readers;
}

Status OpenReader(const HostString* path, uint32_t /*flags*/, AsyncFileHandle* file)
{
    *file = AsyncFileHandle::None;
    auto reader = std::make_unique<Quorn::AsyncFileReader>();
    if (const Status status = Quorn::AsyncFileReader::Open(TextOf(*path), *reader); Failed(status))
        return status;

    OpenReaders& readers = TheReaders();
    const std::scoped_lock lock(readers.mutex);
    *file = AsyncFileHandle{++readers.lastHandle};
    readers.byHandle.emplace(*file, std::move(reader));
    return Status::Ok;
}

Status CloseReader(AsyncFileHandle file)
{
    const std::scoped_lock lock(TheReaders().mutex);
    return TheReaders().byHandle.erase(file) ? Status::Ok : Status::Failed;
}

Status QueueRead(AsyncFileHandle file, uint64_t offset, uint32_t size, void* destination,
                 AsyncFileReaderSuite::Completion* completion, void* context)
{
    OpenReaders& readers = TheReaders();
    std::unique_lock lock(readers.mutex);
    const auto found = readers.byHandle.find(file);
    if (found == readers.byHandle.end() || !destination) {
        lock.unlock();
        // Strict: the refusal is completed as well, before it is answered.
        if (GetConfiguration().Strict() && completion) completion(context, Status::Failed, 0, size);
        return Status::Failed;
    }
    if (!completion) return Status::Failed;

    // The suite's completion travels with the read, so that nothing has to be freed whatever the library
    // does.
    const auto onRead = [](Quorn::AsyncFileReader*, uint64_t, uint32_t length, uint32_t bytesRead, void*,
                           void* suiteContext, void* suiteCompletion, void*, Status status) {
        reinterpret_cast<AsyncFileReaderSuite::Completion*>(suiteCompletion)(suiteContext, status, bytesRead,
                                                                             length);
    };
    return found->second->QueueReadRequest(offset, size, destination, onRead, context,
                                           reinterpret_cast<void*>(completion), nullptr);
}

} // namespace

constinit const AsyncFileReaderSuite kAsyncFileReaderSuite{OpenReader, CloseReader, QueueRead};

} // namespace Host
