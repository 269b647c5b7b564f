#include "MediaTiming.h"

#include "LibavFunctions.h"
#include "StreamFraming.h"

#include <libavutil/channel_layout.h>

#include <zebmediatypes/FourCC.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace CodecSDK {
namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kLargeHeaderBytes = 16;
constexpr size_t kFullHeaderBytes = 4; // version and flags
constexpr uint32_t kLargestSample = 0x3fffffff;
constexpr uint32_t kNegativeDuration = 0x80000000;
// Tables whose entries take more than this are left to libavformat.
constexpr uint64_t kMaxTableBytes = 64 << 20;
constexpr int64_t kMaxDuration = int64_t{1} << 62;

class TableReader {
public:
    explicit TableReader(MovieInput& input) : mInput(input) {}

    // Where a box that runs to the end of its parent is refused, as only the last box of a file may.
    bool refusesOpenEnds = false;

    // Null at the end of the parent or where a box doesn't fit in it.
    std::optional<Box> BoxAt(uint64_t offset, uint64_t parentEnd)
    {
        const auto header = Bytes(offset, kHeaderBytes, parentEnd);
        if (header.empty()) return std::nullopt;
        uint64_t size = AV_RB32(header.data());
        Box box{.type = FourCC{AV_RB32(header.data() + 4)}, .begin = offset + kHeaderBytes};
        if (size == 1) {
            const auto large = Bytes(offset + kHeaderBytes, sizeof(uint64_t), parentEnd);
            if (large.empty()) return std::nullopt;
            size = AV_RB64(large.data());
            box.begin = offset + kLargeHeaderBytes;
        }
        box.end = size == 0 ? parentEnd : offset + size;
        if (box.end < box.begin || box.end > parentEnd || (size == 0 && refusesOpenEnds)) return std::nullopt;
        return box;
    }

    // The only child of that type; null if there is none or more than one.
    std::optional<Box> OnlyChild(const Box& parent, FourCC type)
    {
        std::optional<Box> found;
        for (auto box = BoxAt(parent.begin, parent.end); box; box = BoxAt(box->end, parent.end)) {
            if (box->type != type) continue;
            if (found) return std::nullopt;
            found = box;
        }
        return found;
    }

    bool HasChild(const Box& parent, FourCC type)
    {
        for (auto box = BoxAt(parent.begin, parent.end); box; box = BoxAt(box->end, parent.end))
            if (box->type == type) return true;
        return false;
    }

    // Empty unless all the bytes lie inside the limit.
    std::span<const uint8_t> Bytes(uint64_t offset, uint64_t size, uint64_t limit)
    {
        if (!IsWithin(offset, size, limit)) return {};
        return mInput.Read(offset, size, 0);
    }

    std::optional<uint32_t> Word(uint64_t offset, uint64_t limit)
    {
        const auto bytes = Bytes(offset, sizeof(uint32_t), limit);
        return bytes.empty() ? std::nullopt : std::optional(AV_RB32(bytes.data()));
    }

    // A full box's table of fixed-size entries after its count, read into memory of its own.
    std::optional<std::vector<uint8_t>> Table(const Box& box, size_t entryBytes)
    {
        const uint64_t countAt = box.begin + kFullHeaderBytes;
        const auto count = Word(countAt, box.end);
        if (!count) return std::nullopt;
        const uint64_t size = uint64_t{*count} * entryBytes;
        if (size == 0) return std::vector<uint8_t>();
        const uint64_t entriesAt = countAt + sizeof(uint32_t);
        if (!IsWithin(entriesAt, size, box.end)) return std::nullopt;
        std::vector<uint8_t> entries(size);
        if (!mInput.ReadInto(entriesAt, entries)) return std::nullopt;
        return entries;
    }

private:
    static bool IsWithin(uint64_t offset, uint64_t size, uint64_t limit)
    {
        return offset <= limit && size <= limit - offset && size <= kMaxTableBytes;
    }

    MovieInput& mInput;
};

// A table of 32-bit words read in order, a window at a time, since a table of sizes may take megabytes.
// Nothing else may be read meanwhile.
class WordWindows {
public:
    WordWindows(TableReader& reader, uint64_t offset, uint64_t count, uint64_t limit)
        : mReader(reader), mOffset(offset), mRemaining(count), mLimit(limit)
    {}

    // The next words, at most so many of them and at least one; empty past the end or where a read fails.
    std::span<const uint8_t> Take(uint64_t words)
    {
        if (mWindow.empty()) {
            constexpr uint64_t kWindowWords = 16 << 10;
            const uint64_t size = std::min(mRemaining, kWindowWords) * sizeof(uint32_t);
            mWindow = size == 0 ? std::span<const uint8_t>() : mReader.Bytes(mOffset, size, mLimit);
            if (mWindow.size() != size) return {};
            mOffset += size;
            mRemaining -= size / sizeof(uint32_t);
        }
        const auto taken = mWindow.first(std::min<uint64_t>(words * sizeof(uint32_t), mWindow.size()));
        mWindow = mWindow.subspan(taken.size());
        return taken;
    }

private:
    TableReader& mReader;
    uint64_t mOffset;
    uint64_t mRemaining;
    uint64_t mLimit;
    std::span<const uint8_t> mWindow;
};

// The identifier that a track header gives, after its creation and modification times.
std::optional<uint32_t> TrackIDOf(TableReader& reader, const Box& header)
{
    const auto version = reader.Bytes(header.begin, kFullHeaderBytes, header.end);
    if (version.empty()) return std::nullopt;
    const size_t idAt = kFullHeaderBytes + (version[0] == 1 ? 2 * sizeof(uint64_t) : 2 * sizeof(uint32_t));
    return reader.Word(header.begin + idAt, header.end);
}

// The movie box, unless the movie has fragments.
std::optional<Box> FindMovie(TableReader& reader, uint64_t fileSize)
{
    std::optional<Box> movie;
    for (auto box = reader.BoxAt(0, fileSize); box && !movie; box = reader.BoxAt(box->end, fileSize))
        if (box->type == "moov"_fourcc) movie = box;
    if (!movie || reader.HasChild(*movie, "mvex"_fourcc)) return std::nullopt;
    return movie;
}

