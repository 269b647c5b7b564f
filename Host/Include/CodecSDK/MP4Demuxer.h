// The codec SDK's MP4 demultiplexer. It honours edits: frames are counted, in display order, among those that
// are shown, while coding order also counts those that shown ones need. A demultiplexer is for one thread at
// a time. The records are the SDK's, and only their named fields are read or written here.
#pragma once

#include <CodecSDK/BufStream.h>
#include <CodecSDK/Callbacks.h>
#include <CodecSDK/ImporterInfo.h>

#include <array>
#include <cstddef>
#include <cstdint>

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
    Packed<uint64_t> frameDuration; // in ticks, on average
    Packed<uint32_t> width;
    Packed<uint32_t> height;
    Packed<uint16_t> aspectNumerator; // of a pixel; 0 when the movie doesn't say
    Reserved<2> reserved1{};
    Packed<uint16_t> aspectDenominator;
    Reserved<6> reserved2{};
    Packed<uint32_t> flags;
};
ASSERT_OFFSET(VideoFormat, frameDuration, 8);
ASSERT_OFFSET(VideoFormat, width, 16);
ASSERT_OFFSET(VideoFormat, height, 20);
ASSERT_OFFSET(VideoFormat, aspectNumerator, 24);
ASSERT_OFFSET(VideoFormat, aspectDenominator, 28);
ASSERT_OFFSET(VideoFormat, flags, 36);

// Of the decoded sound.
struct AudioFormat {
    static constexpr uint32_t kIsFloat = 1;

    Packed<uint16_t> profile; // AAC's object type, less 1
    Packed<uint16_t> channelCount;
    Packed<uint32_t> sampleRate;
    Reserved<4> reserved0{};
    Packed<uint32_t> bitsPerSample;
    Reserved<12> reserved1{};
    Packed<uint32_t> flags;
};
ASSERT_OFFSET(AudioFormat, channelCount, 2);
ASSERT_OFFSET(AudioFormat, sampleRate, 4);
ASSERT_OFFSET(AudioFormat, bitsPerSample, 12);
ASSERT_OFFSET(AudioFormat, flags, 28);

// Given at creation. Without file access the demultiplexer opens the file by its path.
struct DemuxerSettings {
    Packed<const FileAccess*> fileAccess;
    Reserved<56> reserved0{};
};
static_assert(sizeof(DemuxerSettings) == 64);

struct DemuxerFileInfo {
    Packed<int32_t> streamCount;
    Reserved<84> reserved0{};
};
static_assert(sizeof(DemuxerFileInfo) == 88);

// What it points to lasts as long as the demultiplexer. The header of H.264 is its parameter sets after
// start codes, and the units of H.264 and HEVC samples follow four-byte lengths. AAC samples have ADTS
// headers.
struct DemuxerStreamInfo {
    Reserved<8> reserved0{};
    Packed<StreamType> type;
    Packed<const void*> format; // a VideoFormat or an AudioFormat
    Reserved<32> reserved1{};
    Packed<uint16_t> headerSize;
    Reserved<6> reserved2{};
    Packed<const uint8_t*> header;
    Reserved<12> reserved3{};
    Packed<uint64_t> sampleCount; // frames, or packets of sound
    Reserved<4> reserved4{};
    Packed<double> duration; // in seconds
    Reserved<4> reserved5{};
    Packed<const uint8_t*> hevcConfiguration;
    Reserved<56> reserved6{};
};
ASSERT_OFFSET(DemuxerStreamInfo, type, 8);
ASSERT_OFFSET(DemuxerStreamInfo, format, 12);
ASSERT_OFFSET(DemuxerStreamInfo, headerSize, 52);
ASSERT_OFFSET(DemuxerStreamInfo, header, 60);
ASSERT_OFFSET(DemuxerStreamInfo, sampleCount, 80);
ASSERT_OFFSET(DemuxerStreamInfo, duration, 92);
ASSERT_OFFSET(DemuxerStreamInfo, hevcConfiguration, 104);
static_assert(sizeof(DemuxerStreamInfo) == 168);

// The options of a new parser, by byte; their meanings are the library's.
using ParserSettings = std::array<uint8_t, 73>;

// A parser writes the samples of the stream into the output, which must outlive it.
struct DemuxerStreamSettings {
    Packed<uint32_t> streamIndex;
    Packed<bufstream*> output;
    Reserved<64> reserved0{};
};
static_assert(sizeof(DemuxerStreamSettings) == 76);

