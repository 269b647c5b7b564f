// What a movie's own boxes say of its tracks: the media's durations before the edits are applied, which alone
// are exact to the sample, and for the plainest movies all that libavformat would read of them.
#pragma once

#include "MovieIndex.h"
#include "MovieInput.h"

#include <cstdint>
#include <optional>

namespace CodecSDK {

// A time base that holds any time scale that a file can state, an unsigned 32-bit number, where libavutil's
// rationals hold only those up to 2^31 - 1.
struct TimeUnit {
    int64_t num = 0;
    int64_t den = 1;
};

// Rounded to the nearest and halves away from zero, as libavutil rounds, and exact for every time.
// INT64_MIN where a unit is not a positive number of seconds.
int64_t RescaleTime(int64_t time, TimeUnit from, TimeUnit to);

struct MediaTiming {
    // In the track's time scale: the media header's, unless the samples end first.
    int64_t duration = 0;
    // Of the last sample that starts at the packet's offset; 0 when none does or it has no length.
    int64_t packetDuration = 0;
};

// An edit, after a track's first, whose media begins inside a sample. libavformat leaves that sample to
// prepare the decoder, and begins the edit with the next one.
struct SplitEdit {
    int64_t trackStart = 0; // where the edit begins, in the track's time scale, as libavformat times it
    int64_t mediaTime = 0;
    uint64_t sampleOffset = 0; // of the sample that it begins inside
    int64_t skip = 0;          // of that sample's time, before the edit's media begins
    int64_t sampleDuration = 0;
};

// A box of a movie: its type and where its contents lie.
struct Box {
    FourCC type{};
    uint64_t begin = 0; // of the contents
    uint64_t end = 0;
};

// The boxes of one track that its timing is read from.
struct TrackBoxes {
    Box header; // mdhd
    Box table;  // stbl
    std::optional<Box> edits;
};

// Reads the media timing of any track of one movie, whose top-level boxes it walks only once.
class MediaTimingReader {
public:
    explicit MediaTimingReader(MovieInput& input) : mInput(input) {}

    // Null unless the track's tables are plain enough that reading them gives just what libavformat's
    // reading of them, without the edits, gives: a single description, one entry for each sample and no
    // fragments.
    std::optional<MediaTiming> Read(int trackID, uint64_t packetOffset);

    // Whether the track has sample descriptions that are not all the same. libavformat reads the samples of
    // all of them as those of one, or leaves out those of a description of another format, and the time
    // that they take is then heard as silence.
    bool HasDescriptionsThatDiffer(int trackID);

    // In the order of the edits; empty where the track has none, or its boxes are more than plain.
    std::vector<SplitEdit> ReadSplitEdits(int trackID);

    // Whether libavformat misreads the track for a time scale above 2^31 - 1, which it takes for 1: the
    // track's own misplaces every sample, and the movie's lengthens every edit.
    bool HasScaleBeyondLibav(int trackID);

private:
    // The movie box, looked for once.
    std::optional<Box> Movie();
    // From the movie's header, unless there is none that can be read plainly.
    std::optional<uint32_t> MovieTimescale();
    // Null unless the track can be read plainly. Both questions are asked of one track in turn, so the one
    // last looked for is kept.
    std::optional<TrackBoxes> Track(int trackID);

    MovieInput& mInput;
    // Once looked for: the movie box, unless there is none that can be read plainly.
    std::optional<std::optional<Box>> mMovie;
    int mTrackID = 0;
    std::optional<std::optional<TrackBoxes>> mTrack; // of mTrackID, once looked for
};

// A track of a movie whose boxes say all that libavformat would make of them, just as it would.
struct PlainTrack {
    enum class Kind { Sound, Picture, Other };

    Kind kind = Kind::Other;
    int id = 0;
    uint32_t timescale = 0;
    int64_t duration = 0;      // with the edit applied, in the timescale, at most the media's
    int64_t mediaDuration = 0; // before the edit, as MediaTiming gives it
    int64_t priming = 0;       // what the edit leaves out of the first sample
    // The configuration rules out spectral band replication, so the decoder delivers the description's rate
    // in packets of 1,024 frames.
    bool foretellsFraming = false;
    uint32_t codecID = 0; // libavcodec's
    SoundCodec codec;
    std::vector<uint8_t> codecData;
    // Sound: its samples, the priming first, each placed at its time with the edit applied. The index turns
    // them into its packets where they lie.
    std::vector<IndexedPacket> samples;
    std::vector<IndexedPacket> pictures; // pictures: their packets, by decoding time
};

// In the order of the movie, null unless it has sound and every track is plain: AAC of low complexity in
// mono or stereo, ProRes or DNx pictures or a timecode, each in this file, with a single edit, no fragments,
// a single description and neither composition offsets nor key frames listed.
std::optional<std::vector<PlainTrack>> ReadPlainMovie(MovieInput& input);

// One sound track of a movie that is more than plain, as ReadPlainMovie would give it; null unless the track
// is plain sound.
std::optional<PlainTrack> ReadPlainSound(MovieInput& input, int trackID);

} // namespace CodecSDK