// The track's boxes, unless anything makes the reading more than plain.
std::optional<TrackBoxes> FindTrack(TableReader& reader, const Box& movie, int trackID)
{
    std::optional<TrackBoxes> found;
    for (auto trak = reader.BoxAt(movie.begin, movie.end); trak; trak = reader.BoxAt(trak->end, movie.end)) {
        if (trak->type != "trak"_fourcc) continue;
        const auto header = reader.OnlyChild(*trak, "tkhd"_fourcc);
        const auto id = header ? TrackIDOf(reader, *header) : std::nullopt;
        if (!id) return std::nullopt;
        if (static_cast<int>(*id) != trackID) continue;

        const auto media = found ? std::nullopt : reader.OnlyChild(*trak, "mdia"_fourcc);
        const auto mediaHeader = media ? reader.OnlyChild(*media, "mdhd"_fourcc) : std::nullopt;
        const auto information = media ? reader.OnlyChild(*media, "minf"_fourcc) : std::nullopt;
        const auto table = information ? reader.OnlyChild(*information, "stbl"_fourcc) : std::nullopt;
        if (!mediaHeader || !table) return std::nullopt;
        found = TrackBoxes{*mediaHeader, *table, reader.OnlyChild(*trak, "edts"_fourcc)};
    }
    return found;
}

std::optional<int64_t> MediaDuration(TableReader& reader, const Box& header)
{
    const auto version = reader.Bytes(header.begin, kFullHeaderBytes, header.end);
    if (version.empty() || version[0] > 1) return std::nullopt;
    const bool isLong = version[0] == 1;
    const uint64_t at = header.begin + kFullHeaderBytes +
                        (isLong ? 2 * sizeof(uint64_t) : 2 * sizeof(uint32_t)) + sizeof(uint32_t);
    const auto duration = reader.Bytes(at, isLong ? sizeof(uint64_t) : sizeof(uint32_t), header.end);
    if (duration.empty()) return std::nullopt;
    // All ones means unknown, which is best left to libavformat.
    const uint64_t value = isLong ? AV_RB64(duration.data()) : AV_RB32(duration.data());
    if (value == (isLong ? UINT64_MAX : UINT32_MAX) || value > static_cast<uint64_t>(kMaxDuration))
        return std::nullopt;
    return static_cast<int64_t>(value);
}

struct Run {
    uint32_t count;
    uint32_t value;
};

std::vector<Run> RunsOf(std::span<const uint8_t> table, size_t entryBytes)
{
    std::vector<Run> runs(table.size() / entryBytes);
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = {AV_RB32(&table[i * entryBytes]), AV_RB32(&table[i * entryBytes + sizeof(uint32_t)])};
    return runs;
}

// When the sample starts, and how long it lasts. Past the runs, the last one goes on.
std::pair<int64_t, int64_t> TimeOf(std::span<const Run> durations, uint64_t sample)
{
    int64_t time = 0;
    size_t run = 0;
    for (; run + 1 < durations.size() && sample >= durations[run].count; ++run) {
        time += int64_t{durations[run].count} * durations[run].value;
        sample -= durations[run].count;
    }
    return {time + static_cast<int64_t>(sample) * durations[run].value, durations[run].value};
}

// The durations of the samples one after another, for a walk through them in order. Past the runs, the last
// one goes on.
class DurationWalk {
public:
    explicit DurationWalk(std::span<const Run> durations)
        : mDurations(durations), mLeftInRun(durations.front().count)
    {}

    // The next sample's.
    uint32_t Next()
    {
        const uint32_t value = mDurations[mRun].value;
        if (--mLeftInRun == 0 && mRun + 1 < mDurations.size()) mLeftInRun = mDurations[++mRun].count;
        return value;
    }

private:
    std::span<const Run> mDurations;
    size_t mRun = 0;
    uint32_t mLeftInRun;
};

// The chunks from first to last, each with its sample count: only where each run starts after the last one
// and names the single description, so that libavformat has nothing to mend.
std::optional<std::vector<uint32_t>> SamplesPerChunk(std::span<const uint8_t> table, size_t chunkCount)
{
    constexpr size_t kEntryBytes = 3 * sizeof(uint32_t);
    std::vector<uint32_t> counts(chunkCount);
    const size_t runCount = table.size() / kEntryBytes;
    for (size_t i = 0; i < runCount; ++i) {
        const uint8_t* entry = &table[i * kEntryBytes];
        const uint64_t first = AV_RB32(entry);
        const uint32_t samples = AV_RB32(entry + 4);
        const uint32_t description = AV_RB32(entry + 8);
        const uint64_t next = i + 1 < runCount ? AV_RB32(entry + kEntryBytes) : chunkCount + 1;
        if ((i == 0 && first != 1) || next <= first || samples == 0 || description != 1) return std::nullopt;
        for (uint64_t chunk = first; chunk < next && chunk <= chunkCount; ++chunk)
            counts[chunk - 1] = samples;
    }
    if (runCount == 0 && chunkCount > 0) return std::nullopt;
    return counts;
}

// ---- The sample tables of one track

struct SampleBoxes {
    Box descriptions; // stsd
    Box times;        // stts
    Box sizes;        // stsz
    Box chunks;       // stsc
    Box offsets;      // stco or co64
    bool hasLongOffsets = false;
};

// Null where a table is missing or doubled, or where samples have composition offsets.
std::optional<SampleBoxes> FindSampleBoxes(TableReader& reader, const Box& table)
{
    const auto descriptions = reader.OnlyChild(table, "stsd"_fourcc);
    const auto times = reader.OnlyChild(table, "stts"_fourcc);
    const auto sizes = reader.OnlyChild(table, "stsz"_fourcc);
    const auto chunks = reader.OnlyChild(table, "stsc"_fourcc);
    const auto offsets32 = reader.OnlyChild(table, "stco"_fourcc);
    const auto offsets64 = reader.OnlyChild(table, "co64"_fourcc);
    if (!descriptions || !times || !sizes || !chunks || offsets32.has_value() == offsets64.has_value() ||
        reader.HasChild(table, "ctts"_fourcc))
        return std::nullopt;
    return SampleBoxes{.descriptions = *descriptions,
                       .times = *times,
                       .sizes = *sizes,
                       .chunks = *chunks,
                       .offsets = offsets64 ? *offsets64 : *offsets32,
                       .hasLongOffsets = offsets64.has_value()};
}

// What the tables say of the samples, where they agree on how many there are.
struct TableLayout {
    std::vector<Run> durations;
    std::vector<uint32_t> perChunk;
    std::vector<uint8_t> chunkOffsets;
    uint32_t sampleCount = 0;
    uint32_t fixedSize = 0; // 0 when each sample has its own
    int64_t totalDuration = 0;
};

// libavformat reads sound whose every sample lasts one unit in chunks, not samples.
bool IsReadInChunks(const TableLayout& layout)
{
    return layout.durations.size() == 1 && layout.durations.front().value == 1;
}

