// The demultiplexer for MP4 and QuickTime files, over the codec SDK's.
#pragma once

#include "BufstreamFifoAdapter.h"
#include "MainConceptVideoDemux.h"

namespace tovrin {

// Wraps one SDK demuxer and splits its file into a video and an audio Track, each with its own
// parser number and output adapter. Open supplies the options and the file access, after which
// DemuxStep or ReadFrame moves through the file and the seek methods reposition it. Samples are
// received by OnVideoSample and OnAudioSample, and what they concern is kept in members that the
// inline getters report without asking the SDK.
class MainConceptVideoDemuxMP4 final : public MainConceptVideoDemux {
public:
    // Has only the path to go on: options and file access arrive with Open, which reports failure
    // as a VideoStatus.
    explicit MainConceptVideoDemuxMP4(std::u16string path);
    ~MainConceptVideoDemuxMP4() override;
    // Declaring the copy operations deleted suppresses the implicit moves too, so an object and
    // its members keep their addresses for life.
    MainConceptVideoDemuxMP4(const MainConceptVideoDemuxMP4&) = delete;
    MainConceptVideoDemuxMP4& operator=(const MainConceptVideoDemuxMP4&) = delete;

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
    // Reads the stream description in mVideo, which is value-initialised, so the answer tells
    // nothing about the file until that has been filled in.
    bool IsHEVC() const override { return mVideo.Type() == CodecSDK::StreamType::HEVC; }
    bool IsMPEG4Visual() const override { return mVideo.Type() == CodecSDK::StreamType::MPEG4Visual; }
    void SetKeepAllSamples(bool keep) override { mKeepAllSamples = keep; }
    bool KeepAllSamples() const override { return mKeepAllSamples; }
    bool HasEncoderSignature() const override { return mHasEncoderSignature; }
    // The packets that have a position: none where the table came without a sound format.
    int64_t GetAudioSampleCount() const override { return std::ssize(mAudioPositions); }
    int64_t GetAudioSampleValue(int64_t index) const override;
    std::optional<int64_t> GetAudioSamplePosition(int64_t index) const override;
    uint32_t GetFrameCount() const override { return static_cast<uint32_t>(mVideo.info.sampleCount.Get()); }

private:
    // The initial value of both the stream index and the parser in a Track, so Parser must be able
    // to hold -1.
    static constexpr int32_t kNone = -1;

    using Parser = CodecSDK::MP4Demux::Parser;
    using Demuxer = CodecSDK::MP4Demux::Demuxer;

    struct Track {
        int32_t index = kNone;
        Parser parser = kNone;
        CodecSDK::DemuxerStreamSettings settings{};
        CodecSDK::DemuxerStreamInfo info{};
        std::unique_ptr<BufstreamFifoAdapter> output{};

        CodecSDK::StreamType Type() const { return info.type; }
        // A view that owns nothing: it is good only as long as the memory that info points to.
        std::span<const uint8_t> Header() const { return {info.header.Get(), info.headerSize.Get()}; }
    };
    // The record that the SDK is given with a request to describe a frame.
    struct SeekInformationRecord {
        Packed<uint32_t> codingIndex;
        Packed<uint32_t> frame;
        Packed<uint64_t> fileOffset;
        Packed<uint32_t> keyCodingIndex;
        Packed<uint32_t> keyFrame;
    };
    // The fields add up to 4 + 4 + 8 + 4 + 4 = 24 bytes, leaving no room for padding. A field
    // added or widened stops the build here.
    static_assert(sizeof(SeekInformationRecord) == 24);

    struct FreeDemuxer {
        void operator()(Demuxer* demuxer) const;
    };

    bool OpenFile();
    bool ChooseStreams(const MPEGDecodeOptions& options);
    bool AddParsers();
    bool AddStream(Track& track);
    bool ReadPictureFormat();
    const CodecSDK::VideoFormat* PictureFormat() const;
    const CodecSDK::AudioFormat* SoundFormat() const;
    enum class Question { Move, NextKeyFrame, PreviousKeyFrame, Describe };
    // The SDK's answer in the request.
    std::optional<CodecSDK::SeekRequest> Ask(const Track& track, uint64_t target, Question question);

    // The receiver is fixed at compile time. OnVideoSample and OnAudioSample share a signature, so
    // either can serve as the argument.
    template <auto kReceive>
    void MakeOutput(Track& track);
    uint32_t OnVideoSample(std::span<uint8_t> sample);
    uint32_t OnAudioSample(std::span<uint8_t> sample);
    // Static, so it has no object of its own: whatever it needs must be reached through its
    // arguments.
    static int32_t OnSampleInfo(bufstream* output, uint32_t offset, CodecSDK::AuxiliaryID id, void* data,
                                uint32_t size);

    std::u16string mPath;
    // Must outlive mDemuxer, as the outputs must. Members are destroyed in reverse order of
    // declaration, so it has to stay above it.
    CodecSDK::FileAccess mFileAccess{}; // the copy that the SDK reads through
    CodecSDK::DemuxerSettings mSettings{};
    CodecSDK::DemuxerFileInfo mFileInfo{};
    Track mVideo;
    Track mAudio;
    std::unique_ptr<Demuxer, FreeDemuxer> mDemuxer; // after the outputs, which must outlive it
    VideoStreamInfo mCoded;                         // as the parameter sets have it
    std::vector<CodecSDK::AudioSampleEntry> mAudioSampleTable;
    // Its size is what GetAudioSampleCount reports, however long mAudioSampleTable is.
    std::vector<int64_t> mAudioPositions; // of each packet, in samples, as the table's times place them
    bool mHighBitDepthAllowed = false;
    bool mHasEncoderSignature = false;

    ReadMode mReadMode = ReadMode::KeepAll;
    // Set from outside through SetKeepAllSamples, and held apart from mReadMode.
    bool mKeepAllSamples = false;
    bool mSamplePending = false;
    bool mSampleLost = false;
    bool mFrameComplete = false;

    bool mFixFrameDataEnabled = false;
    bool mFixChecked = false;
    bool mFixFound = false;
};

} // namespace tovrin
