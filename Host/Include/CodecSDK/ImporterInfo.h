// The information record of the codec SDK's file importer: what the caller asks of an open ("in"), and what
// the open found.
#pragma once

#include <HostSDK/Packed.h>

#include <cstdint>

namespace CodecSDK {

enum class AudioType : uint32_t {
    None = 0,
    MPEGLayer1 = 1,
    MPEGLayer2 = 2,
    MPEGLayer3 = 3,
    PCM = 4,
    AC3 = 5,
    AAC = 6,
    AACWithHeaders = 7,
    DTS = 8,
    DVDPCM = 10,
    AES3 = 11,
    BroadcastPCM = 12,
    BluRayPCM = 13,
    TransportPCM = 14,
    AMR = 15,
    AACPlus = 16,
    WMA = 17,
    RawPCM = 18,
    ALaw = 19,
    AIFF = 20,
    SignedPCM = 21,
    MuLaw = 22,
    ADPCM = 23,
    OtherADPCM = 24,
    Other = 25,
};

enum class Content : uint32_t { Everything = 0, AudioOnly = 4 };
enum class VideoType : uint32_t { Other = 0, MPEG2 = 1 };
enum class ChromaFormat : uint32_t { Unknown = 0, Chroma420 = 1, Chroma422 = 2, Chroma444 = 3 };
enum class Multiplex : uint32_t { Movie = 0, FirstOfMPEG2 = 2, LastOfMPEG2 = 5 };

// External I/O. A handle is positive; an open that fails answers -1. A seek answers 0, and a read the
// number of bytes that it got.
using OpenFunction = int32_t(void* context);
using SeekFunction = int32_t(void* context, int32_t handle, uint64_t position);
using ReadFunction = int32_t(void* context, int32_t handle, uint8_t* buffer, int32_t size);
using CloseFunction = void(void* context, int32_t handle);

struct FileAccess {
    OpenFunction* open = nullptr;
    OpenFunction* reopen = nullptr;
    SeekFunction* seek = nullptr;
    ReadFunction* read = nullptr;
    CloseFunction* close = nullptr;
    uint64_t fileSize = 0;
    void* context = nullptr;
};
static_assert(sizeof(FileAccess) == 56);

} // namespace CodecSDK

