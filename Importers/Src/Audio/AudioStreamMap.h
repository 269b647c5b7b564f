// How a movie's PCM tracks become the host's audio streams: mono, stereo and 5.1 tracks stay whole, and any
// other is split into mono streams.
#pragma once

#include <Pondrel/IQTTrack.h>

#include <span>

namespace Importer {

enum class AudioLayout { Mono = 1, Stereo = 2, Surround = 3 };

struct AudioStreamMapping {
    AudioLayout layout = AudioLayout::Mono;
    size_t track = 0;
    std::optional<uint32_t> singleChannel; // of a track that is split
    std::vector<size_t> trackOfStream;     // for every stream of the movie

    uint32_t StreamCount() const { return static_cast<uint32_t>(trackOfStream.size()); }
};

// Nothing for an index past the last stream.
std::optional<AudioStreamMapping> MapAudioStreamToTrack(std::span<const QT::TrackRef> audioTracks,
                                                        uint32_t streamIndex);

} // namespace Importer