std::optional<TableLayout> ReadLayout(TableReader& reader, const SampleBoxes& boxes)
{
    const uint64_t sizesAt = boxes.sizes.begin + kFullHeaderBytes;
    const auto descriptionCount =
        reader.Word(boxes.descriptions.begin + kFullHeaderBytes, boxes.descriptions.end);
    const auto fixedSize = reader.Word(sizesAt, boxes.sizes.end);
    const auto sampleCount = reader.Word(sizesAt + sizeof(uint32_t), boxes.sizes.end);
    if (descriptionCount != 1 || !fixedSize || !sampleCount || *sampleCount == 0) return std::nullopt;

    const auto timeTable = reader.Table(boxes.times, 2 * sizeof(uint32_t));
    const auto chunkTable = reader.Table(boxes.chunks, 3 * sizeof(uint32_t));
    const size_t offsetBytes = boxes.hasLongOffsets ? sizeof(uint64_t) : sizeof(uint32_t);
    auto offsetTable = reader.Table(boxes.offsets, offsetBytes);
    if (!timeTable || !chunkTable || !offsetTable) return std::nullopt;
    auto perChunk = SamplesPerChunk(*chunkTable, offsetTable->size() / offsetBytes);
    if (!perChunk) return std::nullopt;

    TableLayout layout{.durations = RunsOf(*timeTable, 2 * sizeof(uint32_t)),
                       .perChunk = std::move(*perChunk),
                       .chunkOffsets = std::move(*offsetTable),
                       .sampleCount = *sampleCount,
                       .fixedSize = *fixedSize};
    if (layout.durations.empty() || layout.fixedSize > kLargestSample) return std::nullopt;
    uint64_t timedCount = 0;
    for (const Run& run : layout.durations) {
        // libavformat never leaves a run that counts no samples.
        if (run.count == 0 || (run.value & kNegativeDuration)) return std::nullopt;
        timedCount += run.count;
        layout.totalDuration += int64_t{run.count} * run.value;
        if (layout.totalDuration > kMaxDuration) return std::nullopt;
    }
    uint64_t chunkedCount = 0;
    for (const uint32_t count : layout.perChunk)
        chunkedCount += count;
    if (timedCount != layout.sampleCount || chunkedCount != layout.sampleCount) return std::nullopt;
    return layout;
}

// Calls visit(offset, size) for every sample in order. False where a read fails or a sample is too large for
// libavformat, which ends its table there.
template <class Visit>
bool VisitSamples(TableReader& reader, const SampleBoxes& boxes, const TableLayout& layout, Visit&& visit)
{
    const uint64_t sizesAt = boxes.sizes.begin + kFullHeaderBytes + 2 * sizeof(uint32_t);
    const uint64_t listedSizes = layout.fixedSize == 0 ? layout.sampleCount : 0;
    WordWindows sampleSizes(reader, sizesAt, listedSizes, boxes.sizes.end);
    const size_t offsetBytes = boxes.hasLongOffsets ? sizeof(uint64_t) : sizeof(uint32_t);
    for (size_t chunk = 0; chunk < layout.perChunk.size(); ++chunk) {
        const uint8_t* offsetEntry = &layout.chunkOffsets[chunk * offsetBytes];
        uint64_t offset = boxes.hasLongOffsets ? AV_RB64(offsetEntry) : AV_RB32(offsetEntry);
        for (uint64_t left = layout.perChunk[chunk]; left > 0;) {
            if (layout.fixedSize != 0) {
                visit(offset, layout.fixedSize);
                offset += layout.fixedSize;
                --left;
                continue;
            }
            const auto words = sampleSizes.Take(left);
            if (words.empty()) return false;
            for (size_t at = 0; at < words.size(); at += sizeof(uint32_t)) {
                const uint32_t size = AV_RB32(&words[at]);
                if (size > kLargestSample) return false;
                visit(offset, size);
                offset += size;
            }
            left -= words.size() / sizeof(uint32_t);
        }
    }
    return true;
}

// ---- Movies that libavformat would read just as plainly

constexpr uint32_t kUnitRate = 0x10000; // 1.0 in 16.16
constexpr uint32_t kStereoLayout = 101 << 16 | 2;
constexpr uint32_t kMonoLayout = 100 << 16 | 1;
constexpr uint8_t kESDescriptor = 3;
constexpr uint8_t kDecoderConfigDescriptor = 4;
constexpr uint8_t kDecoderSpecificInfo = 5;
constexpr uint8_t kMPEG4Audio = 0x40;
constexpr uint32_t kLowComplexity = 2;
// A configuration that goes on to say that there is no spectral band replication.
constexpr uint8_t kNoReplication[] = {0x56, 0xe5, 0x00};

bool IsOneOf(FourCC type, std::initializer_list<FourCC> types)
{
    return std::ranges::find(types, type) != types.end();
}

// False unless every child is of those types and together they fill the parent.
bool HasOnly(TableReader& reader, const Box& parent, std::initializer_list<FourCC> types)
{
    uint64_t end = parent.begin;
    for (auto box = reader.BoxAt(parent.begin, parent.end); box; box = reader.BoxAt(box->end, parent.end)) {
        if (!IsOneOf(box->type, types)) return false;
        end = box->end;
    }
    return end == parent.end;
}

// The times are in the movie's timescale and the track's.
struct Edit {
    uint64_t duration = 0;
    int64_t mediaTime = 0;
};

// Every edit of the list, where each is at the normal rate.
std::optional<std::vector<Edit>> ReadEdits(TableReader& reader, const Box& edits)
{
    const auto list = reader.OnlyChild(edits, "elst"_fourcc);
    if (!list || !HasOnly(reader, edits, {"elst"_fourcc})) return std::nullopt;
    const auto header = reader.Bytes(list->begin, kFullHeaderBytes + sizeof(uint32_t), list->end);
    if (header.empty() || header[0] > 1) return std::nullopt;
    const bool isLong = header[0] == 1;
    const size_t timeBytes = isLong ? sizeof(uint64_t) : sizeof(uint32_t);
    const size_t entryBytes = 2 * timeBytes + sizeof(uint32_t);
    const uint32_t count = AV_RB32(&header[kFullHeaderBytes]);
    if (count > (list->end - list->begin) / entryBytes) return std::nullopt;

    std::vector<Edit> found;
    for (uint32_t index = 0; index < count; ++index) {
        const auto entry =
            reader.Bytes(list->begin + header.size() + index * entryBytes, entryBytes, list->end);
        if (entry.empty() || AV_RB32(&entry[2 * timeBytes]) != kUnitRate) return std::nullopt;
        const Edit edit{isLong ? AV_RB64(entry.data()) : AV_RB32(entry.data()),
                        isLong ? static_cast<int64_t>(AV_RB64(&entry[timeBytes]))
                               : static_cast<int32_t>(AV_RB32(&entry[timeBytes]))};
        if (edit.duration > kMaxDuration) return std::nullopt;
        found.push_back(edit);
    }
    return found;
}

