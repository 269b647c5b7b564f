#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "ReadHooks.h"
#include "Sound.h"

#include <Ostrel/AudioChannels.h>
#include <zebcore/Debug.h>

#include <bit>
#include <murmurhash.h>
#include <random>
#include <ranges>

using namespace Testing;
using Client::AudioChannels;
namespace fs = std::filesystem;

namespace {

constexpr float kDither = 0.01f; // AC-3 leaves its noise to the decoder

float LargestDifference(const AudioChannels& ours, const AudioChannels& theirs)
{
    float largest = 0;
    for (size_t channel = 0; channel < ours.size(); ++channel)
        for (size_t frame = 0; frame < ours[channel].size(); ++frame)
            largest = std::max(largest, std::abs(ours[channel][frame] - theirs[channel][frame]));
    return largest;
}

fs::path MovieWithAAC()
{
    return GeneratedClip("video-and-aac.mov", "-f lavfi -i color=s=32x32:d=1" + ToneInput(2) +
                                                  "-c:v rawvideo -pix_fmt uyvy422 -c:a " + kPlainAAC);
}

class DecodedAudio : public ImporterTest {
protected:
    // The whole stream must be ffmpeg's, and any part of it the same when it is read by itself.
    void ExpectSound(const fs::path& movie, int stream, size_t channels, float tolerance)
    {
        Client::Clip clip = Open(movie, stream);
        ASSERT_TRUE(clip.HasAudio());
        ASSERT_EQ(clip.Info().channelCount, channels);
        const auto length = static_cast<uint32_t>(clip.Info().sampleFrames);
        const AudioChannels whole = clip.ReadAudio(0, length);
        const AudioChannels decoded = DecodedSound(movie, stream, channels);
        EXPECT_EQ(length, decoded.front().size());
        EXPECT_LE(LargestDifference(whole, Excerpt(decoded, 0, length)), tolerance);

        std::mt19937 random(stream);
        // The first start straddles the stream's start, and the second ends before it.
        for (const int64_t start :
             {int64_t{-100}, int64_t{-5000}, int64_t{length} - 100, int64_t{length}, int64_t{length} - 9000,
              int64_t{1}, int64_t{50000}, int64_t{length / 2}, static_cast<int64_t>(random() % length)}) {
            EXPECT_TRUE(clip.ReadAudio(start, 3000) == Excerpt(whole, start, 3000)) << "from " << start;
            if (start % 2 == 0) clip.Quiet();
            if (start % 4 == 0) clip.Reopen();
        }
    }

    std::vector<fs::path> IndexFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(mCacheFolder))
            if (entry.path().extension().string().ends_with("index")) files.push_back(entry);
        std::ranges::sort(files);
        return files;
    }
};

struct SoundCase {
    std::string name;
    std::string codec;
    int channels = 2;
    bool hasExactLength = true; // the other encoders pad their last packet
    float tolerance = 0;

    friend void PrintTo(const SoundCase& sound, std::ostream* text) { *text << sound.name; }
};

class DecodedCodec : public DecodedAudio, public testing::WithParamInterface<SoundCase> {};

TEST_P(DecodedCodec, IsExactToTheSampleFromAnyPosition)
{
    const SoundCase& sound = GetParam();
    const auto movie =
        GeneratedClip("sound-" + sound.name + ".mov", ToneInput(sound.channels) + "-c:a " + sound.codec);
    ExpectSound(movie, 0, sound.channels, sound.tolerance);
    if (sound.hasExactLength) EXPECT_EQ(Open(movie).Info().sampleFrames, kToneFrames);
}

INSTANTIATE_TEST_SUITE_P(, DecodedCodec,
                         testing::Values(SoundCase{"AAC", kPlainAAC}, SoundCase{"SurroundAAC", kPlainAAC, 6},
                                         SoundCase{"MP3", "libmp3lame", 2, false},
                                         SoundCase{"AC3", "ac3", 6, false, kDither},
                                         SoundCase{"ALAC", "alac"},
                                         SoundCase{"IMA4", "adpcm_ima_qt", 2, false},
                                         SoundCase{"MuLaw", "pcm_mulaw", 1}),
                         testing::PrintToStringParamName());

