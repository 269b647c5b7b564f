/*
 * Opens one path twice, for blocking reads and for reads that the host's library queues, and
 * chooses between the two anew at each read. Sector ranges bound for a frame's buffer end in the
 * same completion object either way: it judges the transfer, clears the buffer's tail, caches the
 * buffer and then tells the caller. Plain reads of bytes go past the cache and return the transfer
 * as it came.
 */
#include "AdaptiveReader.h"

#include "AsyncFile.h"
#include "AwaitedResult.h"
#include "Diagnostics.h"
#include "FrameCache.h"

#include <zebcore/Profiling.h>

#include <algorithm>
#include <utility>

namespace Importer {

namespace {

namespace tracerecorder = zebcore::debug::tracerecorder;

constexpr int32_t kReadBlocks = 280;
constexpr auto kReadSink =
    tracerecorder::RegisterBlockProvider("import.tarquil.AdaptiveReader", nullptr, kReadBlocks);
constexpr uint32_t kBytesPerKB = 1024;

// The end of one read. It refers to nothing of the reader, which may be gone by then.
struct ReadCompletion {
    PoolID pool;
    SectorRange range;
    FrameReadRecord record;
    tracerecorder::Block block;

    Status operator()(const Quorn::Transfer& transfer) const
    {
        // A transfer may report success and still have stopped early, at the end of the file for
        // instance, so the byte count is judged as well as the status.
        const bool isShort = !Failed(transfer.status) && !range.IsCoveredBy(transfer.byteCount);
        const Status status = isShort ? Status::Failed : transfer.status;
        // With a lead of 100 and a size of 1000, zeroes run from byte 1100 to the buffer's end,
        // also over file bytes that the last sector brought along. This has to come before
        // caching, or other users of the buffer could see the old tail.
        if (!Failed(status)) {
            // Decoders read a little past a sample, and must find the same there every time.
            std::ranges::fill(record.buffer->Bytes().subspan(range.lead + range.size), 0);
            FrameCache::AddRaw(pool, record.key, *record.buffer);
        }
        record.completion(status);
        tracerecorder::AddBlockEnd(kReadSink, block);
        return status;
    }
};

} // namespace

Status AdaptiveReader::Open()
{
    const int32_t bufferKB = GetDebugDatabaseInt("Tarquil.BufferedReadSizeInKB", 0);
    // A setting of 64 gives a buffer of 65,536 bytes; 0, the default, leaves the file unbuffered.
    if (bufferKB != 0) mFile.SetBufferSize(static_cast<uint32_t>(bufferKB) * kBytesPerKB);
    const auto buffering = bufferKB != 0 ? Quorn::Buffering::Buffered : Quorn::Buffering::Unbuffered;
    const Status opened = mFile.Create(mPath, Quorn::Access::Read, Quorn::Sharing::Read,
                                       Quorn::Disposition::OpenExisting, buffering, false);
    if (Failed(opened)) return opened;

    const Status status = Quorn::AsyncFileReader::Open(mPath, mAsyncReader);
    if (Failed(status))
        IMPORTER_TRACE("QTNativeIFrameReader", 0, "AsyncFileReader::Open failed with result ", status);
    return status;
}

Status AdaptiveReader::Close()
{
    mFile.Close();
    mAsyncReader.Close();
    return Status::Ok;
}

bool AdaptiveReader::UseSynchronousReads()
{
    return GetDebugDatabaseBool("Tarquil.ForceThreadedSynchronousVideoReads", false);
}

Status AdaptiveReader::ReadIntoFrameBuffer(const SectorRange& range, FrameReadRecord record)
{
    // Taken before the next line moves the record away. The memory stays valid because the
    // completion object then holds the shared pointer to the buffer.
    const std::span<uint8_t> buffer = record.buffer->Bytes();
    ReadCompletion complete{mPoolID, range, std::move(record), {}};
    // Starts out as failed, so that a buffer that is too small, or an exception, reaches the
    // completion as a failure.
    Quorn::Transfer transfer{Status::Failed};
    try {
        const bool isSynchronous = UseSynchronousReads();
        tracerecorder::AddBlockBegin(kReadSink, isSynchronous ? "SynchronousIO" : "AsyncIO",
                                     complete.record.key, complete.block);
        if (buffer.size() >= range.length) {
            const auto destination = buffer.first(range.length);
            // Ok means here that the read is queued, not that it has succeeded; the outcome goes
            // to the copy of the completion.
            if (!isSynchronous) return QueueReadOnce(mAsyncReader, range.start, destination, complete);
            transfer = ReadAt(range.start, destination);
        }
    } catch (const std::exception& exception) {
        zebcore::logging::LogException(exception, "AdaptiveReader::ReadIntoFrameBuffer");
    }
    // If queueing threw, its copy of the completion has been dropped unrun, so the caller still
    // hears of the failure from this call.
    return complete(transfer);
}

Quorn::Transfer AdaptiveReader::ReadAt(uint64_t offset, std::span<uint8_t> destination) const
{
    // Either value would change in the casts below: a destination of 4,294,967,296 bytes would
    // become a request for 0.
    if (!std::in_range<int64_t>(offset) || !std::in_range<uint32_t>(destination.size()))
        return {Status::Failed};
    uint32_t bytesRead = 0;
    const Status status = mFile.ReadAt(destination.data(), static_cast<int64_t>(offset),
                                       static_cast<uint32_t>(destination.size()), bytesRead);
    return {status, bytesRead};
}

Quorn::Transfer AdaptiveReader::Read(uint64_t offset, std::span<uint8_t> destination)
{
    if (UseSynchronousReads()) return ReadAt(offset, destination);

    AwaitedResult<Quorn::Transfer> transfer;
    const Status status = QueueReadOnce(mAsyncReader, offset, destination, transfer.Completion());
    // A refused read never runs its completion, so there is nothing to wait for.
    if (Failed(status)) return {status};
    return transfer.Wait().value_or(Quorn::Transfer{Status::Failed});
}

} // namespace Importer
