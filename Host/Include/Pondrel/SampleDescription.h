// What a track says about the coding of its samples.
#pragma once

#include <zebmediatypes/FourCC.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace QT {

// Bytes as the file has them, so big-endian. They live as long as the movie or track that gave them.
using ByteSpan = std::span<const uint8_t>;

// The codes of ITU-T H.273, from a 'colr' extension of kind 'nclc' or 'nclx'.
struct ColorParameters {
    static constexpr uint32_t kUnspecified = 2;

    uint32_t primaries = kUnspecified;
    uint32_t transfer = kUnspecified;
    uint32_t matrix = kUnspecified;

    bool operator==(const ColorParameters&) const = default;
};

// The two bytes of a 'fiel' extension.
struct FieldInfo {
    uint8_t count = 0;
    uint8_t detail = 0;

    bool operator==(const FieldInfo&) const = default;
};

// The two terms of a 'pasp' extension, unreduced. Either may be 0.
struct PixelSpacing {
    uint32_t horizontal = 0;
    uint32_t vertical = 0;

    bool operator==(const PixelSpacing&) const = default;
};

// Each from 0 to 1023; lossless counts as 1023.
struct CodecQuality {
    uint32_t temporal = 0;
    uint32_t spatial = 0;
};

// An optional member is empty when its extension is absent or too short.
struct VideoDescription {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0; // As stated: 24, 32 with alpha, 33 to 40 for greys, and so on.
    std::u16string compressorName;
    std::optional<CodecQuality> quality; // Empty when the stated values are out of range.
    std::optional<ColorParameters> color;
    std::optional<FieldInfo> fields;
    std::optional<PixelSpacing> pixelSpacing;

    // For the indexed depths (1, 2, 4, 8, 33, 34, 36 and 40), one opaque 0xAARRGGBB for every index: the
    // description's own colour table, else QuickTime's standard colours or greys. Otherwise empty.
    std::vector<uint32_t> palette;
    bool hasOwnPalette = false; // the description's colour table differs from QuickTime's standard one
};

// One entry for each channel of the track. Entry i is the channel of the file that feeds speaker i of
// L, R, C, LFE, Ls, Rs, or kNoChannel; entries after the sixth list the channels that feed none of these.
using ChannelMap = std::vector<int32_t>;
constexpr int32_t kNoChannel = -1;

struct SoundDescription {
    // 'lpcm' for every kind of uncompressed sound, else the codec ('mp4a', 'ac-3', 'ulaw', ...).
    FourCC format = FourCC::None;

    // The layout of an interleaved PCM sample, whatever the description's version and codec:
    //   8 bits: 'raw ' unsigned, 'twos' signed
    //   big-endian: '16be', 'in24', 'in32', 'fl32', 'fl64'
    //   little-endian: '16le', '42ni', '23ni', '23lf', '46lf'
    // 'unkn' for compressed sound and for PCM that has none of these layouts.
    FourCC sampleFormat = "unkn"_fourcc;

    uint32_t channelCount = 0;
    uint32_t sampleRate = 0;    // Rounded to whole hertz.
    uint32_t bitsPerSample = 0; // The true number for PCM, where descriptions often claim 16.

    // The bits that a PCM sample takes in the file. It differs from bitsPerSample only for 'in24' stored in
    // the high bytes of 32 bits.
    uint32_t sampleSizeInBits = 0;

    // Empty without a 'chan' extension, when that assigns no speakers (discrete channels), and for one or
    // two channels unless they are L and R in some order.
    std::optional<ChannelMap> channelMap;
};

// The start frame is in the media (IQTTrack::GetTimecodeSample), unless the track keeps it itself
// (IQTTrack::GetOwnTimecodeStartFrame).
struct TimecodeDescription {
    bool dropFrame = false;
    uint32_t timescale = 0;     // As stated, so possibly 0.
    uint32_t frameDuration = 0; // Likewise.
    uint8_t framesPerSecond = 0;
    bool keepsStartFrame = false; // the byte after the count of frames
    std::u16string reelName;
};

// A box that follows the fixed fields of a description.
struct Extension {
    FourCC type = FourCC::None;
    ByteSpan data; // What follows the box's size and type.
};

// Of video, sound and timecode, the one for the track's media type is filled; the others are all zero.
struct SampleDescription {
    FourCC codec = FourCC::None; // As stated: 'apch', 'sowt', 'tmcd', 'c608', ...
    ByteSpan data;               // The whole entry, from its 32-bit size and its codec to its last extension.
    std::vector<Extension> extensions;
    VideoDescription video;
    SoundDescription sound;
    TimecodeDescription timecode;

    std::optional<ByteSpan> FindExtension(FourCC type) const
    {
        for (const Extension& extension : extensions) {
            if (extension.type == type) return extension.data;
        }
        return std::nullopt;
    }
};

} // namespace QT