TEST_F(DecodedAudio, EveryTrackOfAMixedMovieIsAStream)
{
    const auto movie = GeneratedClip(
        "mixed-sound.mov",
        ToneInput(2) + ToneInput(1) +
            "-map 0 -map 1 -map 1 -map 0 -c:a:0 pcm_s24be -c:a:1 ac3 -c:a:2 pcm_u8 -c:a:3 " + kPlainAAC);
    for (const char* usePlatformDecoder : {"true", "false"}) {
        zebcore::debug::DebugDatabase::Instance().SetEntry("DisableMainConceptDolby", usePlatformDecoder);
        ExpectSound(movie, 0, 2, 0);
        ExpectSound(movie, 1, 1, kDither);
        ExpectSound(movie, 2, 1, 0);
        ExpectSound(movie, 3, 2, 0);
        EXPECT_EQ(Open(movie, 1).InfoResult(), HostResult::MoreStreams);
        EXPECT_EQ(Open(movie, 3).InfoResult(), HostResult::Ok);
        EXPECT_EQ(Open(movie, 4).InfoResult(), HostResult::NoSuchStream);
    }
    EXPECT_EQ(Open(movie).Info().sampleType, AudioSampleType::Signed24);

    AudioChannelLayoutRec layout;
    EXPECT_EQ(Open(movie, 3).Call(Selector::GetAudioChannelLayout, layout), HostResult::NotHandled);
    ASSERT_EQ(Open(movie, 1).Call(Selector::GetAudioChannelLayout, layout), HostResult::Ok);
    EXPECT_EQ(layout.labels.Get(), ChannelLabels{Ost::ChannelLabelOf(zebmediatypes::Speaker::FrontCenter)});
}

TEST_F(DecodedAudio, EditsTrimAndDelayIt)
{
    const std::string input = "-i " + Quoted(MovieWithAAC());
    const AudioChannels whole = Open(MovieWithAAC()).ReadAudio(0, kToneFrames);

    const Client::Clip trimmed = Open(GeneratedClip("trimmed-aac.mov", "-ss 0.5 " + input + " -vn -c copy"));
    EXPECT_TRUE(trimmed.ReadAudio(0, 9000) == Excerpt(whole, 24000, 9000));

    // The priming is heard too, and the movie states its edits only to the millisecond.
    const Client::Clip delayed = Open(GeneratedClip(
        "delayed-aac.mov", input + " -itsoffset 0.52134 " + input + " -map 0:v -map 1:a -c copy"));
    EXPECT_NEAR(delayed.Info().sampleFrames, 24000 + 1024 + kToneFrames, 48);
    EXPECT_TRUE(delayed.ReadAudio(0, 24000) == Excerpt(whole, -24000, 24000));
    EXPECT_TRUE(delayed.ReadAudio(24000 + 1024, 9000) == Excerpt(whole, 0, 9000));
}

// Replaces the sound's one edit, which skips the priming, with two: the first second, and then the rest of
// the track's duration from the given media time on. ffmpeg writes the movie box last, so no sample moves.
fs::path WithSecondEdit(const fs::path& movie, uint32_t mediaTime, const fs::path& edited)
{
    MovieBytes movieBytes{ReadBytes(movie)};
    // From the list's type: version and flags, the count, then each edit's duration, media time and rate.
    constexpr ptrdiff_t kCount = 8;
    constexpr ptrdiff_t kFirstDuration = 12;
    constexpr ptrdiff_t kEditBytes = 12;
    constexpr uint32_t kMovieTicksPerSecond = 1000;
    const ptrdiff_t list = movieBytes.Find("elst");
    EXPECT_LT(movieBytes.Find("mdat"), movieBytes.Find("moov"));
    EXPECT_EQ(movieBytes.Find("elst", list + 1), std::ssize(movieBytes.bytes)) << "one edit list only";
    EXPECT_EQ(movieBytes.Word(list + kCount), 1u);
    const uint32_t duration = movieBytes.Word(list + kFirstDuration);
    movieBytes.Put(list + kFirstDuration, kMovieTicksPerSecond);
    movieBytes.Put(list + kCount, 2);
    const Bytes second = Concat({Be32(duration - kMovieTicksPerSecond), Be32(mediaTime), Be16(1), Be16(0)});
    Bytes& bytes = movieBytes.bytes;
    bytes.insert(bytes.begin() + list + kFirstDuration + kEditBytes, second.begin(), second.end());
    for (const char* parent : {"elst", "edts", "trak", "moov"}) {
        const ptrdiff_t size = movieBytes.Find(parent) - 4;
        movieBytes.Put(size, movieBytes.Word(size) + kEditBytes);
    }
    WriteBytes(edited, bytes);
    return edited;
}

