// The demultiplexer for MP4 and QuickTime files, over the codec SDK's.
#pragma once

#include "BufstreamFifoAdapter.h"
#include "MainConceptVideoDemux.h"

namespace tovrin {

class MainConceptVideoDemuxMP4 final : public MainConceptVideoDemux {
public:
    explicit MainConceptVideoDemuxMP4(std::u16string path);

    VideoStatus Open(const MPEGDecodeOptions& options, const CodecSDK::FileAccess* access) override;
    int32_t DemuxStep(Stream stream) override;
    bool Seek(int64_t packet) override;
    CodingIndex SeekToFrame(DisplayIndex target) override;
    VideoStatus SeekToStart() override;
    FrameGroup FindPreviousReferenceFrame(DisplayIndex target) override;
    bool QueryFlag() const override { return true; }
    VideoStatus GetStreamInfo(VideoStreamInfo& info) override;
    VideoStatus GetAudioFormat(AudioStreamFormat& format) override;
    VideoStatus ReadFrame(ReadMode mode) override;
    bool IsSamplePending() const override { return mSamplePending; }
    bool IsNonReferencePicture(std::span<const uint8_t> sample) const override;
    void FixFrameData(std::span<uint8_t> sample) override;
    std::optional<SampleLocation> SeekInfo(DisplayIndex target) override;
    std::optional<DisplayIndex> FindKeyFrame(DisplayIndex frame, Direction direction) override;
    bool IsHEVC() const override { return mVideo.info.type == CodecSDK::StreamType::HEVC; }
    bool IsMPEG4Visual() const override { return mVideo.info.type == CodecSDK::StreamType::MPEG4Visual; }
    void SetKeepAllSamples(bool keep) override { mKeepAllSamples = keep; }
    bool KeepAllSamples() const override { return mKeepAllSamples; }
    bool HasEncoderSignature() const override { return mHasEncoderSignature; }
    int64_t GetAudioSampleCount() const override { return static_cast<int64_t>(mAudio.info.sampleCount); }
    int64_t GetAudioSampleValue(int64_t index) const override;
    uint32_t GetFrameCount() const override { return static_cast<uint32_t>(mVideo.info.sampleCount); }

private:
    static constexpr int32_t kNone = -1;

    struct Track {
        int32_t index = kNone;
        CodecSDK::MP4Demuxer::Parser parser = kNone;
        CodecSDK::StreamInfo info{};
        std::unique_ptr<BufstreamFifoAdapter> output{};
    };

    bool OpenFile(const CodecSDK::FileAccess* access);
    bool ChooseStreams(const MPEGDecodeOptions& options);
    bool AddParser(Track& track);
    bool ReadPictureFormat();
    std::optional<CodecSDK::SeekAnswer> Ask(const Track& track, CodecSDK::SeekKind kind, uint64_t target);

    template <auto kReceive>
    void MakeOutput(Track& track);
    uint32_t OnVideoSample(std::span<uint8_t> sample);
    uint32_t OnAudioSample(std::span<uint8_t> sample);
    static int32_t OnSampleInfo(bufstream* output, uint32_t offset, CodecSDK::AuxiliaryID id, void* data,
                                uint32_t size);

    std::u16string mPath;
    Track mVideo;
    Track mAudio;
    std::unique_ptr<CodecSDK::MP4Demuxer> mDemuxer; // after the outputs, which must outlive it
    VideoStreamInfo mCoded;                         // as the parameter sets have it
    std::vector<CodecSDK::SampleEntry> mAudioSampleTable;
    bool mHighBitDepthAllowed = false;
    bool mHasEncoderSignature = false;

    ReadMode mReadMode = ReadMode::KeepAll;
    bool mKeepAllSamples = false;
    bool mSamplePending = false;
    bool mSampleLost = false;
    bool mFrameComplete = false;

    bool mFixFrameDataEnabled = false;
    bool mFixChecked = false;
    bool mFixFound = false;
};

} // namespace tovrin
