// The reader of the QuickTime Animation tracks that the intra-frame reader doesn't take: those with delta
// frames, and those of other depths than 24 and 32.
#pragma once

#include "QTNativeGroupReader.h"

namespace Tarquil {

class QTAnimDecoderState;
struct AnimationTrack;

bool IsAnimationTrack(const QT::IQTTrack& track);

class QTNativeAnimReader final : public QTNativeGroupReader {
public:
    using QTNativeGroupReader::QTNativeGroupReader;

    HostResult GetInfo(const FileAccessRec& file, imFileInfoRec8& info, QT::SampleScope scope,
                       StreamDecisions& decisions) override;
    HostResult GetColorSpace(int32_t index, ColorSpaceRec& record) const override;

    HostResult GetSourceVideo(const imSourceVideoRec& request, Delivery delivery) override;
    HostResult InitiateAsyncIO(const imSourceVideoRec& request) override;
    HostResult CancelAsyncIO(const imSourceVideoRec& request) override;
    HostResult StopAsyncIO() override;

private:
    bool SupportsCodec(const QT::TrackRef& track, FourCC codec) const override;
    std::vector<HostPixelFormat> DeterminePixelFormats() override;
    DecodeQueuePtr MakeDecodeQueue() override;
    // Requests for the frames of one sample have the same identifier.
    zebcore::utility::Guid CalculateRequestIdentifier(const imSourceVideoRec& request) const override;
    int32_t SampleOf(const imSourceVideoRec& request) const;

    // False for a track without samples, which gets no queue.
    bool Init();
    AnimationTrack DescribeTrack() const;

    // Made with the queue, and to be used only by a thread that has seen the queue.
    std::shared_ptr<QTAnimDecoderState> mDecoderState;
    zebcore::threads::ExecutorPtr mIOExecutor; // runs both stages
};

} // namespace Tarquil
