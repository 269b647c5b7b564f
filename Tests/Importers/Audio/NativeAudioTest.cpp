/*
 * Reads the sound of QuickTime movies through the importer and compares it with samples known
 * beforehand, most often ramps whose values tell where they came from. Some movies come from
 * Ffmpeg, others are written by hand to get odd channel layouts, files cut short or chunks out of
 * order. The AggregatedAudio tests open one stream for each of eight tracks of a file and look at
 * the file reads recorded meanwhile, to see when the streams share a read of neighbouring chunks
 * and when they go their own way.
 */
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "QTNativeAudioTrackReader.h"
#include "ReadHooks.h"
#include "Recorder.h"
#include "Sound.h"

#include <Pondrel/IPondrel.h>
#include <zebcore/Debug.h>

#include <gmock/gmock.h>

#include <ranges>
#include <thread>

using namespace Testing;
using Client::AudioChannels;
using testing::ElementsAre;

namespace {

class NativeAudio : public ImporterTest {
protected:
    // 16-bit samples that count up from the first, for Sample to recognise.
    static Bytes Ramp(int first, size_t count)
    {
        // The count is of samples, not frames, so 12 of them make two frames of six channels. They
        // are stored with the low byte first, and values have to stay below 32768 for Sample to
        // match them.
        Bytes bytes;
        for (int value = first; bytes.size() < 2 * count; ++value)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
        return bytes;
    }

    static float Sample(int value) { return static_cast<float>(value) / 32768; }

