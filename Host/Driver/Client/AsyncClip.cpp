#include "AsyncClip.h"

#include "Activity.h"
#include "HostFrameCache.h"

namespace Client {

AsyncClip::AsyncClip(const Clip& clip) : mClip(clip)
{
    AsyncImporterRec record;
    Check(clip.CallFirst(Selector::CreateAsyncImporter, record), "read frames asynchronously");
    mEntry = record.entry;
    mObject = record.asyncImporter;
}

AsyncClip::~AsyncClip()
{
    Call(AsyncSelector::Delete, mObject);
}

HostResult AsyncClip::Call(AsyncSelector selector, void* record) const
{
    return mEntry(static_cast<int32_t>(selector), record);
}

Pln::PlenarPtr AsyncClip::Find(const FrameRequest& request) const
{
    return Host::GetFrameCache().Find(Host::CacheKey::OfFrame(mClip.Pool(), kVideoStream, request.index),
                                      mClip.FormatOf(request),
                                      Host::CacheVariant::Of(mClip.Settings(), request.colorSpace));
}

Pln::PlenarPtr AsyncClip::Await(const FrameRequest& request) const
{
    Pln::PlenarPtr frame;
    Host::WaitWhileBusy([&] {
        frame = Find(request);
        return frame != nullptr;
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

} // namespace Client