// A single edit at the normal rate.
std::optional<Edit> ReadEdit(TableReader& reader, const Box& edits)
{
    const auto list = ReadEdits(reader, edits);
    if (!list || list->size() != 1) return std::nullopt;
    const Edit& edit = list->front();
    if (edit.duration == 0 || edit.mediaTime < 0) return std::nullopt;
    return edit;
}

// The timescale that a media or movie header gives, at the same place in both.
std::optional<uint32_t> TimescaleOf(TableReader& reader, const Box& header)
{
    const auto version = reader.Bytes(header.begin, kFullHeaderBytes, header.end);
    if (version.empty() || version[0] > 1) return std::nullopt;
    // After the times of creation and change.
    const uint64_t at =
        header.begin + kFullHeaderBytes + (version[0] == 1 ? 2 * sizeof(uint64_t) : 2 * sizeof(uint32_t));
    const auto timescale = reader.Word(at, header.end);
    if (!timescale || *timescale == 0) return std::nullopt;
    return timescale;
}

// True when the media is in the movie's own file.
bool IsSelfContained(TableReader& reader, const Box& information)
{
    const auto data = reader.OnlyChild(information, "dinf"_fourcc);
    const auto references = data ? reader.OnlyChild(*data, "dref"_fourcc) : std::nullopt;
    const auto count =
        references ? reader.Word(references->begin + kFullHeaderBytes, references->end) : std::nullopt;
    if (count != 1) return false;
    const auto reference =
        reader.BoxAt(references->begin + kFullHeaderBytes + sizeof(uint32_t), references->end);
    const auto flags = reference ? reader.Word(reference->begin, reference->end) : std::nullopt;
    constexpr uint32_t kSelfContained = 1;
    return reference && reference->type == "url "_fourcc && flags == kSelfContained &&
           reference->end == reference->begin + kFullHeaderBytes && reference->end == references->end;
}

// A descriptor of MPEG-4 systems: its tag, then its size in 7-bit groups.
std::optional<std::span<const uint8_t>> Descriptor(std::span<const uint8_t>& bytes, uint8_t tag)
{
    if (bytes.empty() || bytes[0] != tag) return std::nullopt;
    size_t at = 1;
    uint64_t size = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= bytes.size()) return std::nullopt;
        const uint8_t part = bytes[at++];
        size = size << 7 | (part & 0x7f);
        if (!(part & 0x80)) break;
        if (i == 3) return std::nullopt;
    }
    if (size > bytes.size() - at) return std::nullopt;
    const auto contents = bytes.subspan(at, size);
    bytes = bytes.subspan(at + size);
    return contents;
}

// AAC of low complexity, mono or stereo, as the elementary stream descriptor describes it.
bool ReadElementaryStream(std::span<const uint8_t> box, PlainTrack& track)
{
    const SoundCodec& codec = track.codec;
    if (box.size() < kFullHeaderBytes) return false;
    std::span<const uint8_t> rest = box.subspan(kFullHeaderBytes);
    auto stream = Descriptor(rest, kESDescriptor);
    // The identifier, then flags for parts that are not there.
    constexpr size_t kStreamFlagsAt = sizeof(uint16_t);
    constexpr size_t kStreamHeaderBytes = kStreamFlagsAt + 1;
    if (!stream || !rest.empty() || stream->size() < kStreamHeaderBytes || (*stream)[kStreamFlagsAt] != 0)
        return false;
    std::span<const uint8_t> inStream = stream->subspan(kStreamHeaderBytes);
    auto configuration = Descriptor(inStream, kDecoderConfigDescriptor);
    // The object type, the stream type, the buffer size, the highest and the average bit rates, of which
    // libavformat keeps neither.
    constexpr size_t kConfigurationBytes = 13;
    if (!configuration || configuration->size() < kConfigurationBytes || (*configuration)[0] != kMPEG4Audio)
        return false;
    std::span<const uint8_t> inConfiguration = configuration->subspan(kConfigurationBytes);
    const auto specific = Descriptor(inConfiguration, kDecoderSpecificInfo);
    if (!specific || !inConfiguration.empty()) return false;

    // The object type, rate index, channels and three flags, in two bytes.
    constexpr size_t kAudioBytes = sizeof(uint16_t);
    const std::span<const uint8_t> audio = *specific;
    const bool saysNoReplication = audio.size() == kAudioBytes + std::size(kNoReplication) &&
                                   std::ranges::equal(audio.subspan(kAudioBytes), kNoReplication);
    if (audio.size() != kAudioBytes && !saysNoReplication) return false;
    const uint32_t objectType = audio[0] >> 3;
    const uint32_t rateIndex = (audio[0] & 7) << 1 | audio[1] >> 7;
    const uint32_t channels = audio[1] >> 3 & 0xf;
    const bool hasOtherFlags = (audio[1] & 7) != 0;
    if (objectType != kLowComplexity || rateIndex >= std::size(kAACSampleRates) || channels < 1 ||
        channels > 2 || hasOtherFlags || std::cmp_not_equal(codec.channelCount, channels) ||
        std::cmp_not_equal(codec.sampleRate, kAACSampleRates[rateIndex]))
        return false;
    track.codecData.assign(audio.begin(), audio.end());
    track.foretellsFraming = saysNoReplication;
    return true;
}

