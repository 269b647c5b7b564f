/*
 * Makes files of at most about a megabyte whose tables promise far more: billions of samples,
 * hundreds of streams, or one picture repeated for hours. Claiming and Repeating rewrite a track's
 * tables without adding media, and LargeFileOf pads a file so that its size doesn't give the claim
 * away. GreedyMovies pairs each with its exit statuses; some must be refused, while others have to
 * be read to the end within the test's bounds.
 */
#include "BadMovies.h"

namespace Testing {
namespace {

// Where the builder puts the first chunk.
constexpr uint32_t kFirstChunkOffset = 36;

// One chunk, at the start of the media, is said to hold that many samples of one size.
TrackSpec Claiming(TrackSpec track, uint32_t count, uint32_t size, uint32_t duration = 1)
{
    // Assigns the whole map, so boxes replaced earlier are lost and any other replacement has to
    // come after this call. The common size in stsz does without a size for each sample, which
    // keeps the file small however large the count is.
    track.replacedBoxes = {{"stts"_fourcc, TableOf("stts"_fourcc, {{count, duration}})},
                           {"stsc"_fourcc, TableOf("stsc"_fourcc, {{1, count, 1}})},
                           {"stsz"_fourcc, MakeFullBox("stsz"_fourcc, 0, 0, {Be32(size), Be32(count)})},
                           {"stco"_fourcc, TableOf("stco"_fourcc, {{kFirstChunkOffset}})}};
    return track;
}

// Every chunk is the first sample again.
TrackSpec Repeating(const TrackSpec& track, uint32_t count, uint32_t duration = 1)
{
    TrackSpec repeating = Claiming(track, count, track.samples.front().data.size(), duration);
    // Claiming's stsc would put all the samples into each chunk. Without it the builder's own is
    // used again.
    repeating.replacedBoxes.erase("stsc"_fourcc);
    // Each repeat costs four bytes, so 200,000 of them take 800,000. The offset is that of the
    // file's first chunk, so a track must come first in the file to repeat its own sample.
    return Replacing(repeating, "stco"_fourcc,
                     MakeTableBox("stco"_fourcc, std::vector(count, Be32(kFirstChunkOffset))));
}

// With a megabyte to justify its claims.
Bytes LargeFileOf(std::vector<TrackSpec> tracks)
{
    return FileOf({.tracks = std::move(tracks), .movieBoxes = {MakeBox("free"_fourcc, {Zeros(800'000)})}});
}

TrackSpec Pictures(FourCC codec, uint16_t width, uint16_t height, const Bytes& sample)
{
    return MakeVideoTrack({.codec = codec, .width = width, .height = height}, {sample, sample});
}

// ---- Time lines

Bytes FrameHeldForYears()
{
    TrackSpec video = PlainVideo();
    video.samples.back().duration = INT32_MAX - 2;
    return FileOfTrack(video);
}

Bytes SoundAfterYearsOfSilence()
{
    TrackSpec late = PlainSound();
    // With a movie timescale of 1 the empty edit lasts 4294967295 seconds, about 136 years, before
    // any sound. Only audio has to fail, as the video beside it is plain.
    late.edits = {{.duration = UINT32_MAX, .mediaTime = EditSpec::kEmpty}, {.duration = 1}};
    return FileOf({.timescale = 1, .tracks = {late, PlainVideo()}});
}

// ---- Pictures

// Each sample redraws the whole picture in runs, and only the first is a key frame.
Bytes LongAnimationChain()
{
    TrackSpec video = Repeating(
        Pictures("rle "_fourcc, 1920, 1080, EncodedPicture("qtrle -pix_fmt rgb24", 1920, 1080)), 100'000);
    // Added after Repeating, which would have dropped it.
    video.replacedBoxes["stss"_fourcc] = TableOf("stss"_fourcc, {{1}});
    // The edit opens two samples before the end. Decoding from the only key frame, a reader has
    // 99,998 pictures to draw before the first one it can show.
    video.edits = {{.duration = 48, .mediaTime = 99'998}};
    return FileOfTrack(video);
}

// ---- Sound

TrackSpec CompressedSound()
{
    // An ima4 packet of one channel: 34 bytes that decode to 64 frames.
    constexpr size_t kPacketSize = 34;
    constexpr uint32_t kFramesPerPacket = 64;
    return {.mediaType = "soun"_fourcc,
            .timescale = 48000,
            .descriptions = {MakeSoundDescription({.codec = "ima4"_fourcc, .channels = 1})},
            .samples = {{.data = Zeros(kPacketSize), .duration = kFramesPerPacket}}};
}

// Each channel is a stream of its own.
TrackSpec SoundOfManyChannels()
{
    return PlainSound({.channels = 64, .bits = 8});
}

Bytes SoundEditedOverAndOver()
{
    // 6,400,000 frames in a single chunk, which the 30,000 edits then play for 1.8 billion movie
    // ticks in all.
    TrackSpec sound = Claiming(CompressedSound(), 100'000, 34, 64);
    sound.edits.assign(30'000, {.duration = 60'000});
    return FileOfTrack(sound);
}

} // namespace

std::vector<BadMovie> GreedyMovies()
{
    // BillionsOfFrames claims 2147483647 * 256 bytes, some 550 GB, in a file of a few kilobytes.
    // AFrameForEachByte stays within its size: 800,000 samples of one byte, and as many bytes of
    // padding. Files with no video end frames with 1, as BillionsOfPCMFrames does, though its
    // audio must succeed.
    return {
        {"BillionsOfFrames", "11111", [] { return FileOfTrack(Claiming(PlainVideo(), INT32_MAX, 256)); }},
        {"AFrameForEachByte", "00110",
         [] { return LargeFileOf({Claiming(Pictures("rle "_fourcc, 1920, 1080, Zeros(1)), 800'000, 1)}); }},
        {"SamplesOfGigabytes", "10110", [] { return FileOfTrack(Claiming(PlainVideo(), 3, UINT32_MAX)); }},
        {"FrameHeldForYears", "00110", FrameHeldForYears},
        {"OnePictureOverAndOver", "00110",
         [] {
             // The offsets alone take 800,000 bytes, which leaves the picture about 248,000 below
             // the test's limit.
             return FileOfTrack(
                 Repeating(Pictures("png "_fourcc, 1920, 1080, EncodedPicture("png", 1920, 1080)), 200'000));
         }},
        {"LongAnimationChain", "10110", LongAnimationChain},
        {"TinyPictureDescribedAsHuge", "10110",
         [] { return FileOfTrack(Pictures("png "_fourcc, 16384, 8192, EncodedPicture("png", 16, 16))); }},
        {"HugePictureDescribedAsTiny", "00110",
         [] { return FileOfTrack(Pictures("png "_fourcc, 16, 16, EncodedPicture("png", 2048, 2048))); }},
        {"SoundAfterYearsOfSilence", "00010", SoundAfterYearsOfSilence},
        {"BillionsOfPCMFrames", "00100", [] { return FileOfTrack(Claiming(PlainSound(), UINT32_MAX, 4)); }},
        {"MillionsOfPackets", "11111",
         [] { return FileOfTrack(Claiming(CompressedSound(), 15'000'000, 34, 64)); }},
        {"SoundEditedOverAndOver", "11111", SoundEditedOverAndOver},
        {"OneCaptionOverAndOver", "00010",
         [] {
             const TrackSpec captions =
                 MakeCaptionTrack("c608"_fourcc, {MakeBox("cdat"_fourcc, {Zeros(500'000)})});
             // The captions come first, since the repeated offset is that of the first chunk.
             // Reading them all means 100,000 times 500,008 bytes, some 50 GB, and must still
             // succeed in time.
             return FileOf({.tracks = {Repeating(captions, 100'000), PlainVideo()}});
         }},
        {"EveryFrameOfItsOwnLength", "00110",
         [] {
             std::vector<std::vector<uint32_t>> runs;
             // No two runs are alike, so none can be merged. The durations add up to
             // 1,800,030,000, which still fits in a signed 32-bit number.
             for (uint32_t i = 1; i <= 60'000; ++i)
                 runs.push_back({1, i});
             // The new stts has to replace the one that Claiming wrote, so it goes on last.
             return FileOfTrack(Replacing(Claiming(PlainVideo(), runs.size(), 1), "stts"_fourcc,
                                          TableOf("stts"_fourcc, runs)));
         }},
        {"ThousandsOfTracks", "11111",
         [] { return FileOf({.tracks = std::vector(2000, MakeCaptionTrack("c608"_fourcc, {}))}); }},
        {"HundredsOfStreams", "00100",
         [] { return FileOf({.tracks = std::vector(256, PlainSound({.channels = 1}))}); }},
        {"HundredsOfCompressedStreams", "30330",
         [] { return LargeFileOf(std::vector(256, Claiming(CompressedSound(), 4000, 34, 64))); }},
        {"HundredsOfStreamsOfManyChunks", "11111",
         [] {
             TrackSpec sound = SoundOfManyChannels();
             // One frame: a byte for each of the 64 channels. Four such tracks make 256 streams,
             // each with 60,000 chunks.
             sound.samples = {{.data = Zeros(64)}};
             return FileOf({.tracks = std::vector(4, Repeating(sound, 60'000))});
         }},
        {"HundredsOfStreamsBesideManyFrames", "11111",
         [] {
             std::vector<TrackSpec> tracks(4, SoundOfManyChannels());
             // 256 streams beside 800,000 frames: work done for each frame of each stream would
             // come to 204,800,000 steps.
             tracks.push_back(Claiming(PlainVideo(), 800'000, 1));
             return LargeFileOf(tracks);
         }},
        {"HundredsOfTimecodeTracks", "11111",
         [] {
             // 250 tracks of 800,000 samples are 200 million in all, from tables of a few entries
             // each.
             std::vector<TrackSpec> tracks(250, Claiming(MakeTimecodeTrack({}, 0), 800'000, 4));
             tracks.push_back(PlainVideo());
             return LargeFileOf(tracks);
         }},
        {"ThousandsOfDescriptions", "00010",
         [] {
             TrackSpec video = PlainVideo();
             // 4000 copies of one valid description. The video must still read as usual.
             video.descriptions.resize(4000, video.descriptions.front());
             return FileOfTrack(video);
         }},
    };
}

} // namespace Testing
