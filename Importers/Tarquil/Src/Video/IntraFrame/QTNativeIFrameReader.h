// The reader of codecs whose every sample is a whole picture, so that a frame takes one read and one decode
// and any number of frames can be under way at once.
#pragma once

#include "CanonRawMetadata.h"
#include "DNxFormats.h"
#include "IFrameDecodeRequest.h"
#include "ProResFormats.h"
#include "ProResRawMessages.h"
#include "QueuedVideoReader.h"

#include <Brasque/FrameHeaders.h>

namespace Tarquil {

class QTNativeIFrameReader final : public QueuedVideoReader {
public:
    using QueuedVideoReader::QueuedVideoReader;

    void Quiet() override;
    HostResult GetInfo(const FileAccessRec& file, imFileInfoRec8& info, QT::SampleScope scope,
                       StreamDecisions& decisions) override;

    HostResult OnSelectClipFrameDescriptor(FrameDescriptorRec& record) override;
    HostResult GetColorSpace(int32_t index, ColorSpaceRec& record) const override;
    HostResult GetColorSpaceFromOpaqueData(const void* settings, ColorSpaceRec& record) const override;
    bool GetAsShotSourceSettings(std::span<uint8_t> settings) override;

    HostResult GetSourceVideo(const imSourceVideoRec& request, Delivery delivery) override;
    void PrepareAsyncIO() override;
    HostResult InitiateAsyncIO(const imSourceVideoRec& request) override;
    HostResult CancelAsyncIO(const imSourceVideoRec& request) override;

private:
    // In QTNativeIFrameReader_GetInfo.cpp
    bool SupportsCodec(const QT::TrackRef& track, FourCC codec) const override;
    std::vector<HostPixelFormat> DeterminePixelFormats() override;
    std::vector<HostPixelFormat> DetermineProResFormats();
    std::vector<HostPixelFormat> DetermineDNxFormats();
    std::vector<vmxSEIColorCodesRec> DetermineColorSpaces() const override;
    bool HasRawColorSpaces() const;
    DNxHDAlphaType GetLegacyAlphaType(const AvidQTMetaHelper& meta) const;
    void DescribeDNx(imFileInfoRec8& info, StreamDecisions& decisions);
    std::optional<Brasque::CineformHeaderInfo> GetCineFormHeaderInfo();
    bool DescribeCineForm(imFileInfoRec8& info);
    void DescribeProResRaw(imFileInfoRec8& info);
    void SetAlphaType(imFileInfoRec8& info, bool hasAlpha);

    // In QTNativeIFrameReader.cpp
    struct BuiltRequest {
        HostResult result = HostResult::Ok;
        std::shared_ptr<IFrameDecodeRequest> request{}; // null unless the result is Ok
    };
    BuiltRequest InitiateIO(const imSourceVideoRec& request, Brasque::DecodeMode mode);
    BuiltRequest BuildRequest(const imSourceVideoRec& request);
    IFrameDecodeRequestParams MakeRequestParams(const imSourceVideoRec& request, int32_t frame,
                                                SampleLocation sample);
    BuiltRequest BuildCanonRequest(IFrameDecodeRequestParams params);
    bool CheckDecoderState(HostPixelFormat format);
    AvcIntraStreamInfo GetStreamInfoFor(HostPixelFormat format);
    void ClassifyAvcIntraStream(std::span<const uint8_t> accessUnit = {});
    CanonRawMetadata* LoadCanonRawMetadata();
    Brasque::CompressedSample ReadFirstSample();
    DecodeQueuePtr MakeDecodeQueue() override;
    zebcore::utility::Guid CalculateRequestIdentifier(const imSourceVideoRec& request) const override;

    // What the information call found.
    QT::SampleScope mSampleScope = QT::SampleScope::Shown;
    ProResPixelFormats mProResFormats;
    DNxPixelFormats mDNxFormats;

    SharedReader mSharedReader{mPoolID};
    ProResRawReminder mProResRawReminder;

    // Made on first use, under the reader lock.
    Ost::BinaryDataPtr mSampleDescription; // of the track's first description; empty while it can't be had
    Brasque::DecoderStatePtr mDecoderState;
    std::optional<AvcIntraStreamInfo> mStreamInfo;
    std::optional<CanonRawMetadata> mCanonMetadata;
    // The records that GetAsShotSourceSettings answered first, which it answers from then on.
    Ost::BinaryData mCanonAsShot;
    Ost::BinaryData mProResRawAsShot;
};

} // namespace Tarquil