// Moves a parser to a picture, or to a packet of sound, or looks for one; the answers come back in it.
struct SeekRequest {
    Packed<uint32_t> parser;
    Packed<uint32_t> streamIndex;
    Packed<uint64_t> target;         // a frame in display order, or a packet
    Packed<uint32_t> keyFrame;       // found by a search, or the one that the target is decoded from
    Packed<uint32_t> keyCodingIndex; // of that key frame
    Reserved<8> reserved0{};
    Packed<uint32_t> frame; // as described
    Packed<uint32_t> codingIndex;
    Packed<uint64_t> fileOffset;
    uint8_t describes = 0;             // set for SeekInformation
    uint8_t findsNextKeyFrame = 0;     // the first after the target
    uint8_t findsPreviousKeyFrame = 0; // the last at or before it
    Reserved<61> reserved1{};
};
ASSERT_OFFSET(SeekRequest, target, 8);
ASSERT_OFFSET(SeekRequest, keyFrame, 16);
ASSERT_OFFSET(SeekRequest, keyCodingIndex, 20);
ASSERT_OFFSET(SeekRequest, frame, 32);
ASSERT_OFFSET(SeekRequest, codingIndex, 36);
ASSERT_OFFSET(SeekRequest, fileOffset, 40);
ASSERT_OFFSET(SeekRequest, describes, 48);
ASSERT_OFFSET(SeekRequest, findsNextKeyFrame, 49);
ASSERT_OFFSET(SeekRequest, findsPreviousKeyFrame, 50);
static_assert(sizeof(SeekRequest) == 112);

// One packet of a sound stream.
struct AudioSampleEntry {
    Reserved<8> reserved0{};
    Packed<int64_t> timeStamp; // where it is heard, in ticks; priming lies before 0
    Reserved<22> reserved1{};
    Packed<int64_t> value; // the library's own
};
ASSERT_OFFSET(AudioSampleEntry, timeStamp, 8);
ASSERT_OFFSET(AudioSampleEntry, value, 38);
static_assert(sizeof(AudioSampleEntry) == 46);

// Follows each sample into its stream, with the sample's flags.
struct SampleInfo {
    Reserved<12> reserved0{};
    uint8_t flags = 0;
    Reserved<69> reserved1{};
};
ASSERT_OFFSET(SampleInfo, flags, 12);
static_assert(sizeof(SampleInfo) == 82);

} // namespace CodecSDK

namespace CodecSDK::MP4Demux {

struct Demuxer;
using Parser = int32_t; // above 0

// The form of a function of the library that is given the demultiplexer, a number and a value. Which
// functions and numbers there are, and what they and the bytes of ParserSettings mean, are the library's own.
using OptionFunction = int32_t(Demuxer* demuxer, uint32_t option, const uint32_t* value);

// Every operation that fails says why through the callbacks. Null when there is no memory.
Demuxer* Create(const Callbacks& callbacks, uint32_t reserved, const DemuxerSettings* settings);
void Free(Demuxer* demuxer);
// 0 for success.
int32_t OpenFile(Demuxer* demuxer, uint32_t reserved, const char* utf8Path);
void CloseFile(Demuxer* demuxer);
int32_t GetFileInfo(Demuxer* demuxer, DemuxerFileInfo* info);
int32_t GetStreamInfo(Demuxer* demuxer, DemuxerStreamInfo* info, int32_t stream);

Parser NewParser(Demuxer* demuxer, const ParserSettings* settings);
void FreeParser(Demuxer* demuxer, Parser parser);
int32_t AddStream(Demuxer* demuxer, Parser parser, const DemuxerStreamSettings* settings);
// Delivers the next sample. Above 0 when it has, 0 at the end, negative when the sample can't be read.
int32_t Demux(Demuxer* demuxer, Parser parser, uint32_t first, uint32_t second);

// Moves the request's parser: to the key frame that the target is decoded from, which it answers, or to a
// packet of sound. With a search byte set it only looks for a key frame. 0 for success.
int32_t Seek(Demuxer* demuxer, SeekRequest* request);
// Describes the target frame in the request, whose describes byte must be set. 0 for success.
int32_t SeekInformation(Demuxer* demuxer, SeekRequest* request, void* record, uint32_t flags);
// The count goes in as the table's room and comes back as the entries written.
int32_t GetSampleTable(Demuxer* demuxer, Parser parser, uint32_t streamIndex, uint32_t* count,
                       AudioSampleEntry* table);

// One of the library's functions, by its number; null for a number that it doesn't know.
void* GetFunction(uint32_t function);

} // namespace CodecSDK::MP4Demux