// libavformat begins such an edit at the next packet, and leaves the one that it begins inside to prepare the
// decoder.
TEST_F(DecodedAudio, AnEditBeginsWhereItsMediaDoesInsideAPacket)
{
    constexpr uint32_t kPriming = 1024;
    constexpr int64_t kFirstEdit = 48000;
    constexpr int64_t kSecondFrom = 10300; // 60 frames into a packet
    const auto movie = GeneratedClip("sound-for-edits.mov", ToneInput(2) + "-c:a " + kPlainAAC);
    const AudioChannels whole = Open(movie).ReadAudio(0, kToneFrames);
    const auto edited = WithSecondEdit(movie, kPriming + kSecondFrom, mScratch / "two-edits.mov");

    constexpr int64_t kLength = kFirstEdit + 511 * 48;
    for (const char* reading : {"indexed", "from its index file"}) {
        const Client::Clip clip = Open(edited);
        ASSERT_EQ(clip.Info().sampleFrames, kLength) << reading;
        const AudioChannels sound = clip.ReadAudio(0, kLength);
        EXPECT_TRUE(Excerpt(sound, 0, kFirstEdit) == Excerpt(whole, 0, kFirstEdit)) << reading;
        EXPECT_TRUE(Excerpt(sound, kFirstEdit, kLength - kFirstEdit) ==
                    Excerpt(whole, kSecondFrom, kLength - kFirstEdit))
            << reading;
        EXPECT_TRUE(clip.ReadAudio(kFirstEdit - 50, 3000) == Excerpt(sound, kFirstEdit - 50, 3000))
            << reading;
    }
}

// Offsets from a box's type: a full box's count of entries, and its first entry; an edit's size.
constexpr ptrdiff_t kCount = 8;
constexpr ptrdiff_t kEntries = 12;
constexpr ptrdiff_t kEditBytes = 12;

// Multiplies the word at the place by the factor, which must leave it a word.
void ScaleWord(MovieBytes& movie, ptrdiff_t at, uint32_t factor)
{
    const uint64_t value = uint64_t{movie.Word(at)} * factor;
    EXPECT_LE(value, UINT32_MAX);
    movie.Put(at, static_cast<uint32_t>(value));
}

// Multiplies the sound track's time scale and all its times by the factor. Every word keeps its size, so no
// sample moves.
fs::path WithSoundScaledBy(const fs::path& movie, uint32_t factor, const fs::path& scaled)
{
    MovieBytes movieBytes{ReadBytes(movie)};
    // From each box's type: the handler's kind; the media header's scale and duration.
    constexpr ptrdiff_t kHandlerKind = 12;
    constexpr ptrdiff_t kTimescale = 16;
    constexpr ptrdiff_t kDuration = 20;
    // A time entry's count and duration; an edit's duration, media time and rate. Each scales its second
    // word.
    constexpr ptrdiff_t kTimeBytes = 8;
    constexpr ptrdiff_t kSecondWord = 4;
    const auto end = std::ssize(movieBytes.bytes);
    ptrdiff_t trak = movieBytes.Find("trak");
    while (trak < end &&
           FourCC{movieBytes.Word(movieBytes.Find("hdlr", trak) + kHandlerKind)} != "soun"_fourcc)
        trak = movieBytes.Find("trak", trak + 1);
    const auto scale = [&](ptrdiff_t at) { ScaleWord(movieBytes, at, factor); };
    const ptrdiff_t header = movieBytes.Find("mdhd", trak);
    EXPECT_LT(header, end);
    scale(header + kTimescale);
    scale(header + kDuration);
    const ptrdiff_t times = movieBytes.Find("stts", header);
    for (uint32_t entry = 0; entry < movieBytes.Word(times + kCount); ++entry)
        scale(times + kEntries + entry * kTimeBytes + kSecondWord);
    // The edit comes before the media, and its media time skips the priming.
    const ptrdiff_t edits = movieBytes.Find("elst", trak);
    EXPECT_LT(edits, header);
    for (uint32_t entry = 0; entry < movieBytes.Word(edits + kCount); ++entry)
        scale(edits + kEntries + entry * kEditBytes + kSecondWord);
    WriteBytes(scaled, movieBytes.bytes);
    return scaled;
}