// From a sound description of version 0 or 1 whose only extensions hold the stream descriptor and the layout.
bool ReadSoundDescription(TableReader& reader, const Box& entry, PlainTrack& track)
{
    // Reserved bytes and the data reference, then the version, revision and vendor, the channels, the sample
    // size, the compression and packet size, and the rate.
    constexpr size_t kFieldBytes = 28;
    constexpr size_t kVersionAt = 8;
    constexpr size_t kChannelsAt = 16;
    constexpr size_t kSampleSizeAt = 18;
    constexpr size_t kRateAt = 24;
    // Version 1: the frames, bytes of a packet, bytes of a frame and bytes of a sample.
    constexpr size_t kVersion1Bytes = 16;
    constexpr size_t kPacketBytesAt = 4;
    constexpr size_t kFrameBytesAt = 8;
    const auto fields = reader.Bytes(entry.begin, kFieldBytes, entry.end);
    if (fields.empty() || entry.type != "mp4a"_fourcc) return false;
    const uint16_t version = AV_RB16(&fields[kVersionAt]);
    const uint32_t rate = AV_RB32(&fields[kRateAt]);
    if (version > 1 || rate % kUnitRate != 0) return false;
    SoundCodec& codec = track.codec;
    codec = {.id = AV_CODEC_ID_AAC,
             .tag = entry.type,
             .sampleRate = static_cast<int32_t>(rate / kUnitRate),
             .channelCount = AV_RB16(&fields[kChannelsAt]),
             .bitsPerCodedSample = AV_RB16(&fields[kSampleSizeAt])};
    uint64_t extensions = entry.begin + fields.size();
    if (version == 1) {
        const auto more = reader.Bytes(extensions, kVersion1Bytes, entry.end);
        const bool hasFrameBytes =
            more.empty() || AV_RB32(&more[kPacketBytesAt]) != 0 || AV_RB32(&more[kFrameBytesAt]) != 0;
        if (hasFrameBytes) return false;
        extensions += kVersion1Bytes;
    }

    const Box rest{entry.type, extensions, entry.end};
    const auto wrapper = reader.OnlyChild(rest, "wave"_fourcc);
    if (!HasOnly(reader, rest, {"esds"_fourcc, "wave"_fourcc, "chan"_fourcc})) return false;
    if (wrapper && !HasOnly(reader, *wrapper, {"frma"_fourcc, "mp4a"_fourcc, "esds"_fourcc, FourCC{}}))
        return false;
    const auto descriptor = reader.OnlyChild(wrapper ? *wrapper : rest, "esds"_fourcc);
    if (!descriptor || (wrapper && reader.HasChild(rest, "esds"_fourcc))) return false;
    const auto descriptorBytes =
        reader.Bytes(descriptor->begin, descriptor->end - descriptor->begin, entry.end);
    if (!ReadElementaryStream(descriptorBytes, track)) return false;

    const auto layout = reader.OnlyChild(rest, "chan"_fourcc);
    if (!layout) return !reader.HasChild(rest, "chan"_fourcc);
    const auto layoutBytes = reader.Bytes(layout->begin, layout->end - layout->begin, layout->end);
    // The layout's tag, then a bitmap and a count of channel descriptions, both 0.
    constexpr size_t kTagAt = kFullHeaderBytes;
    constexpr size_t kBitmapAt = kTagAt + sizeof(uint32_t);
    constexpr size_t kLayoutBytes = kBitmapAt + 2 * sizeof(uint32_t);
    if (layoutBytes.size() != kLayoutBytes || AV_RB64(&layoutBytes[kBitmapAt]) != 0) return false;
    const uint32_t tag = AV_RB32(&layoutBytes[kTagAt]);
    if (tag == kStereoLayout && codec.channelCount == 2) codec.speakers = AV_CH_LAYOUT_STEREO;
    if (tag == kMonoLayout && codec.channelCount == 1) codec.speakers = AV_CH_LAYOUT_MONO;
    return codec.speakers != 0;
}

// Groups of samples that say how far back decoding must begin, which libavformat leaves aside.
bool HasOnlyRollGroups(TableReader& reader, const Box& table)
{
    for (auto box = reader.BoxAt(table.begin, table.end); box; box = reader.BoxAt(box->end, table.end)) {
        const bool isGroup = box->type == "sgpd"_fourcc || box->type == "sbgp"_fourcc;
        if (isGroup &&
            reader.Word(box->begin + kFullHeaderBytes, box->end) != static_cast<uint32_t>("roll"_fourcc))
            return false;
    }
    return true;
}

// User data of nothing but texts of the classic kind, each whole, since libavformat refuses the movie for a
// text that runs out.
bool HasOnlyWholeTexts(TableReader& reader, const Box& data)
{
    constexpr uint8_t kTextMark = 0xa9;
    uint64_t end = data.begin;
    for (auto box = reader.BoxAt(data.begin, data.end); box; box = reader.BoxAt(box->end, data.end)) {
        const auto head = reader.Bytes(box->begin, 2 * sizeof(uint16_t), box->end);
        if (static_cast<uint32_t>(box->type) >> 24 != kTextMark || head.empty() ||
            AV_RB16(head.data()) > box->end - box->begin - head.size())
            return false;
        end = box->end;
    }
    return end == data.end;
}

// The picture codecs whose descriptions libavformat reads no further than the extensions below.
std::optional<uint32_t> PlainPictureCodecOf(FourCC type)
{
    if (IsOneOf(type,
                {"apco"_fourcc, "apcs"_fourcc, "apcn"_fourcc, "apch"_fourcc, "ap4h"_fourcc, "ap4x"_fourcc}))
        return AV_CODEC_ID_PRORES;
    if (IsOneOf(type, {"AVdn"_fourcc, "AVdh"_fourcc})) return AV_CODEC_ID_DNXHD;
    return std::nullopt;
}

bool IsUsualPictureExtension(const Box& box, std::optional<uint32_t> kind, bool isDNx)
{
    const uint64_t size = box.end - box.begin;
    const auto isColour = [&](FourCC colourKind, uint64_t colourSize) {
        return box.type == "colr"_fourcc && kind == static_cast<uint32_t>(colourKind) && size == colourSize;
    };
    // Two bytes of field order, two words of pixel spacing, and a colour kind with its three codes, to which
    // 'nclx' adds a byte of range.
    constexpr uint64_t kFieldsBytes = 2;
    constexpr uint64_t kSpacingBytes = 8;
    constexpr uint64_t kColourCodesBytes = 10;
    constexpr uint64_t kColourCodesWithRangeBytes = 11;
    // DNx's own extensions, each of its usual size.
    constexpr uint64_t kRangeBytes = 16;
    constexpr uint64_t kProgressiveBytes = 16;
    constexpr uint64_t kResolutionBytes = 112;
    constexpr uint64_t kHighResolutionBytes = 24;
    const bool isDNxOwn = (box.type == "ACLR"_fourcc && size == kRangeBytes) ||
                          (box.type == "APRG"_fourcc && size == kProgressiveBytes) ||
                          (box.type == "ARES"_fourcc && size == kResolutionBytes) ||
                          (box.type == "ADHR"_fourcc && size == kHighResolutionBytes);
    return (box.type == "fiel"_fourcc && size == kFieldsBytes) ||
           (box.type == "pasp"_fourcc && size == kSpacingBytes) ||
           isColour("nclc"_fourcc, kColourCodesBytes) ||
           isColour("nclx"_fourcc, kColourCodesWithRangeBytes) || (isDNx && isDNxOwn);
}