    // Into buffers that hold something else.
    static AudioChannels Read(const Client::Clip& clip, int64_t position, size_t frames)
    {
        // The 9 lies outside the range of the samples, so silence has to be written and cannot be
        // mistaken for a buffer left alone.
        AudioChannels channels(clip.Info().channelCount, std::vector<float>(frames, 9));
        clip.ReadAudio(position, channels);
        return channels;
    }
};

TEST_F(NativeAudio, EveryKindOfPCMIsExactInMonoAndStereo)
{
    const std::string kinds[] = {"u8",    "s8",    "s16le", "s16be", "s24le", "s24be",
                                 "s32le", "s32be", "f32le", "f32be", "f64le", "f64be"};
    std::string arguments = ToneInput(1, 0.1) + ToneInput(2, 0.1);
    // Even tracks take the mono input and odd ones the stereo input, so each kind fills two
    // neighbouring tracks: track 7 is kinds[3], s16be, in stereo.
    for (size_t track = 0; track < 2 * std::size(kinds); ++track)
        arguments += " -map " + std::to_string(track % 2) + " -c:a:" + std::to_string(track) + " pcm_" +
                     kinds[track / 2];
    const auto movie = GeneratedClip("every-pcm.mov", arguments);

    for (int track = 0; track < 2 * std::ssize(kinds); ++track) {
        const Client::Clip clip = Open(movie, track);
        // There are 24 tracks, so 23 is the last and the only one that does not announce another
        // stream.
        EXPECT_EQ(clip.InfoResult(), track < 23 ? HostResult::MoreStreams : HostResult::Ok);
        const AudioChannels expected = DecodedSound(movie, track, 1 + track % 2);
        ASSERT_EQ(clip.Info().sampleFrames, 4800u);
        // The request starts 7 frames early and ends 93 frames after the last of the 4800, so both
        // edges have to be filled with silence.
        EXPECT_TRUE(Read(clip, -7, 4900) == Excerpt(expected, -7, 4900)) << kinds[track / 2];
        EXPECT_TRUE(Read(clip, 1001, 1500) == Excerpt(expected, 1001, 1500)) << kinds[track / 2];
    }
    EXPECT_EQ(Open(movie, 24).InfoResult(), HostResult::NoSuchStream);
}

TEST_F(NativeAudio, SurroundIsPutInOrderAndOtherTracksAreSplit)
{
    const auto sixChannels = [](const std::vector<uint32_t>& labels) {
        // Twelve samples are two frames: 1 to 6 and 7 to 12.
        return MakeSoundTrack({.channels = 6, .extensions = {ChannelLabelsExtension(labels)}}, Ramp(1, 12));
    };
    const auto movie = WriteMovie(
        mScratch / "six.mov", {.tracks = {sixChannels({1, 3, 2, 5, 6, 4}), sixChannels({1, 2, 3, 5, 6, 9})}});

    // The second frame holds 7 to 12 under the labels 1, 3, 2, 5, 6, 4. Sorted by label that is 7,
    // 9, 8, 12, 10, 11.
    EXPECT_EQ(
        Read(Open(movie), 1, 1),
        (AudioChannels{{Sample(7)}, {Sample(9)}, {Sample(8)}, {Sample(12)}, {Sample(10)}, {Sample(11)}}));
    // The labels of the second track have 9 in place of 4, and it comes out as six mono streams,
    // numbered on from stream 0 of the first track.
    for (int stream = 1; stream <= 6; ++stream)
        EXPECT_EQ(Read(Open(movie, stream), 0, 2), (AudioChannels{{Sample(stream), Sample(stream + 6)}}));
}

TEST_F(NativeAudio, AChannelThatTheTrackLacksIsSilenceAndATrackWithoutChannelsDoesNotOpen)
{
    const TrackSpec stereo = MakeSoundTrack({.channels = 2}, Ramp(1, 8));
    TrackSpec noChannels = stereo;
    noChannels.descriptions = {MakeSoundDescription({.channels = 0})};
    const auto path = WriteMovie(mScratch / "odd.mov", {.tracks = {stereo, noChannels}});
    const QT::MovieRef movie = QT::MakeParser()->OpenMovie(path.u16string()).value;
    Importer::QTNativeAudioTrackReader reader;
    // Channels count from 0, so 2 is the first that a stereo track lacks. Opening still succeeds,
    // and the buffer is then overwritten with zeros.
    ASSERT_EQ(reader.Open(path.u16string(), *movie->GetTracks()[0], 2, 1), HostResult::Ok);

    std::array<float, 2> samples{9, 9};
    float* buffer = samples.data();
    EXPECT_EQ(reader.GetAudio({.position = 1, .frameCount = 2, .buffers = &buffer}), HostResult::Ok);
    EXPECT_THAT(samples, ElementsAre(0, 0));
    EXPECT_EQ(reader.Open(path.u16string(), *movie->GetTracks()[1], std::nullopt, 1),
              HostResult::NoAudioReader);
}

TEST_F(NativeAudio, WhatAFileCutShortLacksIsSilence)
{
    // Of 600 bytes of sound 299 remain, which is 149 whole samples and half of another that must
    // not be counted. The movie box goes first so that the cut falls on the sound and leaves the
    // tables intact.
    const auto movie =
        WriteMovie(mScratch / "growing.mov", {.tracks = {MakeSoundTrack({.channels = 1}, Ramp(0, 300), 100)},
                                              .movieBoxFirst = true,
                                              .missingBytes = 2 * 150 + 1});
    const Client::Clip clip = Open(movie);
    EXPECT_TRUE(clip.Info().isGrowing);
    EXPECT_EQ(clip.Info().sampleFrames, 149u);
    EXPECT_THAT(Read(clip, 147, 4)[0], ElementsAre(Sample(147), Sample(148), 0, 0));
    // The range from -2 ends just before the first sample and 149 is the first missing one; at the
    // extreme positions, adding the length or subtracting the start could overflow.
    for (const int64_t position : {INT64_MIN, int64_t{-2}, int64_t{149}, INT64_MAX})
        EXPECT_THAT(Read(clip, position, 2)[0], ElementsAre(0, 0));

    Host::ReadFault().FailNth(1);
    EXPECT_EQ(ResultOf([&] { Read(clip, 0, 2); }), HostResult::ReadFailed);
    // One failed read must not spoil the clip for good: after Quiet it delivers samples again,
    // here across the border between two chunks.
    clip.Quiet();
    EXPECT_THAT(Read(clip, 99, 2)[0], ElementsAre(Sample(99), Sample(100)));
}

// As in a movie that was edited and saved in place: the chunks lie in the file in another order than in time.
TEST_F(NativeAudio, ChunksOutOfTheFilesOrderAreReadInTheTracksOrder)
{
    const auto movie = WriteMovie(mScratch / "reordered.mov",
                                  {.tracks = {MakeSoundTrack({.channels = 1}, Ramp(0, 300), 100)}});
    Bytes bytes = ReadBytes(movie);
    constexpr ptrdiff_t kFirstOffset = 12; // past the type, the version and the count
    // The table of chunk offsets is found by its type in the raw bytes. Its entries have four
    // bytes each, so the third begins 8 bytes after the first.
    const auto offsets = std::ranges::search(bytes, Be32("stco"_fourcc)).begin() + kFirstOffset;
    std::swap_ranges(offsets, offsets + 4, offsets + 8); // the first chunk and the third change places
    WriteBytes(movie, bytes);

    // After the swap the track plays 200 to 299, then 100 to 199, then 0 to 99. A request for 200
    // frames from 50 therefore ends the first chunk at 299, takes the second whole and stops
    // halfway into the third.
    std::vector<float> expected;
    for (const auto& values :
         {std::views::iota(250, 300), std::views::iota(100, 200), std::views::iota(0, 50)})
        std::ranges::transform(values, std::back_inserter(expected), Sample);
    EXPECT_EQ(Read(Open(movie), 50, 200)[0], expected);
}

TEST_F(NativeAudio, AGrowingMovieHasNoMoreSoundThanPictures)
{
    // Each picture goes with 1920 frames of sound. The cut costs one of the five pictures, and the
    // sound has to end with the fourth.
    const auto movie = WriteMovie(mScratch / "both.mov",
                                  {.tracks = {MakeSoundTrack({.channels = 1}, Ramp(0, 5 * 1920), 1920),
                                              MakeVideoTrack({}, std::vector(5, Zeros(256)))},
                                   .movieBoxFirst = true,
                                   .missingBytes = 1});
    const Client::Clip clip = Open(movie);
    EXPECT_EQ(clip.FrameCount(), 4);
    EXPECT_EQ(clip.Info().sampleFrames, 4u * 1920);
}

// Frame f of track t holds t + f, so a chunk taken from the wrong track or group gives wrong
// samples. A group is the chunks with the same number in all eight tracks. The streams are
// separate clips on one file, as sharing is meant to work between them.
class AggregatedAudio : public NativeAudio {
protected:
    static constexpr int kTracks = 8;
    static constexpr int kGroups = 20;
    static constexpr int kChunkFrames = 1000;

