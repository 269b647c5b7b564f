// Movies that are damaged, or made to do harm, and how the driver's commands must end for each.
#pragma once

#include "MovieBuilder.h"

#include <functional>

namespace Testing {

struct BadMovie {
    std::string name;
    // The exit status of info, describe, frames, audio and captions, in that order.
    std::string statuses;
    std::function<Bytes()> make;
    // Where the strict host answers otherwise: for a rate that it can't express, it gives no ticks per frame,
    // and then no frame can be found by its time.
    std::string strictStatuses = {};

    friend void PrintTo(const BadMovie& movie, std::ostream* text) { *text << movie.name; }
};

// What parsers of this format keep getting wrong.
std::vector<BadMovie> BrokenMovies();
// Small files that ask for a great deal of time or memory.
std::vector<BadMovie> GreedyMovies();

// ---- What both are made from

Bytes FileOf(const MovieSpec& movie);
Bytes FileOfTrack(const TrackSpec& track);
TrackSpec Replacing(TrackSpec track, FourCC type, const Bytes& box);
// A table whose entries are 32-bit fields.
Bytes TableOf(FourCC type, const std::vector<std::vector<uint32_t>>& entries);

// Three uncompressed frames, and 300 frames of stereo sound in three chunks.
TrackSpec PlainVideo(const VideoEntry& entry = {});
TrackSpec PlainSound(const SoundEntry& entry = {});
// A black picture, as the sample that ffmpeg makes of it with that encoder and its options.
Bytes EncodedPicture(const std::string& encoder, int width, int height);

} // namespace Testing