// ProRes or DNx, with none but the usual extensions, each of its usual size: libavformat refuses the movie
// for some that are cut short. A DNx description may end with a zero word, as ffmpeg writes it.
bool IsPlainPictureDescription(TableReader& reader, const Box& entry)
{
    // From the reserved bytes to the colour table.
    constexpr uint64_t kDescriptionBytes = 78;
    const auto codec = PlainPictureCodecOf(entry.type);
    if (!codec || entry.end - entry.begin < kDescriptionBytes) return false;
    const bool isDNx = *codec == AV_CODEC_ID_DNXHD;
    const Box extensions{entry.type, entry.begin + kDescriptionBytes, entry.end};
    uint64_t end = extensions.begin;
    for (auto box = reader.BoxAt(extensions.begin, extensions.end); box;
         box = reader.BoxAt(box->end, extensions.end)) {
        if (!IsUsualPictureExtension(*box, reader.Word(box->begin, box->end), isDNx) ||
            box->begin - end != kHeaderBytes)
            return false;
        end = box->end;
    }
    const bool endsInZero =
        isDNx && end + sizeof(uint32_t) == extensions.end && reader.Word(end, extensions.end) == 0u;
    return end == extensions.end || endsInZero;
}

// Whether the edit ends within the media after its start, or past it by less than one of the movie's ticks,
// as an edit whose length the movie's coarser time scale rounded up does.
bool EndsWithinATickOfTheMedia(const Edit& edit, int64_t shown, int64_t mediaDuration,
                               uint32_t movieTimescale, uint32_t timescale)
{
    const int64_t rest = mediaDuration - edit.mediaTime;
    const auto allButATick = static_cast<__int128>(edit.duration - 1) * timescale;
    return shown <= rest || allButATick < static_cast<__int128>(rest) * movieTimescale;
}

// Null unless the track is one of plain sound, ProRes or DNx pictures or a timecode, with a single edit that
// shows all its media, or all but the priming.
std::optional<PlainTrack> ReadPlainTrack(TableReader& reader, const Box& trak, uint32_t movieTimescale,
                                         uint64_t fileSize)
{
    if (!HasOnly(reader, trak, {"tkhd"_fourcc, "edts"_fourcc, "tref"_fourcc, "mdia"_fourcc, "udta"_fourcc}))
        return std::nullopt;
    const auto references = reader.OnlyChild(trak, "tref"_fourcc);
    if (references && !HasOnly(reader, *references, {"tmcd"_fourcc})) return std::nullopt;
    const auto data = reader.OnlyChild(trak, "udta"_fourcc);
    if ((data && !HasOnlyWholeTexts(reader, *data)) || (!data && reader.HasChild(trak, "udta"_fourcc)))
        return std::nullopt;
    const auto header = reader.OnlyChild(trak, "tkhd"_fourcc);
    const auto edits = reader.OnlyChild(trak, "edts"_fourcc);
    const auto media = reader.OnlyChild(trak, "mdia"_fourcc);
    if (!header || !edits || !media ||
        !HasOnly(reader, *media, {"mdhd"_fourcc, "hdlr"_fourcc, "minf"_fourcc}))
        return std::nullopt;
    const auto id = TrackIDOf(reader, *header);
    const auto edit = ReadEdit(reader, *edits);
    const auto mediaHeader = reader.OnlyChild(*media, "mdhd"_fourcc);
    const auto handler = reader.OnlyChild(*media, "hdlr"_fourcc);
    const auto information = reader.OnlyChild(*media, "minf"_fourcc);
    if (!id || *id > INT32_MAX || !edit || !mediaHeader || !handler || !information ||
        !HasOnly(
            reader, *information,
            {"vmhd"_fourcc, "smhd"_fourcc, "gmhd"_fourcc, "hdlr"_fourcc, "dinf"_fourcc, "stbl"_fourcc}) ||
        !IsSelfContained(reader, *information))
        return std::nullopt;
    const auto timescale = TimescaleOf(reader, *mediaHeader);
    const auto mediaDuration = MediaDuration(reader, *mediaHeader);
    const auto handlerWord = reader.Word(handler->begin + kFullHeaderBytes + sizeof(uint32_t), handler->end);
    const std::optional<FourCC> handlerType =
        handlerWord ? std::optional(FourCC{*handlerWord}) : std::nullopt;
    const auto table = reader.OnlyChild(*information, "stbl"_fourcc);
    if (!timescale || !mediaDuration || !handlerType || !table ||
        !HasOnly(reader, *table,
                 {"stsd"_fourcc, "stts"_fourcc, "stsc"_fourcc, "stsz"_fourcc, "stco"_fourcc, "co64"_fourcc,
                  "sgpd"_fourcc, "sbgp"_fourcc}) ||
        !HasOnlyRollGroups(reader, *table))
        return std::nullopt;
    const auto boxes = FindSampleBoxes(reader, *table);
    // A table of descriptions of a later version would let an MP4 file leave out the fields of its version.
    const auto tableVersion = boxes ? reader.Bytes(boxes->descriptions.begin, 1, boxes->descriptions.end)
                                    : std::span<const uint8_t>();
    const auto description =
        tableVersion.size() == 1 && tableVersion[0] == 0
            ? reader.BoxAt(boxes->descriptions.begin + kFullHeaderBytes + sizeof(uint32_t),
                           boxes->descriptions.end)
            : std::nullopt;
    // The kind of media is known before any of the larger tables is read.
    const bool isPlainKind =
        description && ((*handlerType == "soun"_fourcc && description->type == "mp4a"_fourcc) ||
                        (*handlerType == "vide"_fourcc && PlainPictureCodecOf(description->type)) ||
                        (*handlerType == "tmcd"_fourcc && description->type == "tmcd"_fourcc));
    const auto layout = isPlainKind ? ReadLayout(reader, *boxes) : std::nullopt;
    if (!layout) return std::nullopt;

    PlainTrack track{.id = static_cast<int>(*id), .timescale = *timescale};
    const int64_t total = layout->totalDuration;
    track.mediaDuration = total > 0 ? std::min(*mediaDuration, total) : *mediaDuration;
    const int64_t shown =
        RescaleTime(static_cast<int64_t>(edit->duration), {1, movieTimescale}, {1, *timescale});
    if (*handlerType == "tmcd"_fourcc) return track;

    if (*handlerType == "soun"_fourcc) {
        // Only the first sample, the priming, comes before the edit, and none after it.
        const Run& first = layout->durations.front();
        if (layout->fixedSize != 0 || layout->sampleCount < 2 || first.value < 2 ||
            edit->mediaTime != first.value || edit->mediaTime >= *timescale ||
            !EndsWithinATickOfTheMedia(*edit, shown, track.mediaDuration, movieTimescale, *timescale) ||
            !ReadSoundDescription(reader, *description, track))
            return std::nullopt;
        track.kind = PlainTrack::Kind::Sound;
        track.codecID = AV_CODEC_ID_AAC;
        track.priming = edit->mediaTime;
        // libavformat ends the track with its media, priming and all, where the edit runs on.
        track.duration = std::min(shown, track.mediaDuration);
    } else if (*handlerType == "vide"_fourcc && IsPlainPictureDescription(reader, *description)) {
        if (edit->mediaTime != 0 || shown < track.mediaDuration) return std::nullopt;
        track.kind = PlainTrack::Kind::Picture;
        track.codecID = *PlainPictureCodecOf(description->type);
        track.duration = track.mediaDuration;
    } else {
        return std::nullopt;
    }
    if (shown <= 0 || track.mediaDuration <= 0) return std::nullopt;

    const bool isSound = track.kind == PlainTrack::Kind::Sound;
    std::vector<IndexedPacket>& samples = isSound ? track.samples : track.pictures;
    samples.reserve(layout->sampleCount);
    int64_t time = 0;
    int64_t lastStart = 0;
    DurationWalk durations(layout->durations);
    bool isEachInFile = true;
    bool hasHugeSample = false; // from 2^29 bytes on, which libavformat's index holds as negative sizes
    uint64_t totalSize = 0;
    const auto add = [&](uint64_t offset, uint32_t size) {
        totalSize += size;
        if (offset > fileSize || size > fileSize - offset) isEachInFile = false;
        if (size > kLargestSample / 2) hasHugeSample = true;
        samples.push_back({offset, size, time - track.priming});
        lastStart = time;
        time += durations.Next();
    };
    if (!VisitSamples(reader, *boxes, *layout, add)) return std::nullopt;
    // The last sample must begin within the edit, or libavformat would leave samples out.
    if (lastStart >= edit->mediaTime + shown || hasHugeSample || (isSound && !isEachInFile))
        return std::nullopt;
    if (isSound) {
        // As libavformat works it out, rounded down, leaving out the edit.
        const auto bitRate = static_cast<unsigned __int128>(totalSize) * 8 * *timescale / track.mediaDuration;
        if (bitRate > INT32_MAX) return std::nullopt;
        track.codec.bitRate = static_cast<int64_t>(bitRate);
    }
    return track;
}

} // namespace

