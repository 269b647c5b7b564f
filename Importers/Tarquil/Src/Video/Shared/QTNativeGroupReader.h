// What the readers of frames that depend on other frames have in common.
#pragma once

#include "GroupDecodeRequest.h"
#include "QueuedVideoReader.h"

namespace Tarquil {

class QTNativeGroupReader : public QueuedVideoReader {
public:
    using QueuedVideoReader::QueuedVideoReader;

protected:
    // Empty when the host gives no frame rate.
    std::optional<RequestedFrame> Describe(const imSourceVideoRec& request) const;

    // A still image has one.
    int32_t FrameCount() const;

    static void Deliver(Importer::Frame frame, const imSourceVideoRec& request, Delivery delivery);
};

} // namespace Tarquil
