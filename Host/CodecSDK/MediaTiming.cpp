#include "MediaTiming.h"

#include "LibavFunctions.h"

#include <zebmediatypes/FourCC.h>

#include <algorithm>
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

struct Box {
    FourCC type{};
    uint64_t begin = 0; // of the contents
    uint64_t end = 0;
};

class TableReader {
public:
    explicit TableReader(MovieInput& input) : mInput(input) {}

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
        if (box.end < box.begin || box.end > parentEnd) return std::nullopt;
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
        if (offset > limit || size > limit - offset || size > kMaxTableBytes) return {};
        return mInput.Read(offset, size, 0);
    }

    std::optional<uint32_t> Word(uint64_t offset, uint64_t limit)
    {
        const auto bytes = Bytes(offset, sizeof(uint32_t), limit);
        return bytes.empty() ? std::nullopt : std::optional(AV_RB32(bytes.data()));
    }

    // A full box's table of fixed-size entries after its count, copied.
    std::optional<std::vector<uint8_t>> Table(const Box& box, size_t entryBytes)
    {
        const uint64_t countAt = box.begin + kFullHeaderBytes;
        const auto count = Word(countAt, box.end);
        if (!count) return std::nullopt;
        const uint64_t size = uint64_t{*count} * entryBytes;
        const auto entries = Bytes(countAt + sizeof(uint32_t), size, box.end);
        if (entries.size() != size) return std::nullopt;
        return std::vector<uint8_t>(entries.begin(), entries.end());
    }

private:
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

struct TrackBoxes {
    Box header; // mdhd
    Box table;  // stbl
};