int64_t RescaleTime(int64_t time, TimeUnit from, TimeUnit to)
{
    const __int128 by = __int128{from.num} * to.den;
    const __int128 over = __int128{from.den} * to.num;
    if (by < 0 || over <= 0) return INT64_MIN;
    const __int128 scaled = __int128{time} * by;
    const __int128 rounded = (scaled < 0 ? scaled - over / 2 : scaled + over / 2) / over;
    return static_cast<int64_t>(std::clamp<__int128>(rounded, INT64_MIN, INT64_MAX));
}

std::optional<Box> MediaTimingReader::Movie()
{
    if (!mMovie) {
        TableReader reader(mInput);
        mMovie.emplace(FindMovie(reader, mInput.Size()));
    }
    return *mMovie;
}

std::optional<uint32_t> MediaTimingReader::MovieTimescale()
{
    TableReader reader(mInput);
    const auto movie = Movie();
    const auto header = movie ? reader.OnlyChild(*movie, "mvhd"_fourcc) : std::nullopt;
    return header ? TimescaleOf(reader, *header) : std::nullopt;
}

std::optional<TrackBoxes> MediaTimingReader::Track(int trackID)
{
    if (!mTrack || mTrackID != trackID) {
        TableReader reader(mInput);
        const auto movie = Movie();
        mTrackID = trackID;
        mTrack.emplace(movie ? FindTrack(reader, *movie, trackID) : std::nullopt);
    }
    return *mTrack;
}

std::optional<MediaTiming> MediaTimingReader::Read(int trackID, uint64_t packetOffset)
{
    const auto track = Track(trackID);
    if (!track) return std::nullopt;
    TableReader reader(mInput);
    const auto mediaDuration = MediaDuration(reader, track->header);
    const auto boxes = FindSampleBoxes(reader, track->table);
    const auto layout = mediaDuration && boxes ? ReadLayout(reader, *boxes) : std::nullopt;
    // Only sizes of their own are plain: a fixed sample size is checked against the description's.
    if (!layout || layout->fixedSize != 0 || IsReadInChunks(*layout)) return std::nullopt;

    // The last sample that starts at the packet's offset.
    std::optional<uint64_t> found;
    uint64_t sample = 0;
    const auto find = [&](uint64_t offset, uint32_t) {
        if (offset == packetOffset) found = sample;
        ++sample;
    };
    if (!VisitSamples(reader, *boxes, *layout, find)) return std::nullopt;

    const int64_t total = layout->totalDuration;
    MediaTiming timing{.duration = total > 0 ? std::min(*mediaDuration, total) : *mediaDuration};
    if (found) {
        const auto [start, length] = TimeOf(layout->durations, *found);
        const int64_t end = *found + 1 < layout->sampleCount ? start + length : timing.duration;
        if (end > start) timing.packetDuration = end - start;
    }
    return timing;
}

// Where the table can't be read, libavformat's reading of it stands.
bool MediaTimingReader::HasDescriptionsThatDiffer(int trackID)
{
    const auto track = Track(trackID);
    TableReader reader(mInput);
    const auto table = track ? reader.OnlyChild(track->table, "stsd"_fourcc) : std::nullopt;
    const auto count = table ? reader.Word(table->begin + kFullHeaderBytes, table->end) : std::nullopt;
    if (!count || *count < 2) return false;

    FourCC type{};
    std::vector<uint8_t> first;
    auto entry = reader.BoxAt(table->begin + kFullHeaderBytes + sizeof(uint32_t), table->end);
    for (uint32_t index = 0; index < *count && entry; ++index, entry = reader.BoxAt(entry->end, table->end)) {
        const auto bytes = reader.Bytes(entry->begin, entry->end - entry->begin, table->end);
        if (index == 0) {
            type = entry->type;
            first.assign(bytes.begin(), bytes.end());
        } else if (entry->type != type || !std::ranges::equal(bytes, first)) {
            return true;
        }
    }
    return false;
}

