/*
 * Serves one frame request in two stages. ReadFromDisk loads the head of the plan into
 * mSampleData; DoCPUProcessing then either wraps the compressed sample as it is or has the shared
 * decoder state draw the samples still needed. The plan is only a forecast, so DecodeRun asks the
 * state again under the decode lock, and TakeSample goes back to the file for whatever wasn't
 * loaded. Frames enter the cache along the way, and the requested one also becomes the result.
 */
#include "QTAnimDecodeRequest.h"

#include "Diagnostics.h"
#include "PixelDescription.h"
#include "RecursiveLock.h"

#include <Ostrel/PixelFormats.h>

#include <algorithm>
#include <climits>

#define ANIM_TRACE(level, ...) IMPORTER_TRACE("QTAnimDecodeRequest", level, __VA_ARGS__)

namespace Tarquil {

namespace {

using Importer::Frame;
using zebcore::allocator::RecycledMemoryPtr;

// Many requests may wait between their two stages at once.
constexpr size_t kReadAheadBytes = size_t{8} << 20;

// How far from the requested frame others are cached. Any more would only push each other out again.
int64_t CachingReach(const FrameFormat& format)
{
    constexpr size_t kMostBytes = size_t{256} << 20;
    constexpr size_t kMostFrames = 1024;
    // The decoder delivers four samples a pixel; a pass-through frame has no size of its own.
    constexpr size_t kSamplesPerPixel = 4;
    const size_t sampleBits =
        Importer::PixelDescription::BitsPerChannel(Ost::SDKToKlsPixelFormat(format.pixelFormat));
    const size_t frameBytes =
        kSamplesPerPixel * sampleBits / CHAR_BIT * std::max(format.width, 0) * std::max(format.height, 0);
    // At 1920 by 1080 and 8 bits a sample, a frame takes 8,294,400 bytes and the reach is 32
    // frames. A frame size of 0 counts as 1 byte, which avoids a division by zero and ends at the
    // cap of 1024.
    return static_cast<int64_t>(std::min(kMostBytes / std::max<size_t>(frameBytes, 1), kMostFrames));
}

} // namespace

// The target sample is looked up through mState, as the parameter has been moved from by then.
// mState must therefore stay declared before mTargetSample.
QTAnimDecodeRequest::QTAnimDecodeRequest(zebcore::threads::ExecutorPtr executor,
                                         std::shared_ptr<QTAnimDecoderState> state,
                                         const RequestedFrame& requested, IndexRange plan,
                                         const imSourceVideoRec& record)
    : GroupDecodeRequest(std::move(executor), requested),
      mState(std::move(state)),
      mTargetSample(mState->GetSampleForFrame(requested.index)),
      mPlan(plan),
      mFrameTime(record.frameTime),
      mSettings(record.Settings())
{}

Status QTAnimDecodeRequest::InitiateIO(Completion completion)
{
    ANIM_TRACE(8, "InitiateIO Sample requested: ", mTargetSample);
    return GroupDecodeRequest::InitiateIO(std::move(completion));
}

Status QTAnimDecodeRequest::Cancel()
{
    ANIM_TRACE(8, "Cancel issued for frame ", mTargetSample);
    // The next plan must not build on a sample that may never be decoded.
    mState->ForgetSampleIfLast(mTargetSample);
    return Status::Ok;
}

// ---- The read stage

Status QTAnimDecodeRequest::ReadFromDisk()
{
    if (IsCancelled()) {
        ANIM_TRACE(8, "ReadFromDisk(): skipping read request for cancelled frame ", mTargetSample);
        return Status::Ok;
    }
    if (FindRequestedFrame()) {
        ANIM_TRACE(8, "Cache hit during ReadFromDisk(): ", mTargetSample, ", aborting decode request");
        return Status::AlreadyCached;
    }

    size_t bytes = 0;
    // The limit is tested before each read, so the first planned sample is loaded whatever its
    // size, and the last may overshoot. There are no gaps: place n holds sample mPlan.first + n,
    // as TakeSample expects.
    for (int32_t sample = mPlan.first; sample < mPlan.end && bytes < kReadAheadBytes; ++sample) {
        const RecycledMemoryPtr& block = mSampleData.emplace_back(ReadSample(sample));
        if (!block) return Status::Failed;
        bytes += block->Capacity();
    }
    return Status::Ok;
}

RecycledMemoryPtr QTAnimDecodeRequest::ReadSample(int32_t sample) const
{
    ANIM_TRACE(8, "Initiating read for storage frame ", sample);
    return mState->ReadSample(sample);
}

RecycledMemoryPtr QTAnimDecodeRequest::TakeSample(int32_t sample)
{
    const int32_t place = sample - mPlan.first;
    // The block is moved out, which is enough because a run asks for each sample once. With a plan
    // from 10 and three blocks loaded, sample 12 is at place 2, while 9 and 13 come from the file.
    return place >= 0 && place < std::ssize(mSampleData) ? std::move(mSampleData[place]) : ReadSample(sample);
}

// ---- The CPU stage

Status QTAnimDecodeRequest::DoCPUProcessing()
{
    const bool isPassThrough =
        Importer::PixelDescription::IsPassThrough(Ost::SDKToKlsPixelFormat(mRequested.format.pixelFormat));
    const Status status = isPassThrough ? CacheCompressedFrame() : DecodeRun();
    Reset();
    return status;
}

Status QTAnimDecodeRequest::DecodeRun()
{
    // Held for the whole run: a delta sample is drawn over the picture left by the one before, and
    // another request's sample in between would spoil it.
    const Importer::RecursiveLock lock(mState->DecodeLock(), "QTAnimDecodeRequest::DoCPUProcessing");
    // An earlier run may have passed the frame since the read stage looked.
    if (FindRequestedFrame()) return Status::Ok;

    ANIM_TRACE(8, "DoCPUProcessing() :Sending Decode request for Sample Number ", mTargetSample);
    const IndexRange run = mState->SamplesNeededFor(mTargetSample);
    Status status = Status::Ok;
    for (int32_t sample = run.first; sample < run.end && status == Status::Ok; ++sample)
        status = DecodeSample(sample);
    return status == Status::Failed ? ReportDecodeFailure() : status;
}

Status QTAnimDecodeRequest::DecodeSample(int32_t sample)
{
    const RecycledMemoryPtr data = TakeSample(sample);
    if (!data) return Status::Failed;

    // Every sample is drawn into a frame. Those of samples whose frames aren't cached share one.
    const bool isKept = sample == mTargetSample || FramesToCache(sample).Count() > 0;
    // A kept frame goes into the cache and needs a buffer of its own. mPassedFrame is created once
    // and drawn over by each passing sample.
    Frame kept;
    Frame& frame = isKept ? kept : mPassedFrame;
    if (!frame) frame = Frame::Create(mRequested.format, mRequested.aspect, mRequested.colorSpace);
    if (!frame) return Status::NoFrameBuffer;
    if (!mState->Decode(sample, *data, mRequested.format, frame)) return Status::Failed;
    if (isKept) CacheFrames(sample, std::move(kept));
    return Status::Ok;
}

Status QTAnimDecodeRequest::ReportDecodeFailure() const
{
    ANIM_TRACE(8, "DoCPUProcessing() : Failed for Sample Number ", mTargetSample);
    // A synchronous caller gets the failure itself. Otherwise the report to the host takes its
    // place, and the request ends with Ok.
    if (IsSynchronous()) return Status::Failed;
    Importer::ReportFrameFailure(mRequested.pool, mFrameTime, mRequested.format, mSettings.Bytes());
    return Status::Ok;
}

Status QTAnimDecodeRequest::CacheCompressedFrame()
{
    if (mPlan.Count() != 1 && mState->GetKeyframeForSample(mTargetSample) != mTargetSample) {
        ANIM_TRACE(5, "Custom Pixel Format is supported only for I-Frame only media");
        return Status::Failed;
    }
    const RecycledMemoryPtr data = TakeSample(mTargetSample);
    if (!data) return Status::Failed;
    Frame frame = mRequested.MakeCompressedFrame(data->Bytes());
    if (!frame) return Status::NoFrameBuffer;
    CacheFrames(mTargetSample, std::move(frame), Importer::kCompressedKind);
    return Status::Ok;
}

IndexRange QTAnimDecodeRequest::FramesToCache(int32_t sample) const
{
    const IndexRange frames = mState->GetFramesForSample(sample);
    const int64_t reach = CachingReach(mRequested.format);
    // The sums are 64-bit so that index plus reach can't overflow. For a sample lasting frames 0
    // to 999, request 500 and reach 32 give 468 up to, not including, 533. Out of reach, the end
    // falls below the start, which Count takes as 0.
    return {static_cast<int32_t>(std::max<int64_t>(frames.first, mRequested.index - reach)),
            static_cast<int32_t>(std::min<int64_t>(frames.end, mRequested.index + reach + 1))};
}

// The requested frame goes in last, so that it is the last to be pushed out.
void QTAnimDecodeRequest::CacheFrames(int32_t sample, Frame frame, uint32_t kind)
{
    const auto cacheAs = [&](int32_t index) {
        ANIM_TRACE(8, "DoCPUProcessing() : Caching Frame Number ", index);
        Importer::FrameCache::Add(mRequested.KeyOf(index, kind), frame);
    };
    const IndexRange frames = FramesToCache(sample);
    for (int32_t index = frames.first; index < frames.end; ++index)
        if (index != mRequested.index) cacheAs(index);
    if (sample != mTargetSample) return;
    // Added apart from the loop, so the requested frame is cached even if the range doesn't hold
    // it. SetResult moves the frame away and has to come after.
    cacheAs(mRequested.index);
    SetResult(std::move(frame));
}

} // namespace Tarquil

#undef ANIM_TRACE
