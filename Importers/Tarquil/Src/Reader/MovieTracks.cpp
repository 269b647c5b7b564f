/*
 * Sorts a movie's tracks into their parts in one pass, in the order in which the movie lists them.
 * Of gives up on the whole movie at a null track, whereas FindFirstTrackOfType steps over it.
 */
#include "MovieTracks.h"

namespace Tarquil {

namespace {

void AddTrack(MovieTracks& tracks, const QT::TrackRef& track)
{
    const FourCC type = track->GetMediaType();
    const QT::VisualSize size = track->GetVisualSize();
    if (type == QT::kSoundMedia) {
        tracks.audio.push_back(track);
    } else if (type == QT::kCaptionMedia) {
        // The first caption track wins and later ones are ignored; timecode works alike.
        if (!tracks.captions) tracks.captions = track;
    } else if (type == QT::kTimecodeMedia) {
        if (!tracks.timecode) tracks.timecode = track;
    } else if (track->IsEnabled()) {
        // A second enabled video track needs compositing whatever its size. A track of another
        // type needs it only with a visible area, even when it comes before the video.
        if (type == QT::kVideoMedia && !tracks.video)
            tracks.video = track;
        else if (type == QT::kVideoMedia || (size.width != 0 && size.height != 0))
            tracks.needsCompositing = true;
    }
}

} // namespace

QT::TrackRef FindFirstTrackOfType(const QT::IQTMovie& movie, FourCC mediaType)
{
    for (const QT::TrackRef& track : movie.GetTracks()) {
        if (track && track->GetMediaType() == mediaType && track->IsEnabled()) return track;
    }
    return nullptr;
}

std::optional<MovieTracks> MovieTracks::Of(const QT::IQTMovie& movie)
{
    MovieTracks tracks;
    for (const QT::TrackRef& track : movie.GetTracks()) {
        if (!track) return std::nullopt;
        AddTrack(tracks, track);
    }
    return tracks;
}

} // namespace Tarquil