    static bool IsWholeGroup(const Host::FileRead& read)
    {
        // A whole group has 8 * 1000 * 2 = 16000 bytes, while the chunk of a single track has
        // 2000.
        return read.size >= kTracks * kChunkFrames * sizeof(int16_t);
    }

    static TrackSpec RegularTrack(int track)
    {
        return MakeSoundTrack({.channels = 1}, Ramp(track, kGroups * kChunkFrames), kChunkFrames);
    }

    // The parameter is a plain function pointer, so a lambda passed here cannot capture anything.
    void OpenAllStreams(TrackSpec (*makeTrack)(int) = RegularTrack)
    {
        MovieSpec movie;
        for (int track = 0; track < kTracks; ++track)
            movie.tracks.push_back(makeTrack(track));
        const auto path = WriteMovie(mScratch / "eight.mov", movie);
        for (int track = 0; track < kTracks; ++track)
            mStreams.push_back(std::make_unique<Client::Clip>(Module(), path, track));
    }

    void ExpectChunk(int track, int group) const
    {
        std::vector<float> expected;
        for (int frame = 0; frame < kChunkFrames; ++frame)
            expected.push_back(Sample(track + group * kChunkFrames + frame));
        EXPECT_TRUE(Read(*mStreams[track], group * kChunkFrames, kChunkFrames)[0] == expected)
            << track << ", " << group;
    }

    std::vector<Host::FileRead> ReadInStep(int tracks, int groups = kGroups) const
    {
        // The recorder starts after the streams were opened, so the reads that opening needs are
        // not counted.
        const Recorder reads(Host::FileReads());
        // The groups are the outer loop, so that each stream has asked for a group before the
        // first one moves on to the next.
        for (int group = 0; group < groups; ++group)
            for (int track = 0; track < tracks; ++track)
                ExpectChunk(track, group);
        return reads.Events();
    }

