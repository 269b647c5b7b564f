/*
 * Starts reads of coded pictures and lets one thread wait until they have all ended. Fetch answers
 * from the raw picture cache or queues a read, whose completion adds the picture to that cache and
 * reports to a shared Progress. Wait gives up the caller's own count and then blocks at the gate,
 * so any Fetch has to come before it.
 */
#include "PictureReads.h"

#include "Diagnostics.h"
#include "FrameCache.h"

#include <zebcore/Threads.h>

namespace Tarquil {

using Importer::Frame;

struct PictureReads::Progress {
    // With two reads queued pending is 3, and whichever of the two completions and Wait comes last
    // opens the gate.
    void EndOne()
    {
        if (--pending == 0) gate.Open();
    }

    std::atomic<int> pending = 1; // the reads, and the thread that may still add some
    std::atomic<Status> status = Status::Ok;
    zebcore::threads::OpenOnceGate gate;
};

// The host's from the moment that it takes the read until the completion.
struct PictureReads::AsyncCallbackData {
    std::shared_ptr<Progress> progress;
    PoolID pool;
    int64_t storageFrame;
    Buffer buffer;
};

PictureReads::PictureReads(const Importer::AsyncFile& file, PoolID pool)
    : mFile(file), mPool(pool), mProgress(std::make_shared<Progress>())
{}

PictureReads::Buffer PictureReads::Fetch(int64_t storageFrame, const QT::SampleRecord& sample)
{
    if (Frame cached = Importer::FrameCache::FindRaw(mPool, storageFrame, sample.size)) {
        IMPORTER_TRACE("MPEGDecodeRequest", 9, "cache hit for storage frame ", storageFrame);
        return std::make_shared<Frame>(std::move(cached));
    }
    IMPORTER_TRACE("MPEGDecodeRequest", 9, "cache miss for storage frame ", storageFrame);
    return Read(storageFrame, sample);
}

PictureReads::Buffer PictureReads::Read(int64_t storageFrame, const QT::SampleRecord& sample)
{
    constexpr size_t kAlignment = 512;
    Buffer buffer = std::make_shared<Frame>(Frame::CreateRaw(sample.size, kAlignment));
    // The empty buffer is returned without a read being counted, and Wait reports the status.
    if (!*buffer) {
        mProgress->status = Status::NoFrameBuffer;
        return buffer;
    }

    IMPORTER_TRACE("MPEGDecodeRequest", 9, "Initiating read for storage frame ", storageFrame);
    auto data =
        std::make_unique<AsyncCallbackData>(AsyncCallbackData{mProgress, mPool, storageFrame, buffer});
    // Counted before queueing, because a completion that ran first would take pending from 1 to 0
    // and open the gate early.
    ++mProgress->pending;
    if (mFile.QueueRead(sample.fileOffset, buffer->Bytes(), MyAsyncReadCompletionFunction, data.get()) ==
        Status::Ok) {
        std::ignore = data.release();
    } else {
        // No completion is expected for a read that wasn't queued, so its count is given back
        // here, and data frees itself.
        mProgress->status = Status::Failed;
        mProgress->EndOne();
    }
    return buffer;
}

void PictureReads::MyAsyncReadCompletionFunction(void* context, Status status, uint32_t inBytesRead,
                                                 uint32_t inReadSize)
{
    // Takes back the ownership released in Read, so the data is freed on every way out.
    const std::unique_ptr<AsyncCallbackData> read(static_cast<AsyncCallbackData*>(context));
    if (!read) return;
    if (inBytesRead != inReadSize)
        Importer::ReportAssertion({"MPEGDecodeRequest", 146}, __func__, "inReadSize == inBytesRead");
    if (status != Status::Ok) Importer::ReportAssertion({"MPEGDecodeRequest", 149}, __func__, "false");

    if (status == Status::Ok && inBytesRead == inReadSize) {
        IMPORTER_TRACE("MPEGDecodeRequest", 9, "Adding to cache raw qpix for storage frame ",
                       read->storageFrame);
        Importer::FrameCache::AddRaw(read->pool, read->storageFrame, *read->buffer);
    } else {
        read->progress->status = Status::Failed;
    }
    // Drops this share of the buffer before the waiting thread can be let through. The status,
    // too, is set before EndOne, so Wait sees it.
    read->buffer.reset();
    read->progress->EndOne();
}

Status PictureReads::Wait()
{
    mProgress->EndOne();
    return mProgress->gate.Wait() ? mProgress->status.load() : Status::Failed;
}

} // namespace Tarquil
