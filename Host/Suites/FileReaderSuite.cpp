#include "HostConfiguration.h"
#include "HostSuites.h"
#include "SuiteTables.h"

#include <Quorn/File.h>

#include <map>
#include <mutex>

namespace Host {

namespace {

// A read holds its reader, and not the lock: it may be completed before it is answered, and that completion
// may queue the next read or close the handle.
struct OpenReaders {
    std::mutex mutex;
    std::map<AsyncFileHandle, std::shared_ptr<Quorn::AsyncFileReader>> byHandle;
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
    auto reader = std::make_shared<Quorn::AsyncFileReader>();
    if (const Status status = Quorn::AsyncFileReader::Open(TextOf(*path), *reader); Failed(status))
        return status;

    OpenReaders& readers = TheReaders();
    const std::scoped_lock lock(readers.mutex);
    *file = AsyncFileHandle{++readers.lastHandle};
    readers.byHandle.emplace(*file, std::move(reader));
    return Status::Ok;
}

std::shared_ptr<Quorn::AsyncFileReader> ReaderOf(AsyncFileHandle file)
{
    const std::scoped_lock lock(TheReaders().mutex);
    const auto found = TheReaders().byHandle.find(file);
    return found == TheReaders().byHandle.end() ? nullptr : found->second;
}

Status CloseReader(AsyncFileHandle file)
{
    const std::scoped_lock lock(TheReaders().mutex);
    return TheReaders().byHandle.erase(file) ? Status::Ok : Status::Failed;
}

Status QueueRead(AsyncFileHandle file, uint64_t offset, uint32_t size, void* destination,
                 AsyncFileReaderSuite::Completion* completion, void* context)
{
    const std::shared_ptr<Quorn::AsyncFileReader> reader = ReaderOf(file);
    if (!reader || !destination) {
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
    return reader->QueueReadRequest(offset, size, destination, onRead, context,
                                    reinterpret_cast<void*>(completion), nullptr);
}

} // namespace

constinit const AsyncFileReaderSuite kAsyncFileReaderSuite{OpenReader, CloseReader, QueueRead};

} // namespace Host