    std::vector<std::unique_ptr<Client::Clip>> mStreams;
};

TEST_F(AggregatedAudio, TracksReadInStepShareOneReadForEachGroup)
{
    OpenAllStreams();
    EXPECT_EQ(ReadInStep(kTracks).size(), kGroups);
}

// As a clip copied twice in a loop: each pass ends with a half chunk, and the edit ends inside the last
// chunk, whose tracks then lie further apart than the chunk's frames say.
TEST_F(AggregatedAudio, ShortChunksAndATrimmedEndLeaveTheOtherGroupsShared)
{
    static constexpr int kPassFrames = 10 * kChunkFrames + kChunkFrames / 2;
    // The edit shows 20640 of 21000 frames. At 48000 frames and 600 movie ticks a second a tick is
    // 80 frames, so the duration is exactly 258 ticks and nothing is lost in the division.
    static constexpr int kShownFrames = 2 * kPassFrames - 360;
    OpenAllStreams([](int track) {
        TrackSpec sound = MakeSoundTrack({.channels = 1}, Ramp(track, kPassFrames), kChunkFrames);
        const TrackSpec again =
            MakeSoundTrack({.channels = 1}, Ramp(track + kPassFrames, kPassFrames), kChunkFrames);
        // Joining two passes keeps the half chunk in the middle: 10 chunks of 1000 and one of 500,
        // twice over. The 20 requests reach frame 19999, in the 21st chunk, so 21 reads are one
        // for each group touched.
        sound.samples.insert(sound.samples.end(), again.samples.begin(), again.samples.end());
        sound.edits = {{.duration = kShownFrames * 600 / 48000, .mediaTime = 0}};
        return sound;
    });
    // Every request of the second pass starts in one chunk and ends in the next.
    EXPECT_EQ(ReadInStep(kTracks, 2 * kPassFrames / kChunkFrames - 1).size(), 21);

    // The last 640 frames are the 500 left in the 21st chunk and 140 of the final one, where the
    // edit ends.
    constexpr int kTail = kShownFrames - 20 * kChunkFrames;
    for (int track = 0; track < kTracks; ++track) {
        std::vector<float> expected;
        for (int frame = 20 * kChunkFrames; frame < kShownFrames; ++frame)
            expected.push_back(Sample(track + frame));
        EXPECT_TRUE(Read(*mStreams[track], 20 * kChunkFrames, kTail)[0] == expected) << track;
    }
}

TEST_F(AggregatedAudio, TheSettingTurnsItOff)
{
    auto& settings = zebcore::debug::DebugDatabase::Instance();
    // The setting takes effect as streams are opened. It is put back before any sound is read,
    // which leaves these streams unshared and later tests unaffected.
    settings.SetEntry("QT.EnableAudioAggregation", "false");
    OpenAllStreams();
    settings.SetEntry("QT.EnableAudioAggregation", "true");
    EXPECT_EQ(ReadInStep(kTracks).size(), kGroups * kTracks);
}

TEST_F(AggregatedAudio, ALoneStreamSoonReadsOnlyItsOwnChunks)
{
    OpenAllStreams();
    // The first read may fetch a whole group in the hope that the others follow; as none does, the
    // other 19 groups must be read without their neighbours' chunks.
    EXPECT_EQ(std::ranges::count_if(ReadInStep(1), IsWholeGroup), 1);
}

TEST_F(AggregatedAudio, LongRequestsReadNoGroupAgainAndAgain)
{
    OpenAllStreams();
    const Recorder reads(Host::FileReads());
    // Here each stream asks for ten groups at once before the next stream starts. Fetching them
    // anew for each of the eight would take 80 large reads.
    for (int track = 0; track < kTracks; ++track)
        Read(*mStreams[track], 0, 10 * kChunkFrames);
    EXPECT_LE(std::ranges::count_if(reads.Events(), IsWholeGroup), 10);
}

TEST_F(AggregatedAudio, EightThreadsGetTheSameSamples)
{
    OpenAllStreams();
    // The threads are joined when this vector goes out of scope, while the fixture and its streams
    // still exist.
    std::vector<std::jthread> threads;
    for (int track = 0; track < kTracks; ++track)
        threads.emplace_back([this, track] {
            for (int step = 0; step < 5 * kGroups; ++step) {
                ExpectChunk(track, step % kGroups);
                // Each thread quiets its own stream at another step, track 2 at 2, 33, 64 and 95,
                // so that streams let go while others are reading.
                if (step % 31 == track) mStreams[track]->Quiet();
            }
        });
}

} // namespace
