/*
 * Turns a host request into a description of the frame that it asks for, and hands a finished
 * frame to the host.
 */
#include "QTNativeGroupReader.h"

namespace Tarquil {

std::optional<RequestedFrame> QTNativeGroupReader::Describe(const imSourceVideoRec& request) const
{
    const std::optional<int32_t> index = TimeToFrameIndex(request.frameTime);
    if (!index) return std::nullopt;
    return RequestedFrame{.identifier = CalculateRequestIdentifier(request),
                          .pool = mPoolID,
                          .index = *index,
                          .format = GetOutputFormat(request),
                          .aspect = mVideo.PixelAspect(),
                          .colorSpace = request.colorSpace};
}

int32_t QTNativeGroupReader::FrameCount() const
{
    // A partial last frame isn't counted: a duration of 1050 with frames of 100 gives 10.
    return mVideo.isStill ? 1 : static_cast<int32_t>(mVideo.duration / int64_t{mVideo.frameDuration});
}

void QTNativeGroupReader::Deliver(Importer::Frame frame, const imSourceVideoRec& request, Delivery delivery)
{
    // Release passes the ownership to the host's slot; for another delivery the slot is left
    // alone.
    if (delivery == Delivery::ToCaller) *request.outFrame.Get() = frame.Release();
}

} // namespace Tarquil
