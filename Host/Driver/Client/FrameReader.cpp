#include "FrameReader.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <zebcore/Threads.h>

#include <algorithm>

namespace Client {

namespace {

// Enough for every core to have a frame in hand and more being read. Their frames stay until they are
// taken, so they get only half of the cache: the rest is for what the importer keeps there.
size_t RequestsToKeepAhead(const FrameFormat& format)
{
    constexpr size_t kRequestsPerCore = 2;
    const size_t frameBytes =
        HostPixels::Describe(format.pixelFormat).BufferSize(format.width, format.height);
    const size_t framesThatFit = Host::GetFrameCache().Budget() / 2 / std::max<size_t>(frameBytes, 1);
    return std::clamp<size_t>(framesThatFit, 1, kRequestsPerCore * zebcore::utility::CPUCount());
}

} // namespace

FrameReader::Pending::Pending(PoolID pool, const FrameRequest& wanted)
    : request(wanted), claim(Host::GetFrameCache(), Host::CacheKey::OfFrame(pool, kVideoStream, wanted.index))
{}

FrameReader::FrameReader(const Clip& clip, FrameOrder order, Delivery delivery, const FrameFormat& format)
    : mClip(clip), mOrder(std::move(order)), mFormat(clip.FormatOf({.format = format}))
{
    if (delivery == Delivery::Synchronous || !clip.Info().supportsAsyncFrames) return;
    mAsync.emplace(clip);
    mWindow = RequestsToKeepAhead(mFormat);
}

std::optional<DeliveredFrame> FrameReader::Next()
{
    RequestAhead();
    if (mPending.empty()) return std::nullopt;

    std::list<Pending> oldest;
    oldest.splice(oldest.end(), mPending, mPending.begin());
    return DeliveredFrame{oldest.front().request.index, Collect(oldest.front())};
}

void FrameReader::RequestAhead()
{
    while (mPending.size() < mWindow && !mOrder.IsEmpty()) {
        const int32_t index = mOrder.Pop();
        const bool isBackwards =
            mLastRequested ? *mLastRequested - 1 == index : !mOrder.IsEmpty() && mOrder.Front() == index - 1;
        mLastRequested = index;

        const FrameRequest request{
            .index = index, .format = mFormat, .playbackRate = isBackwards ? -1.0 : 1.0};
        Pending& pending = mPending.emplace_back(mClip.Pool(), request);
        // A refused request is one more that ends without its frame, and nothing reports it.
        if (mAsync) pending.isRefused = mAsync->Initiate(request) != HostResult::Ok;
    }
}

Pln::PlenarPtr FrameReader::Collect(Pending& pending)
{
    if (!mAsync) return mClip.ReadFrame(pending.request);

    Pln::PlenarPtr frame = pending.isRefused ? nullptr : mAsync->Await(pending.request);
    if (!frame) {
        ++mFallbacks;
        frame = mClip.ReadFrame(pending.request);
    }
    pending.claim.Discard();
    return frame;
}

} // namespace Client
