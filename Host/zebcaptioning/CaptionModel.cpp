/*
 * Turns an encoded caption stream into at most one track, whose text holds the format's number and
 * then a line of ticks and hexadecimal data for each chunk.
 */
#include <zebcaptioning/CaptionModel.h>

#include <boost/algorithm/hex.hpp>

#include <algorithm>

namespace zebcaptioning {

std::vector<CaptionTrack> ConvertToCaptionTracks(const EncodedCaptionStream& stream)
{
    if (stream.chunks.empty()) return {};

    std::string text = "format " + std::to_string(static_cast<int>(stream.format)) + "\n";
    for (const DataChunk& chunk : stream.chunks) {
        text += std::to_string(chunk.time.Ticks()) + " ";
        boost::algorithm::hex_lower(chunk.data, std::back_inserter(text));
        text += "\n";
    }
    // The chunks may come in any order of time, so the span is searched for. An empty list, which
    // has no element to point to, was dealt with above.
    const auto [first, last] = std::ranges::minmax_element(stream.chunks, {}, &DataChunk::time);
    return {{std::move(text), first->time, last->time}};
}

} // namespace zebcaptioning
