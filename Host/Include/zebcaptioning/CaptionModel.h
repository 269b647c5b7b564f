// The host's caption model: encoded caption data in, caption tracks out.
#pragma once

#include <zebmediatypes/Time.h>

#include <vector>

namespace zebcaptioning {

enum class StreamFormat { Teletext = 42, Cea608 = 608, Cea708 = 708 };

struct DataChunk {
    zebmediatypes::TickTime time;
    std::vector<uint8_t> data;
};

struct EncodedCaptionStream {
    StreamFormat format{};
    std::vector<DataChunk> chunks;
};

struct CaptionTrack {
    std::string text; // the track as the host stores it in a project
    zebmediatypes::TickTime begin;
    zebmediatypes::TickTime end;
};

// The stand-in host doesn't interpret caption codes. A stream with data becomes one track whose text has a
// line that names the format, and then a line for each chunk: its ticks and its bytes in hexadecimal.
std::vector<CaptionTrack> ConvertToCaptionTracks(const EncodedCaptionStream& stream);

} // namespace zebcaptioning
