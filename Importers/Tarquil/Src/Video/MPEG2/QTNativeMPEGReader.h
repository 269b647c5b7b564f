// The reader of long-GOP MPEG-2: HDV, XDCAM and 'm2v1'. Besides decoded frames it offers the stream's
// description ('@MIX') and its coded pictures ('@M40' or '@M42').
#pragma once

#include "QTNativeGroupReader.h"

namespace Tarquil {

struct DecoderState;
class MPEGDecodeRequest;

// False also for an MPEG-2 track whose pictures can't all be reached; that one is left to the host.
bool IsMPEGTrack(const QT::IQTTrack& track);

class QTNativeMPEGReader final : public QTNativeGroupReader {
public:
    QTNativeMPEGReader(const HostParams* host, PoolID poolID, QT::MovieRef movie);

    // Defers the video unless its first frame decodes, or did so in an earlier run.
    HostResult GetInfo(const FileAccessRec& file, imFileInfoRec8& info, QT::SampleScope scope,
                       StreamDecisions& decisions) override;
    FourCC GetCodecType() const override { return "MPEG"_fourcc; }
    std::optional<FieldType> GetFieldType() const override;

    HostResult GetSourceVideo(const imSourceVideoRec& request, Delivery delivery) override;
    HostResult InitiateAsyncIO(const imSourceVideoRec& request) override;
    HostResult StopAsyncIO() override;

    // A frame of the clip that decodes by itself: with scan the next one, otherwise the one this depends on.
    std::optional<int32_t> FindDecodableFrame(int32_t frame, bool scan);

private:
    bool SupportsCodec(const QT::TrackRef& track, FourCC codec) const override;
    std::vector<HostPixelFormat> DeterminePixelFormats() override;
    zebcore::utility::Guid CalculateRequestIdentifier(const imSourceVideoRec& request) const override;
    DecodeQueuePtr MakeDecodeQueue() override;

    std::shared_ptr<DecoderState> Init();
    // Null when the media file doesn't open.
    std::shared_ptr<MPEGDecodeRequest> MakeRequest(const RequestedFrame& requested);
    Importer::Frame ExportRawMPEGFrames(const RequestedFrame& requested);

    bool CanDecodeNatively(const std::u16string& path);
    std::optional<bool> TestNativeDecode();

    const zebcore::threads::ExecutorPtr mIOExecutor;
    std::shared_ptr<DecoderState> mDecoderState; // under the reader lock
};

} // namespace Tarquil
