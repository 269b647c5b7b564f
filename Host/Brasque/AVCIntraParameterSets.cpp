// libavformat knows the fixed parameter sets of SMPTE RP 2027, but gives them out only as the header of a
// movie's AVC-Intra track. So it is shown the smallest such movie.
#include "AVCIntraDecompressor.h"
#include "LibavDemuxer.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string>

namespace Brasque {
namespace {

// The coded width tells class 50 from class 100.
struct AVCIntraRaster {
    // Either index finds the row, as both name the same raster.
    std::array<int32_t, 2> tableIndexes;
    uint16_t width;
    uint16_t height;
    uint8_t fields;
};

constexpr AVCIntraRaster kAVCIntraRasters[] = {
    {{3, 4}, 960, 720, 1},    {{7, 9}, 1440, 1080, 1},   {{6, 8}, 1440, 1080, 2},
    {{13, 14}, 1280, 720, 1}, {{16, 18}, 1920, 1080, 1}, {{17, 19}, 1920, 1080, 2},
};

// Takes the highest byte first: a uint16_t of 1440 gives 05 A0. The type sets the number of bytes,
// so callers name it where an expression would be an int.
template <class Number>
std::string BigEndianBytes(Number value)
{
    std::string bytes;
    for (int index = sizeof value - 1; index >= 0; --index)
        bytes += static_cast<char>(value >> (index * CHAR_BIT));
    return bytes;
}

// The size counts itself and the type: two bytes of contents make a box of 4 + 4 + 2 = 10. The
// type must have four characters.
std::string Box(const std::string& type, const std::string& contents)
{
    return BigEndianBytes<uint32_t>(sizeof(uint32_t) + type.size() + contents.size()) + type + contents;
}

std::string EmptyMovieOf(const AVCIntraRaster& raster)
{
    constexpr size_t kBytesBeforeSize = 24, kBytesAfterSize = 50;
    const auto zeros = [](size_t count) { return std::string(count, '\0'); };
    // One field gives the bytes 1 and 0, two fields 2 and 1.
    const std::string fields =
        Box("fiel", BigEndianBytes(raster.fields) + BigEndianBytes<uint8_t>(raster.fields - 1));
    // With the box's own 8 bytes before the 24 zeros, the width stands at byte 32 and the height
    // at 34.
    const std::string description =
        Box("ai12", zeros(kBytesBeforeSize) + BigEndianBytes(raster.width) + BigEndianBytes(raster.height) +
                        zeros(kBytesAfterSize) + fields);
    // Four zero bytes for version and flags, then the number of descriptions.
    const std::string descriptions =
        Box("stsd", zeros(sizeof(uint32_t)) + BigEndianBytes<uint32_t>(1) + description);
    return Box("moov", Box("trak", Box("mdia", Box("minf", Box("stbl", descriptions)))));
}

std::vector<uint8_t> FetchParameterSets(int32_t tableIndex)
{
    const auto* raster = std::ranges::find_if(kAVCIntraRasters, [&](const auto& each) {
        return std::ranges::count(each.tableIndexes, tableIndex) != 0;
    });
    if (raster == std::end(kAVCIntraRasters)) return {};
    const std::string movie = EmptyMovieOf(*raster);
    // The reader refers to movie, which is declared first and so outlives the demuxer. A read near
    // the end gets fewer bytes than it asked for, and one right at the end gets 0.
    const auto demuxer =
        Libav::Demuxer::Open("mov", std::ssize(movie), [&](int64_t offset, std::span<uint8_t> buffer) {
            return static_cast<int64_t>(
                movie.copy(reinterpret_cast<char*>(buffer.data()), buffer.size(), offset));
        });
    if (!demuxer || demuxer->Context().nb_streams == 0) return {};
    const AVCodecParameters& track = *demuxer->Context().streams[0]->codecpar;
    // Copied, because the extradata belongs to the demuxer's context and goes with it.
    return {track.extradata, track.extradata + track.extradata_size};
}

} // namespace

const std::vector<uint8_t>& AVCIntraParameterSets(int32_t tableIndex)
{
    static std::mutex mutex;
    static std::map<int32_t, std::vector<uint8_t>> known;
    // Held during the fetch too, so that two threads can't both make the movie for one index. The
    // reference returned stays valid without the lock: a map doesn't move its entries, and none is
    // removed or changed. An unknown index keeps its empty answer.
    const std::scoped_lock lock(mutex);
    if (!known.contains(tableIndex)) known.emplace(tableIndex, FetchParameterSets(tableIndex));
    return known.at(tableIndex);
}

} // namespace Brasque
