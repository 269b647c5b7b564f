// Writes the movies that ffmpeg can't: camera metadata, odd edits, references, damage.
//     TrackSpec video = MakeVideoTrack({.codec = "2vuy"_fourcc, .width = 16, .height = 8}, {frame0, frame1});
//     video.edits = {{.duration = 24, .mediaTime = 1}};
//     WriteMovie(folder / "clip.mov", {.tracks = {video, MakeTimecodeTrack({.reel = "A001"}, 90000)}});
#pragma once

#include "BoxBuilder.h"

#include <map>
#include <string>

namespace Testing {

// Sample descriptions. Extensions are whole boxes.

struct VideoEntry {
    FourCC codec = "2vuy"_fourcc;
    uint16_t width = 16;
    uint16_t height = 8;
    uint16_t depth = 24;
    std::string compressorName;
    uint32_t temporalQuality = 0;
    uint32_t spatialQuality = 512;
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<Bytes> extensions;
};

struct SoundEntry {
    FourCC codec = "sowt"_fourcc;
    uint16_t channels = 2;
    uint16_t bits = 16; // What a sample takes in the file.
    uint32_t sampleRate = 48000;
    uint16_t version = 0;
    uint32_t formatFlags = 0; // Version 2 only: 1 float, 2 big-endian, 4 signed, 8 packed.
    std::vector<Bytes> extensions{};
};

struct TimecodeEntry {
    uint32_t timescale = 25;
    uint32_t frameDuration = 1;
    uint8_t framesPerSecond = 25;
    bool dropFrame = false;
    std::string reel;
    bool keepsStartFrame = false;
};

Bytes MakeVideoDescription(const VideoEntry& entry);
Bytes MakeSoundDescription(const SoundEntry& entry);
Bytes MakeTimecodeDescription(const TimecodeEntry& entry);
Bytes MakePlainDescription(FourCC codec, const std::vector<Bytes>& fields = {});

Bytes ColorExtension(uint16_t primaries, uint16_t transfer, uint16_t matrix);
Bytes LittleEndianExtension();
// Core Audio's labels, one a channel: 1 to 6 are L, R, C, LFE, Ls and Rs.
Bytes ChannelLabelsExtension(const std::vector<uint32_t>& labels);

// Data references

Bytes UrlReference(std::string_view url);
// To a file that was at the absolute path, the given number of folders up from the movie's and then down.
Bytes AliasReference(const std::filesystem::path& path, int foldersUp = 0, int foldersDown = 0);

// Tracks

struct SampleSpec {
    Bytes data;
    uint32_t duration = 1;
    bool isSync = true;
    bool isPartialSync = false;
    int32_t compositionOffset = 0;
};

struct EditSpec {
    static constexpr int64_t kEmpty = -1;

    uint64_t duration = 0; // In the movie's timescale.
    int64_t mediaTime = 0; // In the track's, or kEmpty.
    int16_t speed = 1;
};

struct TrackSpec {
    FourCC mediaType = "vide"_fourcc;
    uint32_t timescale = 25;
    bool enabled = true;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<Bytes> descriptions;
    std::vector<SampleSpec> samples;
    uint32_t samplesPerChunk = 1;

    // Not 0 for PCM: each of `samples` is then a chunk of frames of this size, and only its data counts.
    uint32_t bytesPerFrame = 0;

    std::vector<EditSpec> edits;

    // For a reference movie: what it records, and the file to which the samples are written. Tracks may share
    // one.
    Bytes dataReference;
    std::filesystem::path mediaFile;

    // Bytes that stand in place of the box of that type ('tkhd', 'edts', 'mdhd', 'hdlr', 'dref' or a sample
    // table), even one that the track wouldn't have had. Empty bytes drop it.
    std::map<FourCC, Bytes> replacedBoxes;
};

// Every frame is a sync sample.
TrackSpec MakeVideoTrack(const VideoEntry& entry, const std::vector<Bytes>& frames, uint32_t timescale = 25,
                         uint32_t frameDuration = 1);
TrackSpec MakeSoundTrack(const SoundEntry& entry, const Bytes& interleaved, uint32_t framesPerChunk = 1024);
TrackSpec MakeTimecodeTrack(const TimecodeEntry& entry, int32_t startFrame, uint32_t frameCount = 1);
// A sample is whole boxes, such as MakeBox("cdat"_fourcc, {pairs}).
TrackSpec MakeCaptionTrack(FourCC format, const std::vector<Bytes>& samples, uint32_t timescale = 25,
                           uint32_t sampleDuration = 1);

// Movies

struct MetadataSpec {
    static constexpr uint32_t kBinary = 0;
    static constexpr uint32_t kUtf8 = 1;

    std::string key;
    Bytes value;
    uint32_t type = kUtf8;
};

// A user-data item whose type is a copyright sign and the three letters.
Bytes TextUserData(std::string_view letters, std::string_view text);

// A 'meta' box with keys. In ISO files it has a version and flags; in QuickTime's it has none.
Bytes MakeMetaBox(const std::vector<MetadataSpec>& items, bool isoStyle = false);

// Chunks are stored in turn: the first of every track, then the second of every track, and so on.
struct MovieSpec {
    uint32_t timescale = 600;
    std::vector<TrackSpec> tracks;
    std::vector<Bytes> userData; // Whole boxes.
    std::vector<MetadataSpec> metadata;
    std::vector<Bytes> movieBoxes; // Further children of 'moov'.
    bool movieBoxFirst = false;

    // A hole in the file before the first chunk. With one, sizes and offsets take 64 bits ('co64').
    uint64_t mediaGap = 0;

    // The file stops this much short, as one does that is still being written (with movieBoxFirst).
    uint64_t missingBytes = 0;
};

// Answers the path. Makes missing folders.
std::filesystem::path WriteMovie(const std::filesystem::path& path, const MovieSpec& movie);

} // namespace Testing