// Multiplies the movie's time scale and all the times in it by the factor: its duration, and its tracks' and
// their edits'.
fs::path WithMovieScaledBy(const fs::path& movie, uint32_t factor, const fs::path& scaled)
{
    MovieBytes movieBytes{ReadBytes(movie)};
    // From each box's type, as in a movie header and a track header of version 0.
    constexpr ptrdiff_t kMovieTimescale = 16;
    constexpr ptrdiff_t kMovieDuration = 20;
    constexpr ptrdiff_t kTrackDuration = 24;
    const auto end = std::ssize(movieBytes.bytes);
    const auto scale = [&](ptrdiff_t at) { ScaleWord(movieBytes, at, factor); };
    const ptrdiff_t header = movieBytes.Find("mvhd");
    EXPECT_LT(header, end);
    scale(header + kMovieTimescale);
    scale(header + kMovieDuration);
    for (ptrdiff_t track = movieBytes.Find("tkhd"); track < end; track = movieBytes.Find("tkhd", track + 1))
        scale(track + kTrackDuration);
    for (ptrdiff_t edits = movieBytes.Find("elst"); edits < end; edits = movieBytes.Find("elst", edits + 1))
        for (uint32_t entry = 0; entry < movieBytes.Word(edits + kCount); ++entry)
            scale(edits + kEntries + entry * kEditBytes);
    WriteBytes(scaled, movieBytes.bytes);
    return scaled;
}

// A time scale is an unsigned word in the file, and one above 2^31 - 1 times the sound as well as any other:
// the track's, in a movie whose boxes are read as they stand and in one that libavformat reads, and the
// movie's. libavformat lengthens every edit under such a movie scale, so where that shows, sound that only it
// reads is refused instead: here MP3, whose edit leaves out the padding at its end.
TEST_F(DecodedAudio, ATimeScaleBeyondTheLargestSignedWordChangesNothing)
{
    constexpr uint32_t kSoundFactor = 44'740;    // 48 kHz becomes 2,147,520,000
    constexpr uint32_t kMovieFactor = 2'147'484; // 1 kHz becomes 2,147,484,000
    const auto soundOnly = GeneratedClip("sound-only.m4a", ToneInput(2) + "-c:a " + kPlainAAC);
    const auto mp3 = GeneratedClip("sound-MP3.mov", ToneInput(2) + "-c:a libmp3lame");
    struct Case {
        fs::path movie;
        fs::path scaled;
        bool isRead = true;
    };
    const Case cases[] = {
        {soundOnly, WithSoundScaledBy(soundOnly, kSoundFactor, mScratch / "sound-scaled.m4a")},
        {MovieWithAAC(), WithSoundScaledBy(MovieWithAAC(), kSoundFactor, mScratch / "sound-scaled.mov")},
        {MovieWithAAC(), WithMovieScaledBy(MovieWithAAC(), kMovieFactor, mScratch / "movie-scaled.mov")},
        {mp3, WithMovieScaledBy(mp3, kMovieFactor, mScratch / "movie-scaled-mp3.mov"), false}};
    for (const auto& [movie, scaled, isRead] : cases) {
        const Client::Clip original = Open(movie);
        const AudioChannels whole = original.ReadAudio(0, kToneFrames);
        const Client::Clip clip = Open(scaled);
        ASSERT_EQ(clip.HasAudio(), isRead) << scaled.filename();
        if (!isRead) continue;
        EXPECT_EQ(clip.Info().sampleFrames, original.Info().sampleFrames) << scaled.filename();
        EXPECT_TRUE(clip.ReadAudio(0, kToneFrames) == whole) << scaled.filename();
        EXPECT_TRUE(clip.ReadAudio(30000, 5000) == Excerpt(whole, 30000, 5000)) << scaled.filename();
    }
}

