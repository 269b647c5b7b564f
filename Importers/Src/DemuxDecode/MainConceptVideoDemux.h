// What the demux-decode engine needs of a demultiplexer. Samples arrive in the installed buffers during the
// call that reads them. For one thread at a time.
#pragma once

#include "MPEGDecodeOptions.h"
#include "SampleBuffers.h"
#include "VideoStatus.h"

#include <CodecSDK/MP4Demuxer.h>

namespace tovrin {

using Importer::MPEGDecodeOptions;

struct VideoStreamInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitDepth = 0;
    uint16_t chromaFormat = 0;
    uint16_t dpbHint = 0;
    uint64_t frameDuration = 0;
    uint16_t aspectNumerator = 0;
    uint16_t aspectDenominator = 0;
    FourCC codec = "AVC "_fourcc;
    std::vector<uint8_t> header{};
    bool hasCropping = false;
    bool isInterlaced = false;
};

// All zeros for a file without sound.
struct AudioStreamFormat {
    CodecSDK::StreamType streamType{};
    int64_t length = 0; // in sample frames
    int64_t start = 0;  // where the first packet is heard, truncated to a sample frame
    int64_t samplesPerPacket = 0;
    CodecSDK::AudioFormat samples{};
};

// Where a frame is in both orders, and the key frame that it is decoded from.
struct SampleLocation {
    CodingIndex coding;
    DisplayIndex display;
    uint64_t position = 0;
    CodingIndex keyCoding;
    DisplayIndex keyDisplay;
};

// From a key frame to the frame before the next one.
struct FrameGroup {
    DisplayIndex start;
    DisplayIndex end;
};

class MainConceptVideoDemux {
public:
    enum class Stream { Video, Audio };
    enum class ReadMode : uint32_t { DropAll = 0, DropNonReference = 1, KeepAll = 2 };
    enum class Direction { Backward, Forward };

    virtual ~MainConceptVideoDemux() = default;

    // Without file access, the file is opened by its path.
    virtual VideoStatus Open(const MPEGDecodeOptions& options, const CodecSDK::FileAccess* access) = 0;
    virtual VideoStatus LoadIndex(const std::string& /*path*/) { return VideoStatus::Ok; }
    virtual VideoStatus SaveIndex(const std::string& /*path*/) { return VideoStatus::Ok; }
    // Above 0 for progress, 0 at the end, negative for an error.
    virtual int32_t DemuxStep(Stream stream) = 0;
    // To a packet of the sound.
    virtual bool Seek(int64_t packet) = 0;
    // To the key frame that the target is decoded from, which it answers. Lets go of videoSamples.
    virtual CodingIndex SeekToFrame(DisplayIndex target) = 0;
    virtual VideoStatus SeekToStart() = 0;
    virtual FrameGroup FindPreviousReferenceFrame(DisplayIndex target) = 0;
    virtual bool QueryFlag() const = 0;
    virtual VideoStatus GetStreamInfo(VideoStreamInfo& info) = 0;
    virtual VideoStatus GetAudioFormat(AudioStreamFormat& format) = 0;
    virtual VideoStatus ReadFrame(ReadMode mode) = 0;
    // Whether the last video sample was dropped.
    virtual bool IsSamplePending() const = 0;
    virtual bool IsNonReferencePicture(std::span<const uint8_t> sample) const = 0;
    // Puts lengths in place of the start codes in an H.264 sample whose first unit alone has a length.
    virtual void FixFrameData(std::span<uint8_t> sample) = 0;
    virtual std::optional<SampleLocation> SeekInfo(DisplayIndex target) = 0;
    virtual std::optional<DisplayIndex> FindKeyFrame(DisplayIndex frame, Direction direction) = 0;
    virtual bool IsHEVC() const { return false; }
    virtual bool IsMPEG4Visual() const { return false; }
    // While set, no sample is dropped or fixed.
    virtual void SetKeepAllSamples(bool keep) = 0;
    virtual bool KeepAllSamples() const { return false; }
    virtual bool HasEncoderSignature() const = 0;
    // The sound's packets, and the SDK's own value of each; -1 for an index that isn't there.
    virtual int64_t GetAudioSampleCount() const = 0;
    virtual int64_t GetAudioSampleValue(int64_t index) const = 0;
    // The sample frame at which the packet is heard, from its time; nothing for an index that isn't there.
    virtual std::optional<int64_t> GetAudioSamplePosition(int64_t index) const = 0;
    virtual uint32_t GetFrameCount() const = 0;

    SampleBufferPtr videoSamples;
    SampleBufferPtr audioSamples;
};

// Null for a path whose extension isn't that of an MP4 or QuickTime file.
std::shared_ptr<MainConceptVideoDemux> CreateVideoDemux(const std::u16string& path);

} // namespace tovrin
