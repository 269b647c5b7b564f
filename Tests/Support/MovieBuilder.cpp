/*
 * Writes a QuickTime movie from a MovieSpec in two stages. First the samples are gathered into
 * chunks, and the chunks of all tracks are laid out in turns, which fixes each chunk's offset
 * within its file. Then the boxes are built around that layout, with sample tables that point into
 * it. Offsets count from the start of a file, so the place where the media begins must be known
 * before the final movie box is built. Media that tracks keep in files of their own is written
 * last.
 */
#include "MovieBuilder.h"

#include <algorithm>
#include <fstream>

namespace Testing {
namespace {

struct ChunkSpec {
    // The samples' bytes, joined without gaps.
    Bytes data;
    uint32_t sampleCount = 0;
    uint64_t offset = 0; // Within the media of its file.
};

// Five samples at two per chunk give chunks of 2, 2 and 1. The number per chunk must not be zero.
std::vector<ChunkSpec> ChunksOf(const TrackSpec& track)
{
    std::vector<ChunkSpec> chunks;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        if (i % track.samplesPerChunk == 0) chunks.emplace_back();
        const Bytes& data = track.samples[i].data;
        chunks.back().data.insert(chunks.back().data.end(), data.begin(), data.end());
        // With a size per frame, one entry of the spec is a run of many frames: 4000 bytes at 4
        // per frame count as 1000 samples.
        chunks.back().sampleCount += track.bytesPerFrame != 0 ? data.size() / track.bytesPerFrame : 1;
    }
    return chunks;
}

// The chunks of every track, and the media of every file; the movie's own is under the empty path.
struct MediaLayout {
    std::vector<std::vector<ChunkSpec>> chunks;
    std::map<std::filesystem::path, Bytes> files;
};

// Takes one chunk from each track per round, so tracks in the same file interleave: with three
// chunks of A and one of B the order is A B A A.
MediaLayout LayOutMedia(const MovieSpec& movie)
{
    MediaLayout layout;
    size_t rounds = 0;
    for (const TrackSpec& track : movie.tracks)
        rounds = std::max(rounds, layout.chunks.emplace_back(ChunksOf(track)).size());

    for (size_t round = 0; round < rounds; ++round) {
        for (size_t track = 0; track < movie.tracks.size(); ++track) {
            // Shorter tracks run out of chunks before the last round.
            if (round >= layout.chunks[track].size()) continue;
            ChunkSpec& chunk = layout.chunks[track][round];
            // Tracks that name the same file share its media and follow one another in it.
            Bytes& media = layout.files[movie.tracks[track].mediaFile];
            // Taken before the chunk is appended, so it is the place of the chunk's first byte.
            chunk.offset = media.size();
            media.insert(media.end(), chunk.data.begin(), chunk.data.end());
        }
    }
    return layout;
}

// Counted in the track's own timescale. With a size per frame, each frame lasts one unit and the
// samples' durations are ignored.
uint64_t MediaDurationOf(const TrackSpec& track)
{
    uint64_t duration = 0;
    for (const SampleSpec& sample : track.samples)
        duration += track.bytesPerFrame != 0 ? sample.data.size() / track.bytesPerFrame : sample.duration;
    return duration;
}

// Counted in the movie's timescale, which edits already use. Without edits the media's duration is
// converted and rounded down: 1001 units at 30000 are 20 at 600. A timescale of zero is taken as 1
// to avoid dividing by it.
uint64_t EditedDurationOf(const TrackSpec& track, uint32_t movieTimescale)
{
    if (track.edits.empty()) return MediaDurationOf(track) * movieTimescale / std::max(track.timescale, 1u);
    uint64_t duration = 0;
    for (const EditSpec& edit : track.edits)
        duration += edit.duration;
    return duration;
}

// Writes equal neighbours as a count and a value: 100, 100, 50 becomes 2 × 100 and 1 × 50.
template <typename Field>
Bytes RunLengthBox(FourCC type, const TrackSpec& track, Field SampleSpec::* field)
{
    std::vector<Bytes> runs;
    for (auto first = track.samples.begin(); first != track.samples.end();) {
        const Field value = *first.*field;
        // The first sample always equals its own value, so a run has at least one sample and the
        // loop moves on.
        const auto end = std::find_if(first, track.samples.end(),
                                      [&](const SampleSpec& sample) { return sample.*field != value; });
        runs.push_back(Concat({Be32(end - first), Be32(value)}));
        first = end;
    }
    return MakeTableBox(type, runs);
}

std::vector<Bytes> NumbersOfSamples(const TrackSpec& track, bool SampleSpec::* flag)
{
    std::vector<Bytes> numbers;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        // QuickTime numbers samples from 1.
        if (track.samples[i].*flag) numbers.push_back(Be32(i + 1));
    }
    return numbers;
}

