// The descriptions, references, tracks and metadata that a MovieSpec is made from.
#include "MovieBuilder.h"

#include <algorithm>
#include <bit>

namespace Testing {
namespace {

// An empty palette is the lone field -1, which says that no table follows. A table's count is
// stored less one, so 256 colours give 255. A component's byte fills both halves of 16 bits:
// 0xFF8000 becomes FFFF, 8080 and 0000.
Bytes ColorTableBytes(const std::vector<uint32_t>& palette)
{
    if (palette.empty()) return Be16(-1);
    std::vector<Bytes> parts = {Be16(0), Be32(0), Be16(0x8000), Be16(palette.size() - 1)};
    for (const uint32_t color : palette) {
        const auto component = [color](int shift) { return Be16((color >> shift & 0xFF) * 0x101); };
        parts.push_back(Concat({Be16(0), component(16), component(8), component(0)}));
    }
    return Concat(parts);
}

// Version 2 puts constants in the places of the older fields, and carries the real rate, as a
// double, and the real bits further on. A version other than 0 and 2 gets the four extra numbers
// of version 1.
Bytes SoundFieldBytes(const SoundEntry& entry)
{
    const uint32_t bytesPerFrame = entry.channels * entry.bits / 8;
    if (entry.version == 2) {
        return Concat({Be16(3), Be16(16), Be16(-2), Be16(0), Be32(0x10000), Be32(72),
                       Be64(std::bit_cast<uint64_t>(double(entry.sampleRate))), Be32(entry.channels),
                       Be32(0x7F000000), Be32(entry.bits), Be32(entry.formatFlags), Be32(bytesPerFrame),
                       Be32(1)});
    }
    // These fields say at most 16 bits, even for 24-bit sound. The rate is 16.16 fixed point,
    // 48000 becoming 0xBB800000, which leaves room only for rates under 65536.
    const Bytes common = Concat(
        {Be16(entry.channels), Be16(std::min<int>(entry.bits, 16)), Zeros(4), Be32(entry.sampleRate << 16)});
    if (entry.version == 0) return common;
    return Concat({common, Be32(1), Be32(entry.bits / 8), Be32(bytesPerFrame), Be32(2)});
}

std::vector<SampleSpec> SamplesOfOneDuration(const std::vector<Bytes>& contents, uint32_t duration)
{
    std::vector<SampleSpec> samples;
    for (const Bytes& data : contents)
        samples.push_back({.data = data, .duration = duration});
    return samples;
}

// The length is that of the text alone. A zero byte after an odd one keeps the next field on an
// even offset, so 5 bytes of text take 4 + 5 + 1.
Bytes AliasField(uint16_t tag, const std::string& text)
{
    return Concat({Be16(tag), Be16(text.size()), TextBytes(text), Zeros(text.size() % 2)});
}

} // namespace

Bytes MakePlainDescription(FourCC codec, const std::vector<Bytes>& fields)
{
    const Bytes firstDataReference = Be16(1);
    return MakeBox(codec, {Zeros(6), firstDataReference, Concat(fields)});
}

Bytes MakeVideoDescription(const VideoEntry& entry)
{
    const Bytes dotsPerInch = Be32(72 << 16);
    return MakePlainDescription(entry.codec,
                                {Zeros(8), Be32(entry.temporalQuality), Be32(entry.spatialQuality),
                                 Be16(entry.width), Be16(entry.height), dotsPerInch, dotsPerInch, Be32(0),
                                 Be16(1), PascalString(entry.compressorName, 32), Be16(entry.depth),
                                 ColorTableBytes(entry.palette), Concat(entry.extensions)});
}

Bytes MakeSoundDescription(const SoundEntry& entry)
{
    return MakePlainDescription(
        entry.codec, {Be16(entry.version), Zeros(6), SoundFieldBytes(entry), Concat(entry.extensions)});
}

Bytes MakeTimecodeDescription(const TimecodeEntry& entry)
{
    const Bytes name = MakeBox("name"_fourcc, {Be16(entry.reel.size()), Be16(0), TextBytes(entry.reel)});
    // The drop-frame flag is the lowest bit of the flags, so the bool can be written as the
    // number. An empty reel leaves the 'name' box out altogether.
    return MakePlainDescription("tmcd"_fourcc,
                                {Be32(0), Be32(entry.dropFrame), Be32(entry.timescale),
                                 Be32(entry.frameDuration), Be8(entry.framesPerSecond),
                                 Be8(entry.keepsStartFrame), entry.reel.empty() ? Bytes() : name});
}

Bytes ColorExtension(uint16_t primaries, uint16_t transfer, uint16_t matrix)
{
    return MakeBox("colr"_fourcc, {Be32("nclc"_fourcc), Be16(primaries), Be16(transfer), Be16(matrix)});
}

Bytes LittleEndianExtension()
{
    // In 'enda' 1 means little-endian. The empty box ends the list.
    return MakeBox("wave"_fourcc, {MakeBox("enda"_fourcc, {Be16(1)}), MakeBox(FourCC::None)});
}

Bytes ChannelLabelsExtension(const std::vector<uint32_t>& labels)
{
    // A layout tag and a bitmap of 0 leave it to the descriptions to name the channels. Each
    // description is the label, then flags and three coordinates, all zero.
    std::vector<Bytes> parts = {Be32(0), Be32(0), Be32(labels.size())};
    for (const uint32_t label : labels)
        parts.push_back(Concat({Be32(label), Zeros(16)}));
    return MakeFullBox("chan"_fourcc, 0, 0, parts);
}

Bytes UrlReference(std::string_view url)
{
    return MakeFullBox("url "_fourcc, 0, 0, {TextBytes(url), Be8(0)});
}

Bytes AliasReference(const std::filesystem::path& path, int foldersUp, int foldersDown)
{
    constexpr uint16_t kPosixPathTag = 18;
    // The numbers of folders are stored plus one, so a file beside the movie has 1 and 1. The
    // tagged fields end with tag -1 and length 0.
    const Bytes record = Concat({Be16(2), Be16(0), PascalString("Disk", 28), Zeros(12),
                                 PascalString(path.filename().string(), 64), Zeros(16), Be16(foldersUp + 1),
                                 Be16(foldersDown + 1), Zeros(16), AliasField(kPosixPathTag, path.string()),
                                 Be16(-1), Be16(0)});
    // The record's size counts the four zero bytes before it and its own two, hence the 6.
    return MakeFullBox("alis"_fourcc, 0, 0, {Be32(0), Be16(6 + record.size()), record});
}

TrackSpec MakeVideoTrack(const VideoEntry& entry, const std::vector<Bytes>& frames, uint32_t timescale,
                         uint32_t frameDuration)
{
    return {.timescale = timescale,
            .width = entry.width,
            .height = entry.height,
            .descriptions = {MakeVideoDescription(entry)},
            .samples = SamplesOfOneDuration(frames, frameDuration)};
}

TrackSpec MakeSoundTrack(const SoundEntry& entry, const Bytes& interleaved, uint32_t framesPerChunk)
{
    // At least 1, as 0 would mark the track as not PCM and the loop below would never advance.
    // framesPerChunk has to be at least 1 for the same reason.
    TrackSpec track{.mediaType = "soun"_fourcc,
                    .timescale = entry.sampleRate,
                    .descriptions = {MakeSoundDescription(entry)},
                    .bytesPerFrame = std::max(1u, entry.channels * entry.bits / 8u)};
    for (std::span rest(interleaved); !rest.empty();) {
        // With 4 bytes a frame and 1024 frames a chunk, 10000 bytes become chunks of 4096, 4096
        // and 1808.
        const auto chunk = rest.first(std::min(rest.size(), size_t{framesPerChunk} * track.bytesPerFrame));
        track.samples.push_back({.data = Bytes(chunk.begin(), chunk.end())});
        rest = rest.subspan(chunk.size());
    }
    return track;
}

TrackSpec MakeTimecodeTrack(const TimecodeEntry& entry, int32_t startFrame, uint32_t frameCount)
{
    // One sample holds the number of the first frame and lasts for them all. At 25 frames a second
    // 90000 is 01:00:00:00.
    return {.mediaType = "tmcd"_fourcc,
            .timescale = entry.timescale,
            .descriptions = {MakeTimecodeDescription(entry)},
            .samples = SamplesOfOneDuration({Be32(startFrame)}, frameCount * entry.frameDuration)};
}

TrackSpec MakeCaptionTrack(FourCC format, const std::vector<Bytes>& samples, uint32_t timescale,
                           uint32_t sampleDuration)
{
    return {.mediaType = "clcp"_fourcc,
            .timescale = timescale,
            .descriptions = {MakePlainDescription(format)},
            .samples = SamplesOfOneDuration(samples, sampleDuration)};
}

Bytes TextUserData(std::string_view letters, std::string_view text)
{
    return MakeBox(zebmediatypes::MakeFourCC('\xA9', letters[0], letters[1], letters[2]),
                   {Be16(text.size()), Be16(0), TextBytes(text)});
}

Bytes MakeMetaBox(const std::vector<MetadataSpec>& items, bool isoStyle)
{
    std::vector<Bytes> keys;
    std::vector<Bytes> values;
    for (const MetadataSpec& item : items) {
        keys.push_back(MakeBox("mdta"_fourcc, {TextBytes(item.key)}));
        // The type of a value's box is the place of its key, counted from 1, so the key has to be
        // added first. A key given twice gets two places.
        values.push_back(MakeBox(static_cast<FourCC>(keys.size()),
                                 {MakeBox("data"_fourcc, {Be32(item.type), Be32(0), item.value})}));
    }
    return MakeBox("meta"_fourcc,
                   {Zeros(isoStyle ? 4 : 0),
                    MakeFullBox("hdlr"_fourcc, 0, 0, {Be32(0), Be32("mdta"_fourcc), Zeros(13)}),
                    MakeTableBox("keys"_fourcc, keys), MakeBox("ilst"_fourcc, values)});
}

} // namespace Testing
