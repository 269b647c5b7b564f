#include "Claims.h"

namespace QT {
namespace {

uint64_t ChannelsOf(const TrackBox& track)
{
    return track.descriptions.empty() ? 0 : track.descriptions.front().sound.channelCount;
}

// Sound that counts every frame as a sample is listed by the chunk.
uint64_t EntriesOf(const TrackBox& track)
{
    const SampleTables& tables = track.tables;
    const bool countsFrames =
        track.mediaType == kSoundMedia && tables.Times().duration == tables.SampleCount();
    return countsFrames ? tables.ChunkCount() : tables.SampleCount();
}

// Each channel may be opened as a stream, which lists its own track and all those that aren't sound.
uint64_t EntriesInAllStreams(const TrackBox& track, uint64_t channelsInMovie)
{
    const uint64_t streams = track.mediaType == kSoundMedia ? ChannelsOf(track) : channelsInMovie;
    const uint64_t weight = track.mediaType == kCaptionMedia ? Limits::kCaptionBoxes : 1;
    return EntriesOf(track) * std::max<uint64_t>(streams, 1) * weight;
}

} // namespace

void RequireJustifiedClaims(std::span<const TrackBox> tracks, uint64_t fileSize)
{
    uint64_t channels = 0;
    for (const TrackBox& track : tracks)
        channels += ChannelsOf(track);
    Require(channels <= Limits::kChannelsInMovie);

    uint64_t entries = 0;
    uint64_t editedEntries = 0;
    for (const TrackBox& track : tracks) {
        entries += EntriesInAllStreams(track, channels);
        editedEntries += EntriesOf(track) * track.edits.count;
    }
    Require(entries <= Limits::kEntriesInAllStreams.For(fileSize));
    Require(editedEntries <= Limits::kEntriesTimesEdits.For(fileSize));
}

} // namespace QT