Bytes UnitMatrix()
{
    // Nine words with ones on the diagonal. The last column has 30 fraction bits instead of 16, so
    // its one is 0x40000000.
    return Concat({Be32(0x10000), Zeros(12), Be32(0x10000), Zeros(12), Be32(0x40000000)});
}

// Builds one track's box. It holds references to the movie and the layout, so it is meant to be
// used at once while both exist.
class TrackBoxWriter {
public:
    // Track numbers start at 1. Offsets into a separate media file count from that file's start.
    // mMediaStart is set from mTrack, so mTrack must stay declared before it.
    TrackBoxWriter(const MovieSpec& movie, size_t index, const MediaLayout& layout, uint64_t mediaStart)
        : mMovie(movie),
          mTrack(movie.tracks[index]),
          mChunks(layout.chunks[index]),
          mID(index + 1),
          mMediaStart(mTrack.mediaFile.empty() ? mediaStart : 0)
    {}

    Bytes Write() const
    {
        const Bytes information =
            MakeBox("minf"_fourcc, {MakeBox("dinf"_fourcc, {Choose("dref"_fourcc, References())}), Tables()});
        const Bytes media = MakeBox("mdia"_fourcc, {Choose("mdhd"_fourcc, MediaHeader()),
                                                    Choose("hdlr"_fourcc, Handler()), information});
        return MakeBox("trak"_fourcc,
                       {Choose("tkhd"_fourcc, Header()), Choose("edts"_fourcc, Edits()), media});
    }

private:
    Bytes Choose(FourCC type, const Bytes& usual) const
    {
        // A replacement goes in as it is, header and all, and an empty one leaves the box out.
        return mTrack.replacedBoxes.contains(type) ? mTrack.replacedBoxes.at(type) : usual;
    }

    Bytes Header() const
    {
        // The enabled state becomes the lowest flag. Width and height are 16.16 fixed point, so
        // the zero after each is its fraction. The duration is in the movie's timescale.
        return MakeFullBox("tkhd"_fourcc, 0, mTrack.enabled,
                           {Zeros(8), Be32(mID), Be32(0), Be32(EditedDurationOf(mTrack, mMovie.timescale)),
                            Zeros(16), UnitMatrix(), Be16(mTrack.width), Be16(0), Be16(mTrack.height),
                            Be16(0)});
    }

    Bytes Edits() const
    {
        std::vector<Bytes> entries;
        // The speed is 16.16 fixed point too, with a fraction of zero.
        for (const EditSpec& edit : mTrack.edits)
            entries.push_back(Concat({Be32(edit.duration), Be32(edit.mediaTime), Be16(edit.speed), Be16(0)}));
        return entries.empty() ? Bytes() : MakeBox("edts"_fourcc, {MakeTableBox("elst"_fourcc, entries)});
    }

    Bytes MediaHeader() const
    {
        // Here the duration is in the track's own timescale, unlike the one in the track header.
        return MakeFullBox("mdhd"_fourcc, 0, 0,
                           {Zeros(8), Be32(mTrack.timescale), Be32(MediaDurationOf(mTrack)), Zeros(4)});
    }

    Bytes Handler() const
    {
        // Twelve reserved bytes and a zero length for an empty name.
        return MakeFullBox("hdlr"_fourcc, 0, 0, {Be32("mhlr"_fourcc), Be32(mTrack.mediaType), Zeros(13)});
    }

    Bytes References() const
    {
        // Flag 1 says that the media is in the movie's own file, so the box needs no payload.
        const Bytes thisFile = MakeFullBox("alis"_fourcc, 0, 1);
        return MakeTableBox("dref"_fourcc, {mTrack.dataReference.empty() ? thisFile : mTrack.dataReference});
    }