// The track's boxes, unless anything makes the reading more than plain.
std::optional<TrackBoxes> FindTrack(TableReader& reader, uint64_t fileSize, int trackID)
{
    std::optional<Box> movie;
    for (auto box = reader.BoxAt(0, fileSize); box && !movie; box = reader.BoxAt(box->end, fileSize))
        if (box->type == "moov"_fourcc) movie = box;
    if (!movie || reader.HasChild(*movie, "mvex"_fourcc)) return std::nullopt;

    std::optional<TrackBoxes> found;
    for (auto trak = reader.BoxAt(movie->begin, movie->end); trak;
         trak = reader.BoxAt(trak->end, movie->end)) {
        if (trak->type != "trak"_fourcc) continue;
        const auto header = reader.OnlyChild(*trak, "tkhd"_fourcc);
        const auto version =
            header ? reader.Bytes(header->begin, kFullHeaderBytes, header->end) : std::span<const uint8_t>();
        if (version.empty()) return std::nullopt;
        const size_t idAt =
            kFullHeaderBytes + (version[0] == 1 ? 2 * sizeof(uint64_t) : 2 * sizeof(uint32_t));
        const auto id = reader.Bytes(header->begin + idAt, sizeof(uint32_t), header->end);
        if (id.empty()) return std::nullopt;
        if (static_cast<int>(AV_RB32(id.data())) != trackID) continue;

        const auto media = found ? std::nullopt : reader.OnlyChild(*trak, "mdia"_fourcc);
        const auto mediaHeader = media ? reader.OnlyChild(*media, "mdhd"_fourcc) : std::nullopt;
        const auto information = media ? reader.OnlyChild(*media, "minf"_fourcc) : std::nullopt;
        const auto table = information ? reader.OnlyChild(*information, "stbl"_fourcc) : std::nullopt;
        if (!mediaHeader || !table) return std::nullopt;
        found = TrackBoxes{*mediaHeader, *table};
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

} // namespace

std::optional<MediaTiming> ReadMediaTiming(MovieInput& input, int trackID, uint64_t packetOffset)
{
    TableReader reader(input);
    const auto track = FindTrack(reader, input.Size(), trackID);
    if (!track) return std::nullopt;
    const auto mediaDuration = MediaDuration(reader, track->header);
    const Box& table = track->table;
    const auto descriptions = reader.OnlyChild(table, "stsd"_fourcc);
    const auto times = reader.OnlyChild(table, "stts"_fourcc);
    const auto sizes = reader.OnlyChild(table, "stsz"_fourcc);
    const auto chunks = reader.OnlyChild(table, "stsc"_fourcc);
    const auto offsets32 = reader.OnlyChild(table, "stco"_fourcc);
    const auto offsets64 = reader.OnlyChild(table, "co64"_fourcc);
    if (!mediaDuration || !descriptions || !times || !sizes || !chunks ||
        offsets32.has_value() == offsets64.has_value() || reader.HasChild(table, "ctts"_fourcc))
        return std::nullopt;

    // A fixed sample size is checked against the description's; only sizes of their own are plain.
    const uint64_t sizesAt = sizes->begin + kFullHeaderBytes;
    const auto descriptionCount = reader.Word(descriptions->begin + kFullHeaderBytes, descriptions->end);
    const auto fixedSize = reader.Word(sizesAt, sizes->end);
    const auto sampleCount = reader.Word(sizesAt + sizeof(uint32_t), sizes->end);
    if (descriptionCount != 1 || fixedSize != 0 || !sampleCount || *sampleCount == 0) return std::nullopt;

    const auto timeTable = reader.Table(*times, 2 * sizeof(uint32_t));
    const auto chunkTable = reader.Table(*chunks, 3 * sizeof(uint32_t));
    const size_t offsetBytes = offsets64 ? sizeof(uint64_t) : sizeof(uint32_t);
    const auto offsetTable = reader.Table(offsets64 ? *offsets64 : *offsets32, offsetBytes);
    if (!timeTable || !chunkTable || !offsetTable) return std::nullopt;
    const auto perChunk = SamplesPerChunk(*chunkTable, offsetTable->size() / offsetBytes);
    const std::vector<Run> durations = RunsOf(*timeTable, 2 * sizeof(uint32_t));
    // Sound whose every sample lasts one unit is read in chunks, not samples.
    if (!perChunk || durations.empty() || (durations.size() == 1 && durations.front().value == 1))
        return std::nullopt;

    uint64_t timedCount = 0;
    int64_t totalDuration = 0;
    for (const Run& run : durations) {
        // libavformat never leaves a run that counts no samples.
        if (run.count == 0 || (run.value & kNegativeDuration)) return std::nullopt;
        timedCount += run.count;
        totalDuration += int64_t{run.count} * run.value;
        if (totalDuration > kMaxDuration) return std::nullopt;
    }
    uint64_t chunkedCount = 0;
    for (const uint32_t count : *perChunk)
        chunkedCount += count;
    if (timedCount != *sampleCount || chunkedCount != *sampleCount) return std::nullopt;

    // The last sample that starts at the packet's offset. A sample too large for libavformat ends its table.
    WordWindows sampleSizes(reader, sizesAt + 2 * sizeof(uint32_t), *sampleCount, sizes->end);
    std::optional<uint64_t> found;
    uint64_t sample = 0;
    uint32_t largest = 0;
    for (size_t chunk = 0; chunk < perChunk->size(); ++chunk) {
        const uint8_t* offsetEntry = &(*offsetTable)[chunk * offsetBytes];
        uint64_t offset = offsets64 ? AV_RB64(offsetEntry) : AV_RB32(offsetEntry);
        for (uint64_t left = (*perChunk)[chunk]; left > 0;) {
            const auto words = sampleSizes.Take(left);
            if (words.empty()) return std::nullopt;
            for (size_t at = 0; at < words.size(); at += sizeof(uint32_t), ++sample) {
                if (offset == packetOffset) found = sample;
                const uint32_t size = AV_RB32(&words[at]);
                largest = std::max(largest, size);
                offset += size;
            }
            left -= words.size() / sizeof(uint32_t);
        }
    }
    if (largest > kLargestSample) return std::nullopt;

    MediaTiming timing{.duration =
                           totalDuration > 0 ? std::min(*mediaDuration, totalDuration) : *mediaDuration};
    if (found) {
        const auto [start, length] = TimeOf(durations, *found);
        const int64_t end = *found + 1 < *sampleCount ? start + length : timing.duration;
        if (end > start) timing.packetDuration = end - start;
    }
    return timing;
}

} // namespace CodecSDK
