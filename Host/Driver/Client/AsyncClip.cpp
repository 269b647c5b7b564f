/*
 * Drives an importer's asynchronous interface and waits for its results. Initiate sends a request,
 * the frame turns up in the host's cache, and Await looks there until it is found or its time is
 * among the failures. Those come in through a listener and are kept under the mutex.
 */
#include "AsyncClip.h"

#include "Activity.h"
#include "HostFrameCache.h"

namespace Client {

AsyncClip::AsyncClip(const Clip& clip)
    : mClip(clip), mFailures(Host::FrameFailures(), [this](const auto& failure) { NoteFailure(failure); })
{
    AsyncImporterRec record;
    Check(clip.CallFirst(Selector::CreateAsyncImporter, record), "read frames asynchronously");
    mEntry = record.entry;
    mObject = record.asyncImporter;
}

AsyncClip::~AsyncClip()
{
    // The members are still alive here, so a failure reported during the deletion finds its
    // listener and its set.
    Call(AsyncSelector::Delete, mObject);
}

HostResult AsyncClip::Call(AsyncSelector selector, void* record) const
{
    return mEntry(static_cast<int32_t>(selector), record);
}

HostResult AsyncClip::Initiate(const FrameRequest& request) const
{
    std::unique_lock lock(mMutex);
    // Done before sending: a failure may be reported during the call, and erasing afterwards would
    // lose it. The lock is released first, since NoteFailure takes the same mutex.
    mFailedTimes.erase(mClip.TimeOf(request.index));
    lock.unlock();
    return Send(AsyncSelector::Initiate, request);
}

Pln::PlenarPtr AsyncClip::Find(const FrameRequest& request) const
{
    return Host::GetFrameCache().Find(
        Host::CacheKey::OfFrame(mClip.Pool(), kVideoStream, request.index), mClip.FormatOf(request),
        Host::CacheVariant::Of(mClip.Settings(), request.colorSpace,
                               Host::CacheKindFor(mClip.FormatOf(request).pixelFormat)));
}

Pln::PlenarPtr AsyncClip::Await(const FrameRequest& request) const
{
    Pln::PlenarPtr frame;
    Host::WaitWhileBusy([&] {
        // Looks for the frame first, so one that did arrive wins over a recorded failure.
        frame = Find(request);
        return frame || HasFailed(mClip.TimeOf(request.index));
    });
    return frame;
}

HostResult AsyncClip::Send(AsyncSelector selector, const FrameRequest& request) const
{
    const FrameFormat format = mClip.FormatOf(request);
    Qpix slot = nullptr;
    AsyncRequestRec record{.asyncImporter = mObject, .request = mClip.RecordOf(request, format, slot)};
    const HostResult result = Call(selector, &record);
    // An importer may use the slot for its own look into the cache.
    Pln::DisposeQpixFromPlenar(slot);
    return result;
}

void AsyncClip::NoteFailure(const Host::FrameFailure& failure)
{
    const std::scoped_lock lock(mMutex);
    // The broadcast isn't limited to this clip, so the pool tells which failures belong to it.
    if (failure.pool == mClip.Pool()) mFailedTimes.insert(failure.frameTime);
}

bool AsyncClip::HasFailed(int64_t frameTime) const
{
    const std::scoped_lock lock(mMutex);
    return mFailedTimes.contains(frameTime);
}

} // namespace Client
