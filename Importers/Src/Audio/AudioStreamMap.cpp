/*
 * Numbers a movie's audio streams track by track and finds the track, and for a split track the
 * channel, that an index falls on. Each track appends its streams to trackOfStream, so the growing
 * StreamCount gives the range of indices it covers.
 */
#include "AudioStreamMap.h"

#include "Diagnostics.h"

#include <algorithm>

namespace Importer {
namespace {

constexpr std::array<int32_t, 6> kSurroundChannels{0, 1, 2, 3, 4, 5};

// Nothing for a track that must be split.
std::optional<AudioLayout> WholeLayoutOf(const QT::SoundDescription& sound)
{
    if (sound.channelCount == 1) return AudioLayout::Mono;
    if (sound.channelCount == 2) return AudioLayout::Stereo;
    // Any order of the six channels passes, but a repeated or missing one, or no map at all,
    // splits the track.
    const bool isSurround = sound.channelCount == kSurroundChannels.size() && sound.channelMap &&
                            std::ranges::is_permutation(*sound.channelMap, kSurroundChannels);
    return isSurround ? std::optional(AudioLayout::Surround) : std::nullopt;
}

} // namespace

std::optional<AudioStreamMapping> MapAudioStreamToTrack(std::span<const QT::TrackRef> audioTracks,
                                                        uint32_t streamIndex)
{
    AudioStreamMapping mapping;
    for (size_t track = 0; track < audioTracks.size(); ++track) {
        const QT::SoundDescription& sound = GetMovieChecked(audioTracks[track]).GetDescription().sound;
        const std::optional<AudioLayout> whole = WholeLayoutOf(sound);
        const uint32_t first = mapping.StreamCount();
        mapping.trackOfStream.insert(mapping.trackOfStream.end(), whole ? 1 : sound.channelCount, track);
        // The pass goes on after a match because trackOfStream must cover the whole movie. With a
        // stereo and a four-channel track, index 3 lies within 1 to 4 and gives singleChannel 2.
        if (streamIndex < first || streamIndex >= mapping.StreamCount()) continue;
        mapping.layout = whole.value_or(AudioLayout::Mono);
        mapping.track = track;
        if (!whole) mapping.singleChannel = streamIndex - first;
    }
    if (streamIndex >= mapping.StreamCount()) return std::nullopt;
    return mapping;
}

} // namespace Importer
