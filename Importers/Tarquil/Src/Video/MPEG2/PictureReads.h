// Reads coded pictures side by side, and waits for them all at one gate.
#pragma once

#include "AsyncFile.h"
#include "Frame.h"

#include <Pondrel/Samples.h>

namespace Tarquil {

class PictureReads {
public:
    // A read that is under way shares its buffer, should it outlast the wait.
    using Buffer = std::shared_ptr<const Importer::Frame>;

    PictureReads(const Importer::AsyncFile& file, PoolID pool);

    // The picture from the cache of raw pictures, or a buffer that a read will fill and then put there.
    // It may be used only after Wait has succeeded.
    Buffer Fetch(int64_t storageFrame, const QT::SampleRecord& sample);

    // To be called once. Fails if any picture had no buffer, or wasn't read whole.
    Status Wait();

private:
    struct Progress;
    struct AsyncCallbackData;

    static void MyAsyncReadCompletionFunction(void* context, Status status, uint32_t inBytesRead,
                                              uint32_t inReadSize);
    Buffer Read(int64_t storageFrame, const QT::SampleRecord& sample);

    const Importer::AsyncFile& mFile;
    const PoolID mPool;
    const std::shared_ptr<Progress> mProgress;
};

} // namespace Tarquil