TEST_F(DecodedAudio, AFailedReadSpoilsNoLaterOne)
{
    const Client::Clip clip = Open(MovieWithAAC());
    clip.Quiet();
    Host::ReadFault().FailNth(1);
    EXPECT_EQ(ResultOf([&] { clip.ReadAudio(0, 100); }), HostResult::Error);
    EXPECT_TRUE(clip.ReadAudio(0, 20000) == Excerpt(DecodedSound(MovieWithAAC(), 0, 2), 0, 20000));
}

TEST_F(DecodedAudio, IndexFilesAreKeptWhileSoundAndReplacedWhenNot)
{
    ExpectSound(MovieWithAAC(), 0, 2, 0);
    const std::vector<fs::path> files = IndexFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].extension(), ".mcaudioindex");

    const auto longAgo = fs::last_write_time(files[0]) - std::chrono::hours(1);
    fs::last_write_time(files[0], longAgo);
    ExpectSound(MovieWithAAC(), 0, 2, 0);
    EXPECT_EQ(fs::last_write_time(files[0]), longAgo);

    const Bytes sound = ReadBytes(files[0]);
    Bytes flipped = sound;
    flipped[sound.size() / 2] ^= 1;
    for (const Bytes& damaged : {flipped, Bytes(sound.begin(), sound.end() - 24)}) {
        WriteBytes(files[0], damaged);
        EXPECT_TRUE(Open(MovieWithAAC()).HasAudio());
        EXPECT_EQ(ReadBytes(files[0]), sound);
    }
    WriteBytes(files[0], {});
    ExpectSound(MovieWithAAC(), 0, 2, 0);
}

// An index file starts with its kind, the decoders' version, the media's size and then the Murmur3 hash of
// the rest, which files written by earlier versions hold as well.
TEST_F(DecodedAudio, IndexFilesWrittenBeforeStillServe)
{
    constexpr size_t kChecksumAt = 16;
    constexpr size_t kBodyAt = 32;
    ExpectSound(MovieWithAAC(), 0, 2, 0);
    const std::vector<fs::path> files = IndexFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        Bytes bytes = ReadBytes(file);
        ASSERT_GT(bytes.size(), kBodyAt);
        std::array<uint64_t, 2> checksum{};
        lmmh_x64_128(bytes.data() + kBodyAt, static_cast<unsigned>(bytes.size() - kBodyAt), 0,
                     checksum.data());
        const auto stored = std::bit_cast<std::array<uint8_t, sizeof checksum>>(checksum);
        EXPECT_TRUE(std::ranges::equal(stored, std::span(bytes).subspan(kChecksumAt, stored.size()))) << file;
        std::ranges::copy(stored, bytes.begin() + kChecksumAt);
        WriteBytes(file, bytes);
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    }
    const auto times =
        files | std::views::transform([](const fs::path& file) { return fs::last_write_time(file); });
    const std::vector before(times.begin(), times.end());
    ExpectSound(MovieWithAAC(), 0, 2, 0);
    EXPECT_TRUE(std::ranges::equal(times, before));
}

TEST_F(DecodedAudio, ASoundFileKeepsItsOneIndexFile)
{
    const auto movie = GeneratedClip("sound-only.m4a", ToneInput(2) + "-c:a " + kPlainAAC);
    ASSERT_TRUE(Open(movie).HasAudio());
    const std::vector<fs::path> files = IndexFiles();
    ASSERT_EQ(files.size(), 1u);

    const auto longAgo = fs::last_write_time(files[0]) - std::chrono::hours(1);
    fs::last_write_time(files[0], longAgo);
    ExpectSound(movie, 0, 2, 0);
    EXPECT_EQ(fs::last_write_time(files[0]), longAgo);
}

