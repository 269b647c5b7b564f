// The codec SDK's MP4 demultiplexer. It honours edits: frames are counted, in display order, among those that
// are shown, while coding order also counts those that shown ones need. For one thread at a time.
#pragma once

#include <CodecSDK/BufStream.h>
#include <CodecSDK/Callbacks.h>
#include <CodecSDK/ImporterInfo.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace CodecSDK {

inline constexpr int64_t kDemuxerTicksPerSecond = 27'000'000;

enum class StreamType : uint32_t {
    Other = 0,
    MPEG4Visual = 4,
    H264 = 10,
    HEVC = 13,
    MPEG1Audio = 131,
    MPEG2Audio = 132,
    FirstAAC = 140,
    AAC = 141,
    LastAAC = 143,
    AC3 = 150,
    PCM = 201,
    DVDPCM = 210,
    TransportPCM = 212,
    AES3 = 213,
    MoviePCM = 230,
};

constexpr bool IsAAC(StreamType type)
{
    return type >= StreamType::FirstAAC && type <= StreamType::LastAAC;
}

struct VideoFormat {
    static constexpr uint32_t kHasHeader = 2;

    Reserved<8> reserved0{};
    uint64_t frameDuration = 0; // in ticks, on average
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectNumerator = 0; // of a pixel; 0 when the movie doesn't say
    uint32_t aspectDenominator = 0;
    Reserved<4> reserved1{};
    uint32_t flags = 0;
};
ASSERT_OFFSET(VideoFormat, width, 16);
ASSERT_OFFSET(VideoFormat, flags, 36);

// Of the decoded sound.
struct AudioFormat {
    static constexpr uint32_t kIsFloat = 1;

    uint16_t profile = 0; // AAC's object type, less 1
    uint16_t channelCount = 0;
    uint32_t sampleRate = 0;
    Reserved<4> reserved0{};
    uint32_t bitsPerSample = 0;
    Reserved<12> reserved1{};
    uint32_t flags = 0;
};
ASSERT_OFFSET(AudioFormat, bitsPerSample, 12);
ASSERT_OFFSET(AudioFormat, flags, 28);

// What it points to lasts as long as the demultiplexer. The header of H.264 and HEVC is their parameter sets
// after start codes; the units of their samples follow four-byte lengths. AAC samples have ADTS headers.
struct StreamInfo {
    StreamType type{};
    const VideoFormat* video = nullptr;
    const AudioFormat* audio = nullptr;
    std::span<const uint8_t> header{};
    uint64_t sampleCount = 0; // frames, or packets of sound
    double duration = 0;      // in seconds
    std::span<const uint8_t> hevcConfiguration{};
};

struct SampleEntry {
    int64_t duration = 0; // in ticks, rounded up; of all that the packet decodes to
    // The sample frame at which the packet is heard, up to the next one's. Priming lies before frame 0, or
    // has the same position as the packet after it.
    int64_t position = 0;
};

// Follows each sample into its stream.
struct SampleInfo {
    static constexpr uint8_t kKeyFrame = 0x01;
    static constexpr uint8_t kEndsFrame = 0x04;

    Reserved<12> reserved0{};
    uint8_t flags = 0;
    Reserved<69> reserved1{};
};
ASSERT_OFFSET(SampleInfo, flags, 12);
static_assert(sizeof(SampleInfo) == 82);

enum class SeekKind {
    Move,            // the parser goes to the packet, or to the key frame that the frame is decoded from
    FindNextKey,     // the first after the frame
    FindPreviousKey, // the last at or before it
    Describe,
};

// Only keyFrame is set for a search, and nothing for sound.
struct SeekAnswer {
    uint32_t keyFrame = 0;
    uint32_t keyCodingIndex = 0;
    uint32_t frame = 0;
    uint32_t codingIndex = 0;
    uint64_t fileOffset = 0;
};

// Letting go of it frees its parsers and closes the file. Failures are reported through the callbacks.
class MP4Demuxer {
public:
    using Parser = int32_t; // above 0

    // Without file access it opens the path itself.
    static std::unique_ptr<MP4Demuxer> Create(const Callbacks& callbacks, const FileAccess* access);
    virtual ~MP4Demuxer() = default;

    virtual bool Open(const std::string& path) = 0;
    virtual int32_t GetStreamCount() const = 0;
    virtual std::optional<StreamInfo> DescribeStream(int32_t stream) const = 0;

    // A parser writes the samples of its one stream into the output, which must outlive it.
    virtual Parser NewParser() = 0;
    virtual bool AddStream(Parser parser, int32_t stream, bufstream& output) = 0;
    // Delivers the next sample. Above 0 when it has, 0 at the end, negative when the sample can't be read.
    virtual int32_t Step(Parser parser) = 0;
    virtual std::optional<SeekAnswer> Seek(Parser parser, SeekKind kind, uint64_t target) = 0;
    // Empty for pictures.
    virtual std::vector<SampleEntry> GetSampleTable(Parser parser) const = 0;
};

} // namespace CodecSDK
