// All that must be known of a movie to decode any part of its sound without parsing the movie again.
#pragma once

#include <CodecSDK/ImporterInfo.h>
#include <zebmediatypes/FourCC.h>

#include <optional>
#include <vector>

namespace CodecSDK {

class MediaFile;

inline constexpr uint32_t kMaxSoundChannels = 64;
inline constexpr uint32_t kMaxSampleRate = 1'536'000;
inline constexpr uint64_t kMaxSoundPacketBytes = 16 << 20;
// Far beyond any recording, and far from overflowing.
inline constexpr int64_t kMaxPosition = int64_t{1} << 48;

struct IndexedPacket {
    uint64_t offset = 0;
    uint64_t size = 0;
    // Sound: the sample frame at which its output begins. That lasts until the next packet's position, so a
    // packet that only prepares the decoder has the same one as the next. Pictures: the decoding time.
    int64_t position = 0;
};

// What the movie tells the decoder.
struct SoundCodec {
    uint32_t id = 0; // libavcodec's
    FourCC tag{};
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    int32_t blockAlign = 0;
    int32_t bitsPerCodedSample = 0;
    int64_t bitRate = 0;
    uint64_t speakers = 0; // libavutil's channel mask; 0 when unknown
};

// What the decoder really delivers.
struct SoundFormat {
    uint32_t sampleRate = 0;
    uint32_t channelCount = 0;
    uint32_t bytesPerSample = 0;
    uint32_t isFloat = 0;
    uint64_t speakers = 0;

    size_t BytesPerFrame() const { return size_t{channelCount} * bytesPerSample; }
    bool IsSupported() const;
};

// A packet whose samples the track takes only from part way in: an edit starts inside it.
struct PacketTrim {
    uint64_t packet = 0;
    int64_t frames = 0; // of its samples, left out before its position
};

struct SoundTrack {
    SoundCodec codec;
    SoundFormat format;
    int64_t delay = 0;  // the frames of silence that the track begins with
    int64_t length = 0; // delay included
    std::vector<uint8_t> codecData;
    std::vector<IndexedPacket> packets; // in order of position
    std::vector<PacketTrim> trims;      // in order of packet
};

struct PictureFormat {
    uint32_t codecID = 0; // libavcodec's
    uint32_t profile = 0;
    ChromaFormat chroma{};
};

struct PictureTrack {
    PictureFormat format;
    std::vector<IndexedPacket> packets;
};

struct MovieIndex {
    std::vector<SoundTrack> sound; // only those that can be decoded
    std::optional<PictureTrack> picture;
    bool hasProtectedSound = false;
};

// Nothing unless the file is a QuickTime or MP4 movie and every read of it succeeded.
std::optional<MovieIndex> ScanMovie(MediaFile& file);

} // namespace CodecSDK