    Bytes Tables() const
    {
        // Media behind a gap may lie beyond 4 GB, where 32-bit offsets no longer reach. A
        // replacement for the offsets must be given under the type that is used here.
        const FourCC offsetsType = mMovie.mediaGap != 0 ? "co64"_fourcc : "stco"_fourcc;
        // Tables that come back empty add no bytes and so are simply absent; 'cslg' appears only
        // as a replacement.
        return MakeBox("stbl"_fourcc,
                       {Choose("stsd"_fourcc, MakeTableBox("stsd"_fourcc, mTrack.descriptions)),
                        Choose("stts"_fourcc, Durations()), Choose("ctts"_fourcc, CompositionOffsets()),
                        Choose("cslg"_fourcc, {}), Choose("stss"_fourcc, SyncSamples()),
                        Choose("stps"_fourcc, PartialSyncSamples()), Choose("stsc"_fourcc, ChunkRuns()),
                        Choose("stsz"_fourcc, Sizes()), Choose(offsetsType, ChunkOffsets(offsetsType))});
    }

    Bytes Durations() const
    {
        if (mTrack.bytesPerFrame == 0) return RunLengthBox("stts"_fourcc, mTrack, &SampleSpec::duration);
        // A single run covers all frames, at one unit each.
        return MakeTableBox("stts"_fourcc, {Concat({Be32(MediaDurationOf(mTrack)), Be32(1)})});
    }

    Bytes CompositionOffsets() const
    {
        // Written only if some sample has an offset other than zero.
        const bool needed = std::ranges::any_of(mTrack.samples, &SampleSpec::compositionOffset);
        return needed ? RunLengthBox("ctts"_fourcc, mTrack, &SampleSpec::compositionOffset) : Bytes();
    }

    Bytes SyncSamples() const
    {
        const std::vector<Bytes> numbers = NumbersOfSamples(mTrack, &SampleSpec::isSync);
        // Without this table, QuickTime takes all samples as sync samples, so it is left out
        // exactly then. If none is, an empty table says so.
        return numbers.size() < mTrack.samples.size() ? MakeTableBox("stss"_fourcc, numbers) : Bytes();
    }

    Bytes PartialSyncSamples() const
    {
        const std::vector<Bytes> numbers = NumbersOfSamples(mTrack, &SampleSpec::isPartialSync);
        return numbers.empty() ? Bytes() : MakeTableBox("stps"_fourcc, numbers);
    }

    Bytes ChunkRuns() const
    {
        std::vector<Bytes> runs;
        for (size_t i = 0; i < mChunks.size(); ++i) {
            // An entry holds until the next one begins: chunks of 2, 2 and 1 samples give (1, 2)
            // and (3, 1). The last word is the description, always the first.
            if (i == 0 || mChunks[i].sampleCount != mChunks[i - 1].sampleCount)
                runs.push_back(Concat({Be32(i + 1), Be32(mChunks[i].sampleCount), Be32(1)}));
        }
        return MakeTableBox("stsc"_fourcc, runs);
    }

    Bytes Sizes() const
    {
        // One size for all samples and their count, with no list. The form below has zero for the
        // size, which announces a list.
        if (mTrack.bytesPerFrame != 0)
            return MakeFullBox("stsz"_fourcc, 0, 0,
                               {Be32(mTrack.bytesPerFrame), Be32(MediaDurationOf(mTrack))});
        std::vector<Bytes> parts = {Be32(0), Be32(mTrack.samples.size())};
        for (const SampleSpec& sample : mTrack.samples)
            parts.push_back(Be32(sample.data.size()));
        return MakeFullBox("stsz"_fourcc, 0, 0, parts);
    }

    Bytes ChunkOffsets(FourCC type) const
    {
        std::vector<Bytes> offsets;
        for (const ChunkSpec& chunk : mChunks) {
            // From a place within the media to a place within the file: media at 1036 and a chunk
            // at 500 give 1536.
            const uint64_t offset = mMediaStart + chunk.offset;
            offsets.push_back(type == "co64"_fourcc ? Be64(offset) : Be32(offset));
        }
        return MakeTableBox(type, offsets);
    }

