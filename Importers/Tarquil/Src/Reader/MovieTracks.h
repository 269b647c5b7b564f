// The tracks of a movie, by the part that they play in the clip.
#pragma once

#include <Pondrel/IQTMovie.h>

namespace Tarquil {

// The first enabled track of the media type, or null.
QT::TrackRef FindFirstTrackOfType(const QT::IQTMovie& movie, FourCC mediaType);

// Only a video track has to be enabled to count.
struct MovieTracks {
    // Empty when the parser gives a null track.
    static std::optional<MovieTracks> Of(const QT::IQTMovie& movie);

    QT::TrackRef video;
    std::vector<QT::TrackRef> audio;
    QT::TrackRef captions;
    QT::TrackRef timecode;
    bool needsCompositing = false; // some other track would be drawn over the video
};

} // namespace Tarquil