TEST_F(DecodedAudio, AMissingIndexFileIsMadeAgain)
{
    ASSERT_TRUE(Open(MovieWithAAC()).HasAudio());
    for (const fs::path& file : IndexFiles()) {
        fs::remove(file);
        EXPECT_TRUE(Open(MovieWithAAC()).HasAudio());
        EXPECT_TRUE(fs::exists(file)) << file.extension();
    }
}

TEST_F(DecodedAudio, ACacheFolderThatCannotBeMadeCostsNothing)
{
    WriteText(mCacheFolder, "a file is in the way");
    ExpectSound(MovieWithAAC(), 0, 2, 0);
    EXPECT_EQ(Open(MovieWithAAC()).Info().sampleType, AudioSampleType::Compressed);
}

TEST_F(DecodedAudio, DamagedPacketsCostOnlyTheirOwnSamples)
{
    const auto movie =
        GeneratedClip("header-first.m4a", ToneInput(2) + "-movflags faststart -c:a " + kPlainAAC);
    const AudioChannels whole = DecodedSound(movie, 0, 2);
    Bytes bytes = ReadBytes(movie);
    std::fill_n(&bytes[bytes.size() / 3], 900, 0xff);
    bytes.resize(bytes.size() * 9 / 10);
    WriteBytes(mScratch / "damaged.m4a", bytes);

    const Client::Clip clip = Open(mScratch / "damaged.m4a");
    const uint64_t length = clip.Info().sampleFrames;
    ASSERT_GT(length, kToneFrames * 8 / 10);
    ASSERT_LT(length, kToneFrames);
    const AudioChannels ours = clip.ReadAudio(0, kToneFrames);
    EXPECT_TRUE(Excerpt(ours, 0, 9000) == Excerpt(whole, 0, 9000));
    EXPECT_TRUE(Excerpt(ours, length - 9000, 9000) == Excerpt(whole, length - 9000, 9000));
}

// A mono track whose second half lies under a second description, in the same bytes a frame.
TEST_F(DecodedAudio, ATrackWhoseDescriptionsDifferIsLeftToTheHost)
{
    constexpr uint32_t kFramesPerChunk = 1000;
    Bytes samples;
    for (int value = 0; value < 8 * static_cast<int>(kFramesPerChunk); ++value)
        samples.insert(samples.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
    const SoundEntry first{.codec = "sowt"_fourcc, .channels = 1};
    const Bytes runs = MakeTableBox("stsc"_fourcc, {Concat({Be32(1), Be32(kFramesPerChunk), Be32(1)}),
                                                    Concat({Be32(5), Be32(kFramesPerChunk), Be32(2)})});
    for (const auto& [second, isHeard] :
         {std::pair{first, true}, {{.codec = "twos"_fourcc, .channels = 1}, false}}) {
        TrackSpec track = MakeSoundTrack(first, samples, kFramesPerChunk);
        track.descriptions.push_back(MakeSoundDescription(second));
        track.replacedBoxes["stsc"_fourcc] = runs;
        const auto movie = WriteMovie(mScratch / (isHeard ? "same.mov" : "other.mov"), {.tracks = {track}});

        const Client::Clip clip = Open(movie, 0);
        ASSERT_EQ(clip.HasAudio(), isHeard) << movie;
        if (!isHeard) continue;
        ASSERT_EQ(clip.Info().sampleFrames, 8 * kFramesPerChunk);
        const AudioChannels sound = clip.ReadAudio(0, 8 * kFramesPerChunk);
        for (const uint32_t frame : {0u, 4 * kFramesPerChunk, 8 * kFramesPerChunk - 1})
            EXPECT_EQ(sound[0][frame], static_cast<float>(frame) / 32768) << frame;
    }
}

} // namespace