    const MovieSpec& mMovie;
    const TrackSpec& mTrack;
    const std::vector<ChunkSpec>& mChunks;
    size_t mID;
    uint64_t mMediaStart;
};

Bytes MovieHeaderOf(const MovieSpec& movie)
{
    uint64_t duration = 0;
    for (const TrackSpec& track : movie.tracks)
        duration = std::max(duration, EditedDurationOf(track, movie.timescale));
    // The movie lasts as long as its longest track. The fixed-point values are a rate and a volume
    // of 1.0, and the last word is the next free track number.
    return MakeFullBox("mvhd"_fourcc, 0, 0,
                       {Zeros(8), Be32(movie.timescale), Be32(duration), Be32(0x10000), Be16(0x100),
                        Zeros(10), UnitMatrix(), Zeros(24), Be32(movie.tracks.size() + 1)});
}

// The box's size is the same for any start of the media, because the gap alone decides how wide
// the offsets are.
Bytes MovieBoxOf(const MovieSpec& movie, const MediaLayout& layout, uint64_t mediaStart)
{
    std::vector<Bytes> children = {MovieHeaderOf(movie)};
    for (size_t index = 0; index < movie.tracks.size(); ++index)
        children.push_back(TrackBoxWriter(movie, index, layout, mediaStart).Write());
    if (!movie.userData.empty()) children.push_back(MakeBox("udta"_fourcc, movie.userData));
    if (!movie.metadata.empty()) children.push_back(MakeMetaBox(movie.metadata));
    return MakeBox("moov"_fourcc, {Concat(children), Concat(movie.movieBoxes)});
}

// Sixteen bytes either way: a 'wide' box keeps the room for a 64-bit size.
Bytes MediaBoxHeader(uint64_t mediaSize, bool wideSize)
{
    // A 32-bit size of 1 means that the real size follows the type in 64 bits; it includes all 16
    // header bytes.
    if (wideSize) return Concat({Be32(1), Be32("mdat"_fourcc), Be64(16 + mediaSize)});
    return Concat({MakeBox("wide"_fourcc), Be32(8 + mediaSize), Be32("mdat"_fourcc)});
}

void AppendToFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    // Throws right here if the file couldn't be opened, and later if a write fails.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

} // namespace

std::filesystem::path WriteMovie(const std::filesystem::path& path, const MovieSpec& movie)
{
    MediaLayout layout = LayOutMedia(movie);
    // The lookup adds an empty entry when no track keeps its media in the movie, so the reference
    // is always valid.
    const Bytes& ownMedia = layout.files[{}];
    const Bytes fileType = MakeBox("ftyp"_fourcc, {Be32("qt  "_fourcc), Be32(0), Be32("qt  "_fourcc)});
    const Bytes mediaHeader = MediaBoxHeader(movie.mediaGap + ownMedia.size(), movie.mediaGap != 0);

    // The movie box's size doesn't depend on the offsets in it.
    const size_t leadingMovieBox = movie.movieBoxFirst ? MovieBoxOf(movie, layout, 0).size() : 0;
    // With the 20 bytes of the file type, a movie box of 1000 in front and the 16-byte header, the
    // media starts at 1036.
    const uint64_t mediaStart = fileType.size() + leadingMovieBox + mediaHeader.size() + movie.mediaGap;
    const Bytes movieBox = MovieBoxOf(movie, layout, mediaStart);

    WriteBytes(path, Concat({fileType, movie.movieBoxFirst ? movieBox : Bytes(), mediaHeader}));
    // Extends the file over the gap with zeros, without building them in memory. Without a gap the
    // file already has this size.
    std::filesystem::resize_file(path, mediaStart);
    AppendToFile(path, Concat({ownMedia, movie.movieBoxFirst ? Bytes() : movieBox}));
    // Cuts the file's end, which is the media or the movie box, whichever comes last. The headers
    // keep the full sizes, as in a broken-off copy.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - movie.missingBytes);

    for (const auto& [mediaFile, media] : layout.files) {
        // The empty path stands for the movie's own media, already written above.
        if (!mediaFile.empty()) WriteBytes(mediaFile, media);
    }
    return path;
}

} // namespace Testing
