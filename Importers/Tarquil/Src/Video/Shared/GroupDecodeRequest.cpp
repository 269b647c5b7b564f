/*
 * Takes the request for one frame through a read that blocks and a CPU stage. On the queue,
 * InitiateIO posts the read to the executor and the completion passes its status on; DecodeNow
 * instead runs both stages on the calling thread and takes the frame from mResult. RequestedFrame
 * supplies the keys and formats for the cache look-ups.
 */
#include "GroupDecodeRequest.h"

#include <algorithm>

namespace Tarquil {

using Importer::Frame;

// A size of 0 x 0 would find a frame of any size.
std::vector<FrameFormat> RequestedFrame::FormatsToFind(std::span<const FrameFormat> otherFormats) const
{
    std::vector formats{format};
    std::ranges::copy_if(otherFormats, std::back_inserter(formats),
                         [](const FrameFormat& other) { return other.width != 0 && other.height != 0; });
    return formats;
}

Frame RequestedFrame::FindInCache(std::span<const FrameFormat> otherFormats) const
{
    return Importer::FrameCache::Find(KeyOf(index), FormatsToFind(otherFormats));
}

Frame RequestedFrame::FindPlainInCache(std::span<const FrameFormat> otherFormats) const
{
    return Importer::FrameCache::FindPlain(pool, index, FormatsToFind(otherFormats));
}

Frame RequestedFrame::MakeCompressedFrame(std::span<const uint8_t> bytes) const
{
    Frame frame = Frame::CreateCustom(format, aspect, bytes.size());
    // An empty frame has nowhere to copy to and is returned as it is.
    if (frame) std::ranges::copy(bytes, frame.Bytes().begin());
    return frame;
}

GroupDecodeRequest::GroupDecodeRequest(zebcore::threads::ExecutorPtr executor,
                                       const RequestedFrame& requested)
    : mRequested(requested), mExecutor(std::move(executor))
{}

Status GroupDecodeRequest::InitiateIO(Completion completion)
{
    // The task holds a weak pointer, so a request that is released before its turn is neither read
    // nor completed.
    mExecutor->Post([this, weak = weak_from_this(), completion = std::move(completion)] {
        auto alive = weak.lock();
        if (!alive) return;
        const Status status = ReadWithoutThrowing();
        // Once the queue has stopped, nothing else may hold the request and its buffers.
        alive.reset();
        // The task owns the completion, so this call doesn't need the request to be there still.
        completion(status);
    });
    return Status::Ok;
}

// The queue waits for the completion, whatever becomes of the read.
Status GroupDecodeRequest::ReadWithoutThrowing()
try {
    return ReadFromDisk();
} catch (const std::exception&) {
    return Status::Failed;
}

Status GroupDecodeRequest::CancelIO()
{
    mIsCancelled = true;
    return Cancel();
}

Status GroupDecodeRequest::DecodeNow(Frame& frame)
{
    // Set before the stages run, since SetResult drops the frame otherwise.
    mIsSynchronous = true;
    Status status = ReadFromDisk();
    if (!Failed(status)) status = DoCPUProcessing();
    frame = std::move(mResult);
    // The frame decides: with one, a failed stage still counts as success; without one, two good
    // stages count as failure.
    if (frame) return Status::Ok;
    return Failed(status) ? status : Status::Failed;
}

Frame GroupDecodeRequest::GetFrameFromCache(int32_t frame) const
{
    return Importer::FrameCache::Find(mRequested.KeyOf(frame), {&mRequested.format, 1});
}

bool GroupDecodeRequest::FindRequestedFrame()
{
    Frame frame = GetFrameFromCache(mRequested.index);
    if (!frame) return false;
    SetResult(std::move(frame));
    return true;
}

void GroupDecodeRequest::SetResult(Frame frame)
{
    if (mIsSynchronous) mResult = std::move(frame);
}

} // namespace Tarquil