std::vector<SplitEdit> MediaTimingReader::ReadSplitEdits(int trackID)
{
    const auto track = Track(trackID);
    if (!track || !track->edits) return {};
    TableReader reader(mInput);
    const auto movieScale = MovieTimescale();
    const auto mediaScale = TimescaleOf(reader, track->header);
    const auto edits = ReadEdits(reader, *track->edits);
    if (!movieScale || !mediaScale || !edits) return {};

    // libavformat begins the first edit with the part of its sample that it takes, and lays the others end
    // to end in the track's time scale.
    std::vector<SplitEdit> splits;
    int64_t start = 0;
    bool isFirst = true;
    for (const Edit& edit : *edits) {
        const int64_t begins = start;
        const auto scaled =
            (static_cast<__int128>(edit.duration) * *mediaScale + *movieScale / 2) / *movieScale;
        start += static_cast<int64_t>(std::min<__int128>(scaled, kMaxDuration));
        if (start > kMaxDuration) return {};
        if (edit.mediaTime < 0 || std::exchange(isFirst, false)) continue;
        splits.push_back({.trackStart = begins, .mediaTime = edit.mediaTime});
    }
    const auto boxes = splits.empty() ? std::nullopt : FindSampleBoxes(reader, track->table);
    const auto layout = boxes ? ReadLayout(reader, *boxes) : std::nullopt;
    // No edit begins inside one of the samples of sound that is read in chunks.
    if (!layout || IsReadInChunks(*layout)) return {};

    // The samples come in the order of their times, and the edits are looked for in the order of theirs.
    std::vector<size_t> byMediaTime(splits.size());
    std::iota(byMediaTime.begin(), byMediaTime.end(), 0);
    std::ranges::sort(byMediaTime, {}, [&](size_t edit) { return std::pair(splits[edit].mediaTime, edit); });
    auto next = byMediaTime.begin();
    DurationWalk durations(layout->durations);
    int64_t time = 0;
    const auto visit = [&](uint64_t offset, uint32_t) {
        const int64_t duration = durations.Next();
        for (; next != byMediaTime.end() && splits[*next].mediaTime < time + duration; ++next) {
            SplitEdit& split = splits[*next];
            if (split.mediaTime > time)
                split = {split.trackStart, split.mediaTime, offset, split.mediaTime - time, duration};
        }
        time += duration;
    };
    if (!VisitSamples(reader, *boxes, *layout, visit)) return {};
    std::erase_if(splits, [](const SplitEdit& split) { return split.sampleDuration == 0; });
    return splits;
}

bool MediaTimingReader::HasScaleBeyondLibav(int trackID)
{
    const auto track = Track(trackID);
    if (!track) return false;
    TableReader reader(mInput);
    const auto movieScale = MovieTimescale();
    const auto mediaScale = TimescaleOf(reader, track->header);
    if (!movieScale || !mediaScale) return false;
    if (*mediaScale > uint32_t{INT32_MAX}) return true;
    if (*movieScale <= uint32_t{INT32_MAX} || !track->edits) return false;

    // Under the movie's scale taken for 1, every edit lasts far longer than it does. That changes nothing
    // only where a single edit runs to the end of the samples anyway.
    const auto edits = ReadEdits(reader, *track->edits);
    const auto boxes = FindSampleBoxes(reader, track->table);
    const auto layout = boxes ? ReadLayout(reader, *boxes) : std::nullopt;
    if (!edits || edits->size() != 1 || edits->front().mediaTime < 0 || !layout) return true;
    const Edit& edit = edits->front();
    const int64_t shown =
        RescaleTime(static_cast<int64_t>(edit.duration), {1, *movieScale}, {1, *mediaScale});
    return edit.mediaTime + shown < layout->totalDuration;
}

std::optional<PlainTrack> ReadPlainSound(MovieInput& input, int trackID)
{
    TableReader reader(input);
    const uint64_t fileSize = input.Size();
    const auto movie = FindMovie(reader, fileSize);
    reader.refusesOpenEnds = true;
    const auto header = movie ? reader.OnlyChild(*movie, "mvhd"_fourcc) : std::nullopt;
    const auto timescale = header ? TimescaleOf(reader, *header) : std::nullopt;
    if (!timescale) return std::nullopt;

    std::optional<PlainTrack> found;
    for (auto trak = reader.BoxAt(movie->begin, movie->end); trak;
         trak = reader.BoxAt(trak->end, movie->end)) {
        const auto trackHeader =
            trak->type == "trak"_fourcc ? reader.OnlyChild(*trak, "tkhd"_fourcc) : std::nullopt;
        const auto id = trackHeader ? TrackIDOf(reader, *trackHeader) : std::nullopt;
        if (!id || std::cmp_not_equal(*id, trackID)) continue;
        if (found) return std::nullopt; // another track has its identifier
        found = ReadPlainTrack(reader, *trak, *timescale, fileSize);
        if (!found || found->kind != PlainTrack::Kind::Sound) return std::nullopt;
    }
    if (input.HasFailed()) return std::nullopt;
    return found;
}

std::optional<std::vector<PlainTrack>> ReadPlainMovie(MovieInput& input)
{
    TableReader reader(input);
    const uint64_t fileSize = input.Size();
    std::optional<Box> movie;
    uint64_t end = 0;
    for (auto box = reader.BoxAt(0, fileSize); box; box = reader.BoxAt(box->end, fileSize)) {
        if (box->type == "moov"_fourcc && movie) return std::nullopt;
        if (box->type == "moov"_fourcc)
            movie = box;
        else if (!IsOneOf(box->type,
                          {"ftyp"_fourcc, "wide"_fourcc, "free"_fourcc, "skip"_fourcc, "mdat"_fourcc}))
            return std::nullopt;
        end = box->end;
    }
    reader.refusesOpenEnds = true;
    if (!movie || end != fileSize || !HasOnly(reader, *movie, {"mvhd"_fourcc, "trak"_fourcc, "udta"_fourcc}))
        return std::nullopt;
    const auto header = reader.OnlyChild(*movie, "mvhd"_fourcc);
    const auto data = reader.OnlyChild(*movie, "udta"_fourcc);
    const auto timescale = header ? TimescaleOf(reader, *header) : std::nullopt;
    if (!timescale || (data && !HasOnlyWholeTexts(reader, *data)) ||
        (!data && reader.HasChild(*movie, "udta"_fourcc)))
        return std::nullopt;

    std::vector<PlainTrack> tracks;
    bool hasSound = false;
    for (auto trak = reader.BoxAt(movie->begin, movie->end); trak;
         trak = reader.BoxAt(trak->end, movie->end)) {
        if (trak->type != "trak"_fourcc) continue;
        auto track = ReadPlainTrack(reader, *trak, *timescale, fileSize);
        if (!track) return std::nullopt;
        hasSound = hasSound || track->kind == PlainTrack::Kind::Sound;
        tracks.push_back(std::move(*track));
    }
    for (auto track = tracks.begin(); track != tracks.end(); ++track)
        if (std::ranges::find(std::next(track), tracks.end(), track->id, &PlainTrack::id) != tracks.end())
            return std::nullopt;
    if (!hasSound || input.HasFailed()) return std::nullopt;
    return tracks;
}

} // namespace CodecSDK