// Each kind of container has a stream count and a stream choice of its own. The stand-in reads only movies,
// whose pair is audioStreamCount and audioStream; its lengths and seeks are always exact.
struct mpegInInfo {
    Reserved<16> reserved0;
    Packed<CodecSDK::Content> wantedContent; // in
    Reserved<4> reserved1;
    Packed<uint32_t> usesAudioIndex; // in
    Reserved<8> reserved2;
    Packed<uint32_t> lacksVideoDecoder; // in
    Reserved<4> reserved3;
    Packed<uint32_t> videoPresent;
    Reserved<12> reserved4;
    Packed<CodecSDK::VideoType> videoType;
    Reserved<92> reserved5;
    Packed<uint32_t> audioAvail;
    Reserved<8> reserved6;
    Packed<uint32_t> sampleRate;
    Reserved<4> reserved7;
    Packed<uint32_t> bitsPerSample; // of what ReadAudio delivers
    Reserved<40> reserved8;
    Packed<uint32_t> wantsExactLength; // in
    Reserved<12> reserved9;
    Packed<uint32_t> showsProgress; // in
    Reserved<4> reserved10;
    Packed<uint32_t> wantsExactSeeks; // in
    Packed<uint64_t> audioLength;     // in sample frames
    Reserved<20> reserved11;
    Packed<uint32_t> usesVideoIndex; // in
    Reserved<28> reserved12;
    Packed<uint32_t> reordersPictures; // in
    Reserved<40> reserved13;
    Packed<uint32_t> keepsAllChannels; // in
    Reserved<24> reserved14;
    Packed<uint32_t> videoProfile;
    Reserved<52> reserved15;
    Packed<CodecSDK::ChromaFormat> chromaFormat;
    Reserved<1803> reserved16;
    bool joinsNumberedFiles = false; // in
    Reserved<1024> reserved17;
    Packed<uint32_t> channelCount;
    Reserved<68> reserved18;
    Packed<CodecSDK::Multiplex> multiplex;
    Reserved<12> reserved19;
    Packed<uint32_t> audioStreamCount;
    Reserved<4> reserved20;
    Packed<uint32_t> audioStream;    // in: counted from 1
    Packed<uint32_t> videoStream;    // in: counted from 1
    Packed<uint32_t> videoSubstream; // in
    Reserved<16348> reserved21;
    Packed<uint64_t> externalFileSize; // in
    Reserved<348> reserved22;
    Packed<uint32_t> surroundStreamCount;
    Reserved<20> reserved23;
    Packed<uint32_t> privateStreamCount;
    Packed<uint32_t> decodesSurround; // in
    Packed<CodecSDK::AudioType> audioType;
    Reserved<860> reserved24;
    Packed<uint32_t> isH264;
    Packed<CodecSDK::OpenFunction*> open;   // in
    Packed<CodecSDK::SeekFunction*> seek;   // in
    Packed<CodecSDK::ReadFunction*> read;   // in
    Packed<CodecSDK::CloseFunction*> close; // in
    Packed<uint32_t> usesExternalIO;        // in
    Packed<void*> externalContext;          // in
    Reserved<4> reserved25;
    Packed<const char16_t*> indexedPath;   // in: the media file, during OpenWithIndex
    Packed<const char16_t*> installFolder; // in: of the optional video decoders
    Reserved<32> reserved26;
    Packed<uint32_t> programStreamCount;
    Reserved<8> reserved27;
    Packed<CodecSDK::OpenFunction*> reopen; // in: takes the place of open after a sleep
    Reserved<23675> reserved28;
    bool samplesAreFloat = false;
    Packed<uint32_t> programStream;  // in
    Packed<uint32_t> privateStream;  // in
    Packed<uint32_t> surroundStream; // in
    Reserved<2240> reserved29;
    Packed<uint32_t> transportStream; // in
    Packed<uint32_t> transportStreamCount;
    Reserved<124> reserved30;
    Packed<uint32_t> exchangeStream; // in
    Packed<uint32_t> exchangeStreamCount;
    Reserved<17192> reserved31;
    bool isHEVC = false;
    Reserved<13079> reserved32;
    Packed<uint32_t> isProtected;
    Reserved<8> reserved33;
    Packed<int32_t> trailingBytes; // how many more follow the record, and belong in a snapshot of it
    Reserved<504> reserved34;
};
ASSERT_OFFSET(mpegInInfo, wantedContent, 0x10);
ASSERT_OFFSET(mpegInInfo, usesAudioIndex, 0x18);
ASSERT_OFFSET(mpegInInfo, lacksVideoDecoder, 0x24);
ASSERT_OFFSET(mpegInInfo, videoPresent, 0x2c);
ASSERT_OFFSET(mpegInInfo, videoType, 0x3c);
ASSERT_OFFSET(mpegInInfo, audioAvail, 0x9c);
ASSERT_OFFSET(mpegInInfo, sampleRate, 0xa8);
ASSERT_OFFSET(mpegInInfo, bitsPerSample, 0xb0);
ASSERT_OFFSET(mpegInInfo, wantsExactLength, 0xdc);
ASSERT_OFFSET(mpegInInfo, showsProgress, 0xec);
ASSERT_OFFSET(mpegInInfo, wantsExactSeeks, 0xf4);
ASSERT_OFFSET(mpegInInfo, audioLength, 0xf8);
ASSERT_OFFSET(mpegInInfo, usesVideoIndex, 0x114);
ASSERT_OFFSET(mpegInInfo, reordersPictures, 0x134);
ASSERT_OFFSET(mpegInInfo, keepsAllChannels, 0x160);
ASSERT_OFFSET(mpegInInfo, videoProfile, 0x17c);
ASSERT_OFFSET(mpegInInfo, chromaFormat, 0x1b4);
ASSERT_OFFSET(mpegInInfo, joinsNumberedFiles, 0x8c3);
ASSERT_OFFSET(mpegInInfo, channelCount, 0xcc4);
ASSERT_OFFSET(mpegInInfo, multiplex, 0xd0c);
ASSERT_OFFSET(mpegInInfo, audioStreamCount, 0xd1c);
ASSERT_OFFSET(mpegInInfo, audioStream, 0xd24);
ASSERT_OFFSET(mpegInInfo, videoStream, 0xd28);
ASSERT_OFFSET(mpegInInfo, videoSubstream, 0xd2c);
ASSERT_OFFSET(mpegInInfo, externalFileSize, 0x4d0c);
ASSERT_OFFSET(mpegInInfo, surroundStreamCount, 0x4e70);
ASSERT_OFFSET(mpegInInfo, privateStreamCount, 0x4e88);
ASSERT_OFFSET(mpegInInfo, decodesSurround, 0x4e8c);
ASSERT_OFFSET(mpegInInfo, audioType, 0x4e90);
ASSERT_OFFSET(mpegInInfo, isH264, 0x51f0);
ASSERT_OFFSET(mpegInInfo, open, 0x51f4);
ASSERT_OFFSET(mpegInInfo, seek, 0x51fc);
ASSERT_OFFSET(mpegInInfo, read, 0x5204);
ASSERT_OFFSET(mpegInInfo, close, 0x520c);
ASSERT_OFFSET(mpegInInfo, usesExternalIO, 0x5214);
ASSERT_OFFSET(mpegInInfo, externalContext, 0x5218);
ASSERT_OFFSET(mpegInInfo, indexedPath, 0x5224);
ASSERT_OFFSET(mpegInInfo, installFolder, 0x522c);
ASSERT_OFFSET(mpegInInfo, programStreamCount, 0x5254);
ASSERT_OFFSET(mpegInInfo, reopen, 0x5260);
ASSERT_OFFSET(mpegInInfo, samplesAreFloat, 0xaee3);
ASSERT_OFFSET(mpegInInfo, programStream, 0xaee4);
ASSERT_OFFSET(mpegInInfo, privateStream, 0xaee8);
ASSERT_OFFSET(mpegInInfo, surroundStream, 0xaeec);
ASSERT_OFFSET(mpegInInfo, transportStream, 0xb7b0);
ASSERT_OFFSET(mpegInInfo, transportStreamCount, 0xb7b4);
ASSERT_OFFSET(mpegInInfo, exchangeStream, 0xb834);
ASSERT_OFFSET(mpegInInfo, exchangeStreamCount, 0xb838);
ASSERT_OFFSET(mpegInInfo, isHEVC, 0xfb64);
ASSERT_OFFSET(mpegInInfo, isProtected, 0x12e7c);
ASSERT_OFFSET(mpegInInfo, trailingBytes, 0x12e88);
static_assert(sizeof(mpegInInfo) == 0x13084);
