/*
 * Gives a reader one decode queue and passes the host's cancel and stop calls on to it.
 * PrepareAsyncIO makes the queue under the reader lock, and the other calls fetch it through
 * GetDecodeQueue, which locks just long enough to copy the pointer.
 */
#include "QueuedVideoReader.h"

#include "RecursiveLock.h"

namespace Tarquil {

DecodeQueuePtr CreateDecodeQueue(zebcore::threads::ExecutorPtr executor)
{
    constexpr int32_t kFirstQueueSetting = -1;
    constexpr int32_t kSecondQueueSetting = -2;
    constexpr bool kThirdQueueSetting = false;
    return Ost::CreateIdentifiedDecodeQueue(std::move(executor), kFirstQueueSetting, kSecondQueueSetting,
                                            kThirdQueueSetting);
}

void QueuedVideoReader::PrepareAsyncIO()
{
    const Importer::RecursiveLock lock(mReaderLock);
    if (!mDecodeQueue) mDecodeQueue = MakeDecodeQueue();
}

HostResult QueuedVideoReader::CancelAsyncIO(const imSourceVideoRec& request)
{
    if (const DecodeQueuePtr queue = GetDecodeQueue()) {
        // Has to be the identifier that the request was queued with, or the queue couldn't match
        // the two.
        const zebcore::utility::Guid identifier = CalculateRequestIdentifier(request);
        queue->Cancel(&identifier);
    }
    return HostResult::Ok;
}

HostResult QueuedVideoReader::StopAsyncIO()
{
    if (const DecodeQueuePtr queue = GetDecodeQueue()) {
        queue->Flush();
        queue->Stop();
    }
    return HostResult::Ok;
}

DecodeQueuePtr QueuedVideoReader::GetDecodeQueue() const
{
    const Importer::RecursiveLock lock(mReaderLock);
    return mDecodeQueue;
}

FrameFormat QueuedVideoReader::GetOutputFormat(const imSourceVideoRec& request) const
{
    const FrameFormat asked = request.Formats().front();
    // One side of zero is enough: 1920 x 0 becomes the clip's full size.
    return asked.width == 0 || asked.height == 0 ? mVideo.FullSize(asked.pixelFormat) : asked;
}

} // namespace Tarquil
