// The demux-decode engine: decodes the H.264, HEVC or MPEG-4 pictures and the AAC sound of one MP4 or
// QuickTime file. It is for one thread at a time, and its destructor waits for the frames in flight.
#pragma once

#include "DemuxAudio.h"
#include "FramePlanner.h"
#include "GopRatio.h"

namespace tovrin {

class MainConceptVideoDemuxDecode {
public:
    // Null while a hundred are alive.
    static std::shared_ptr<MainConceptVideoDemuxDecode> Create();
    explicit MainConceptVideoDemuxDecode(LiveCount place) : mPlace(std::move(place)) {}

    // ---- Setting up. The options, and the context of the file access, must outlive the engine.

    VideoStatus InitFromFile(const MPEGDecodeOptions& options, const std::u16string& path,
                             const CodecSDK::FileAccess* access);
    VideoStatus InitFromFileAndIndex(const MPEGDecodeOptions& options, const std::u16string& path,
                                     const std::u16string& indexPath, const CodecSDK::FileAccess* access);
    VideoStatus SaveIndex(const std::u16string& indexPath);

    // No frame is decoded without a mapper.
    void SetFrameMapper(FrameMapper mapper) { mPlanner.SetFrameMapper(std::move(mapper)); }
    void SetFramePostProcessor(FramePostProcessor processor)
    {
        mPending->SetPostProcessor(std::move(processor));
    }
    // VideoToolbox or MainConcept, set before initialisation, is tried before the graphics cards.
    void SetDecoderVendor(Brasque::CodecVendor vendor) { mSession.SetVendor(vendor); }
    void SetMinRepositionDistance(uint32_t frames) { mMinRepositionDistance = frames; }
    void SetGuid(const zebcore::utility::Guid& guid) { mGuid = guid; }

    // ---- Pictures

    // The frame gives the size and format. A request that waits fills it, or replaces it with the cache's
    // frame, or empties it when its sample is damaged; so never pass the same frame to two such requests.
    VideoStatus DecodeFrame(const FrameRequest& request, Importer::Frame& frame);
    bool IsFramePending(DisplayIndex display, int32_t width, int32_t height) const
    {
        return mPending->IsFramePending(display, {width, height});
    }
    DisplayIndex UpdateGopRatio(DisplayIndex wanted, const PlayRecord& play)
    {
        return mGopRatio.Update(mIndex, wanted, play);
    }
    bool NeedsReposition(CodingIndex key, CodingIndex lowest) const
    {
        return mPlanner.NeedsReposition(key, lowest);
    }
    VideoStatus SeekToKeyFrame(DisplayIndex frame) { return mPlanner.SeekToKeyFrame(frame); }
    bool ReconfigureDecompressor(int32_t first, int32_t second)
    {
        return mSession.ReconfigureDecompressor(first, second);
    }

    // ---- Sound

    HostResult InitAudio(imFileInfoRec8& info) { return mAudio.InitAudio(info); }
    HostResult GetAudio(const imImportAudioRec7& request) { return mAudio.GetAudio(request); }

    // ---- The stream

    uint16_t GetBitDepth() const;
    bool IsInterlaced() const;
    bool IsCroppingInfoPresent() const;
    uint32_t GetNumFrames() const;
    int32_t GetDisplayWidth() const { return mIndex.DisplayWidth(); }
    int32_t GetDisplayHeight() const { return mIndex.DisplayHeight(); }
    uint16_t GetDpbHint() const { return mIndex.video.dpbHint; }

    // ---- The decoder

    // These six are 0 from initialisation to the first request.
    int32_t GetDecodeWidth() const { return mSession.Format().frame.width; }
    int32_t GetDecodeHeight() const { return mSession.Format().frame.height; }
    HostPixelFormat GetDecodePixelFormat() const { return mSession.Format().frame.pixelFormat; }
    uint32_t GetAspectNumerator() const { return mSession.Format().aspect.numerator; }
    uint32_t GetAspectDenominator() const { return mSession.Format().aspect.denominator; }
    int32_t GetDecodeResolution() const { return mSession.Format().resolution; }

    CodingIndex GetLastDecodedCodingIndex() const { return mIndex.position.lastDecoded; }
    size_t GetPendingFrameCount() const { return mPending->Count(); }
    Brasque::DecompressorPtr GetDecompressor() const { return mSession.Decompressor(); }
    Brasque::CodecVendor GetDecoderVendor() const { return mSession.Vendor(); }
    bool IsNvidiaDecoder() const { return GetDecoderVendor() == Brasque::CodecVendor::Nvidia; }
    uint32_t GetMinRepositionDistance() const { return mMinRepositionDistance; }
    const zebcore::utility::Guid& GetGuid() const { return mGuid; }

private:
    static constexpr uint32_t kUsualMinRepositionDistance = 30;

    VideoStatus InitDemuxer(const MPEGDecodeOptions& options, const std::u16string& path,
                            const CodecSDK::FileAccess* access);
    VideoStatus Serve(const FrameRequest& request, Importer::Frame& frame);
    VideoStatus AdmitRequest(const FrameRequest& request);
    VideoStatus DecodeGroup(const FrameRequest& request, Importer::Frame& frame);
    VideoStatus AwaitGroup(Importer::Frame& frame);

    LiveCount mPlace;
    VideoIndex mIndex;
    std::shared_ptr<PendingFrames> mPending = std::make_shared<PendingFrames>();
    DecoderSession mSession{mIndex, *mPending};
    FramePlanner mPlanner{mIndex, mSession, *mPending};
    GopRatio mGopRatio;
    DemuxAudio mAudio{mIndex};
    uint32_t mMinRepositionDistance = kUsualMinRepositionDistance;
    zebcore::utility::Guid mGuid; // the owner's
};

} // namespace tovrin
