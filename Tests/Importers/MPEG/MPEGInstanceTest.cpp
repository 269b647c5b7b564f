/*
 * Exercises the MPEG engine from two sides: instances opened straight on a clip, and audio readers
 * that sit on an instance or make their own from a path. Most tests generate a small clip, open it
 * and compare results, records or sound with an independent decode. What the engine keeps per
 * file, its settings and its host tables outlive a single instance, so tests check use counts
 * after closing and put the host tables back to empty at the end. Host counters of seeks and movie
 * opens are running totals, so they are read before and after the step under test.
 */
#include "HostConfiguration.h"
#include "ImporterCounters.h"
#include "ImporterTest.h"
#include "MPEGEngine.h"
#include "MainConceptAudioReader.h"
#include "MemoryHost.h"
#include "MovieBuilder.h"
#include "Sound.h"

#include <zebcore/Debug.h>

using namespace Importer;
using namespace Testing;
using Purpose = MPEGInstance::Purpose;

namespace {

// The pixel format is part of the file name as well as of the encoder arguments, so clips of
// different formats never share a name.
std::u16string VideoAndAAC(const std::string& pixelFormat = "yuv420p")
{
    return GeneratedClip("h264-" + pixelFormat + "-aac.mp4", "-f lavfi -i color=s=32x32:d=0.2" +
                                                                 ToneInput(2, 0.2) +
                                                                 "-c:v libx264 -pix_fmt " + pixelFormat)
        .u16string();
}

// The reset comes after the entry is written, so that the settings the engine reads next are the
// new ones. The entry itself is not undone here, so within a test a value lasts until the next
// call for the same key.
void Set(std::string_view key, std::string_view value)
{
    zebcore::debug::DebugDatabase::Instance().SetEntry(key, value);
    ResetMPEGSettings();
}

// Looking at the count needs a check-out of its own, which is included in the number read. With
// two instances open the count is 3, and 3 - 1 = 2 is returned.
int32_t UseCountOf(const std::u16string& path)
{
    return CheckOutAppDataPerFile({&path, 1})->useCount - 1;
}

using MPEGEngine = ImporterTest;

TEST_F(MPEGEngine, ASpannedFileReadsAcrossItsSegments)
{
    std::vector<std::u16string> paths;
    // The empty middle segment checks that a read passes over a part without bytes. The sizes are
    // 3 + 0 + 4 = 7.
    for (const std::string text : {"abc", "", "defg"}) {
        WriteText(mScratch / ("part " + text), text);
        paths.push_back((mScratch / ("part " + text)).u16string());
    }
    SpannedFile file(paths);
    EXPECT_EQ(file.GetSize(), 7u);
    // One handle is opened and closed first, so the next one must be 2: a closed handle's number
    // isn't given out again straight away.
    file.Close(file.Open());
    ASSERT_EQ(file.Open(), 2);

    Bytes bytes(8, '.');
    // Reading through the closed handle 1 gives nothing and must leave both the buffer and the
    // position of handle 2 alone. From offset 1, handle 2 then has 7 - 1 = 6 bytes left, so the
    // last two of the 8 keep their dots.
    file.Seek(2, 1);
    EXPECT_EQ(file.Read(1, bytes), 0);
    EXPECT_EQ(file.Read(2, bytes), 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bcdefg..");

    // One segment that can't be opened fails the whole file, although the three before it exist.
    paths.emplace_back(u"/no/such/segment");
    EXPECT_EQ(SpannedFile(paths).Open(), SpannedFile::kNoHandle);
}

TEST_F(MPEGEngine, EveryCheckOutIsGivenBack)
{
    Set("MPEGDisableMultipleOpens", "false");
    const std::u16string path = VideoAndAAC();
    MPEGInstance first(path, Purpose::Video);
    // The second path spells the same file differently. Both instances must still land on one
    // shared entry, which is why the count below is 2 and not 1.
    MPEGInstance second(u"/." + path, Purpose::Audio);
    ASSERT_EQ(first.Open({}), HostResult::Ok);
    ASSERT_EQ(second.Open({}), HostResult::Ok);
    EXPECT_EQ(UseCountOf(path), 2);

    // A second state is made for a far jump, and from then on the nearer one serves.
    const mpegInInfo* early = first.FindRecord(0);
    // Position 19 is still served by the first state, while 39 is far enough to get another.
    // Position 1000 is further yet but gets no third state: it goes to the later of the two, and 0
    // goes back to the earlier.
    EXPECT_EQ(first.FindRecord(19), early);
    const mpegInInfo* late = first.FindRecord(39);
    EXPECT_NE(late, early);
    EXPECT_EQ(first.FindRecord(1000), late);
    EXPECT_EQ(first.FindRecord(0), early);
    // The setting changes while the first instance holds two states. Closing must give back both,
    // whatever the setting says by then.
    Set("MPEGDisableMultipleOpens", "true");

    const size_t knownFiles = CountKnownFiles();
    first.Close();
    second.Close();
    EXPECT_EQ(UseCountOf(path), 0);
    EXPECT_EQ(CountKnownFiles(), knownFiles); // the file's entry stays, dormant

    const std::u16string wave = GeneratedClip("not-a-movie.wav", ToneInput(1, 0.1)).u16string();
    // A refused open has already checked the file out, so it must give that back itself; nobody
    // calls Close on this instance.
    MPEGInstance refused(wave, Purpose::Audio);
    EXPECT_EQ(refused.Open({}), HostResult::FileRefused);
    EXPECT_EQ(UseCountOf(wave), 0);
}

TEST_F(MPEGEngine, AStateThatNeverOpenedIsOnlyFreed)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const std::u16string wave = GeneratedClip("not-a-movie.wav", ToneInput(1, 0.1)).u16string();
    // The instance is a temporary, so it is destroyed at the end of this statement and its
    // unopened state is freed under the strict profile before the movie below is tried.
    EXPECT_EQ(MPEGInstance(wave, Purpose::Audio).Open({}), HostResult::FileRefused);

    const std::u16string movie = VideoAndAAC();
    MPEGInstance instance(movie, Purpose::Audio);
    ASSERT_EQ(instance.Open({}), HostResult::Ok);
    instance.Close();
    EXPECT_EQ(UseCountOf(movie), 0);
}

// The strict SDK stops when an open state is freed without being closed.
TEST_F(MPEGEngine, AStateThatOpenedIsClosedWhenTheMediaCacheFailsIt)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    // The table is static because the engine is handed its address and may use it until the engine
    // is initialized again. Its answer comes once the movie is open, hence OpenFailed below rather
    // than FileRefused.
    static constexpr MediaAcceleratorSuite kUnknowing{
        .identifyContent = [](const char16_t*, uint32_t, ContentState*, GuidText*) {
            return Status::NotFound;
        }};
    InitializeMPEGEngine({.mediaCache = &kUnknowing});
    const std::u16string movie = VideoAndAAC();
    EXPECT_EQ(MPEGInstance(movie, Purpose::Audio).Open({}), HostResult::OpenFailed);
    EXPECT_EQ(UseCountOf(movie), 0);
    // Takes the media cache away again. The checks before it are EXPECT and not ASSERT, so this
    // line is reached even when one of them fails.
    InitializeMPEGEngine({});
}

TEST_F(MPEGEngine, OnlyALaterStreamNarrowsWhatIsWanted)
{
    const std::u16string movie = VideoAndAAC();
    MPEGInstance instance(movie, Purpose::Audio);
    ASSERT_EQ(instance.Open({}), HostResult::Ok);
    EXPECT_EQ(instance.GetCurrentInfo()->wantedContent, CodecSDK::Content::Everything);

    // A later state starts from the first one's record, and the first stream leaves the choice as it was.
    MPEGInstance later(movie, Purpose::Audio);
    ASSERT_EQ(later.Open({.stream = 1}), HostResult::Ok);
    EXPECT_EQ(later.GetCurrentInfo()->wantedContent, CodecSDK::Content::AudioOnly);
    EXPECT_EQ(later.GetCurrentInfo()->videoStream, 0u);
    // The same instance is opened again without a Close in between. Its choice stays at AudioOnly,
    // but its video stream goes from 0 back to 1, so the two fields don't follow one another.
    ASSERT_EQ(later.Open({}), HostResult::Ok);
    EXPECT_EQ(later.GetCurrentInfo()->wantedContent, CodecSDK::Content::AudioOnly);
    EXPECT_EQ(later.GetCurrentInfo()->videoStream, 1u);
}

TEST_F(MPEGEngine, SettingsAndStreamChooseTheVideoDecoder)
{
    using enum DecoderPath;
    // The columns are the preference, the host's H.264 acceleration, the pixel format, and the
    // expected mode and hardware use. An explicit word wins over the host: "hw" gives hardware
    // with acceleration off, "sw" gives software with it on. An unknown word such as "other"
    // counts as software. Only "default" leaves the mode automatic, and then the stream matters:
    // 4:2:0 gets hardware, 4:4:4 doesn't.
    const std::tuple<const char*, bool, const char*, DecoderPath, bool> cases[] = {
        {"hw", false, "yuv420p", Hardware, true},
        {"sw", true, "yuv420p", VendorSoftware, false},
        {"native_sw", true, "yuv420p", VendorSoftware, false},
        {"other", false, "yuv420p", VendorSoftware, false},
        {"default", true, "yuv444p", Automatic, false},
        {"default", true, "yuv420p", Automatic, true}};
    for (const auto& [preference, accelerates, pixelFormat, mode, usesHardware] : cases) {
        Set("Pellam.decoder_pref (default/hw/sw/native_sw)", preference);
        Host::GetConfiguration().h264AccelerationPreference = accelerates;
        MPEGInstance instance(VideoAndAAC(pixelFormat), Purpose::Video);
        ASSERT_EQ(instance.Open({}), HostResult::Ok);
        EXPECT_EQ(instance.GetDecodeOptions().decodeMode, mode) << preference << pixelFormat;
        EXPECT_EQ(instance.GetDecodeOptions().useHardwarePath, usesHardware) << preference << pixelFormat;
    }
    // An integer 1 is stored where the host keeps a bool. The mismatch must surface as an
    // exception and not be read as true. The decoder preference is still "default" from the last
    // row.
    Host::GetConfiguration().h264AccelerationPreference = 1;
    EXPECT_THROW(MPEGInstance(VideoAndAAC(), Purpose::Video).Open({}), Kls::exSerializeableTypeMismatch);
}

TEST_F(MPEGEngine, TheReaderJudgesWhatTheSDKReports)
{
    struct Case {
        uint32_t channels, bits, surroundStreams;
        HostResult result;
        uint32_t reportedChannels; // 0 for no audio
    };
    // Five channels count as six when there is a surround stream and stay five without one. Three
    // channels with a surround stream open well but yield no audio. No channels at all, or 16-bit
    // samples, fail the creation.
    const Case cases[] = {{5, 32, 1, HostResult::Ok, 6},
                          {5, 32, 0, HostResult::Ok, 5},
                          {3, 32, 1, HostResult::Ok, 0},
                          {0, 32, 0, HostResult::CreationFailed, 0},
                          {2, 16, 0, HostResult::CreationFailed, 0}};
    const auto instance = std::make_shared<MPEGInstance>(VideoAndAAC(), Purpose::Audio);
    ASSERT_EQ(instance->Open({}), HostResult::Ok);
    for (const Case& reported : cases) {
        // This refers to the instance's own record, so the reader sees the changed values without
        // the instance being opened again. Each row sets all three fields, so nothing carries over
        // from the row before.
        mpegInInfo& stream = *instance->GetCurrentInfo();
        stream.channelCount = reported.channels;
        stream.bitsPerSample = reported.bits;
        stream.surroundStreamCount = reported.surroundStreams;
        const FileAccessRec file;
        imFileInfoRec8 info;
        EXPECT_EQ(MainConceptAudioReader(instance, nullptr).Open(&file, &info), reported.result);
        EXPECT_EQ(info.hasAudio ? info.channelCount.Get() : 0, reported.reportedChannels);
    }
}

TEST_F(MPEGEngine, AReaderSeeksOnlyWhenItsPlaceIsLost)
{
    // Several windows long, whatever the size of the samples.
    const auto movie = GeneratedClip("five-seconds.m4a", ToneInput(2, 5) + "-c:a " + kPlainAAC);
    const auto instance = std::make_shared<MPEGInstance>(movie.u16string(), Purpose::Audio);
    ASSERT_EQ(instance->Open({}), HostResult::Ok);
    MainConceptAudioReader reader(instance, std::make_shared<zebcore::threads::RecursiveMutex>());
    const FileAccessRec file;
    imFileInfoRec8 info;
    ASSERT_EQ(reader.Open(&file, &info), HostResult::Ok);

    // Consecutive windows of a shared instance are read on from the first seek.
    Client::AudioChannels sound(2, std::vector<float>(info.sampleFrames));
    float* const channels[] = {sound[0].data(), sound[1].data()};
    // Returns how many seeks one GetAudio call caused, taken as a difference because the counter
    // runs on over the whole process.
    const auto read = [&](int64_t start, uint32_t frames) {
        const int before = Host::SoundSeekCount();
        EXPECT_EQ(reader.GetAudio({.position = start, .frameCount = frames, .buffers = channels}),
                  HostResult::Ok);
        return Host::SoundSeekCount() - before;
    };
    // A single call for the whole sound crosses several windows, yet only the first of them may
    // seek.
    EXPECT_EQ(read(0, static_cast<uint32_t>(info.sampleFrames)), 1);
    EXPECT_TRUE(sound == Excerpt(DecodedSound(movie, 0, 2), 0, info.sampleFrames));

    // After a sleep, or when the owner says so, the next window begins with one.
    const int64_t window =
        AudioHandler::kRawBytesPerChannel / (instance->GetCurrentInfo()->bitsPerSample / CHAR_BIT);
    reader.Sleep();
    // A window's length in frames is its bytes per channel divided by the bytes of a sample;
    // 32-bit samples take 32 / 8 = 4 bytes each. Only 10 frames are asked for here, but the window
    // counts as read whole, so the read at the start of the next one continues without a seek.
    EXPECT_EQ(read(0, 10), 1);
    EXPECT_EQ(read(window, 10), 0);
    // The window at twice the length would follow on directly from the last read, so the one seek
    // expected can only come from this flag.
    instance->needsReposition = true;
    EXPECT_EQ(read(2 * window, 10), 1);
}

TEST_F(MPEGEngine, FragmentsAreIndexedToTheEnd)
{
    // The fragment duration is in microseconds, so the tone is cut into pieces of about 0.3 s. At
    // 44.1 kHz or more, a full piece holds over 13,000 frames, so leaving one out of the index
    // would exceed the tolerance of 4096.
    const auto movie = GeneratedClip(
        "fragments.mp4", ToneInput(1) + "-c:a alac -movflags dash+global_sidx -frag_duration 300000");
    MPEGInstance instance(movie.u16string(), Purpose::Audio);
    ASSERT_EQ(instance.Open({}), HostResult::Ok);
    EXPECT_NEAR(instance.GetCurrentInfo()->audioLength, kToneFrames, 4096);
}

// The media's own durations end the sound where its edits don't. The movie is read twice only for tables that
// are beyond a plain reading, such as a size shared by all samples.
TEST_F(MPEGEngine, SoundEndsWhereTheMediaSaysAndPlainTablesAreReadOnce)
{
    const auto tone = GeneratedClip("tone.m4a", ToneInput(2) + "-c:a aac");
    struct Case {
        std::string name, arguments;
        size_t channels;
        int opens;
    } const cases[] = {
        {"edited-aac.m4a", "-ss 0.31 -t 0.93 -i " + tone.string() + " -c copy", 2, 1},
        {"short-last-alac.mov", ToneInput(1) + "-c:a alac", 1, 1},
        {"shared-size-ac3.mov", ToneInput(2) + "-c:a ac3", 2, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto movie = GeneratedClip(test.name, test.arguments);
        const int opens = Host::MovieOpenCount();
        MPEGInstance instance(movie.u16string(), Purpose::Audio);
        ASSERT_EQ(instance.Open({}), HostResult::Ok);
        EXPECT_EQ(Host::MovieOpenCount() - opens, test.opens);
        // A lost media duration would move the end by up to a packet (1,024 frames or more).
        const auto decoded = static_cast<int64_t>(DecodedSound(movie, 0, test.channels).front().size());
        EXPECT_EQ(instance.GetCurrentInfo()->audioLength, decoded);
    }
}

// Each sound track's tables are read for its timing, but the boxes around the movie's are looked through
// once.
TEST_F(MPEGEngine, TheMovieBoxIsFoundOnceForAllItsSoundTracks)
{
    std::vector<size_t> movieBoxReads;
    for (const int tracks : {1, 3}) {
        // Mapping the one input repeatedly gives a movie with that many sound tracks of equal
        // content, so the track count is what differs between the two rounds.
        std::string maps;
        for (int track = 0; track < tracks; ++track)
            maps += "-map 0 ";
        const auto movie = GeneratedClip("alac-tracks.mov", ToneInput(1) + maps + "-c:a alac");
        MemoryHost::Serve(ReadBytes(movie));
        uint64_t movieBox = 0;
        // Walks the top-level boxes, each starting with a 32-bit big-endian size and a
        // four-character type, until the movie box is found or fewer than 8 bytes remain. Zero can
        // stand for "not found" because the movie box isn't the first box of the file, which the
        // assertion below confirms.
        for (uint64_t at = 0; at + 8 <= MemoryHost::contents.size() && movieBox == 0;) {
            const uint8_t* header = &MemoryHost::contents[at];
            if (std::equal(header + 4, header + 8, "moov")) movieBox = at;
            at += ReadBe32(header);
        }
        ASSERT_GT(movieBox, 0u);

        InitializeMPEGEngine({.fileIO = &MemoryHost::kTable});
        const FileAccessRec file;
        imFileInfoRec8 info;
        // No such file exists, so all data must come through the host's table. The track count in
        // the name keeps the two rounds from being taken for the same file.
        MainConceptAudioReader reader(u"/no/such/tracks-" + std::u16string(1, u'0' + tracks) + u".mov");
        EXPECT_EQ(reader.Open(&file, &info), tracks > 1 ? HostResult::MoreStreams : HostResult::Ok);
        InitializeMPEGEngine({});
        // Counts the reads that begin exactly at the movie box. The two rounds are compared with
        // each other, so the test holds for any number of reads that doesn't grow with the tracks.
        movieBoxReads.push_back(std::ranges::count(MemoryHost::readPositions, movieBox));
    }
    EXPECT_EQ(movieBoxReads[0], movieBoxReads[1]);
}

TEST_F(MPEGEngine, TablesThatClaimMorePacketsThanTheFileHasBytesAreRefused)
{
    TrackSpec track = MakeVideoTrack({}, {Zeros(256)});
    // As a big-endian number this is 0x000c0000, or 786,432 packets.
    const Bytes many{0x00, 0x0c, 0x00, 0x00};
    const Bytes one{0, 0, 0, 1};
    // The three tables agree with one another: 786,432 samples of one byte, each lasting one unit,
    // all in a single chunk. Only the size of the file contradicts them, so that is what the
    // refusal must rest on.
    track.replacedBoxes["stsz"_fourcc] = MakeBox("stsz"_fourcc, {Zeros(4), one, many});
    track.replacedBoxes["stts"_fourcc] = MakeBox("stts"_fourcc, {Zeros(4), one, many, one});
    track.replacedBoxes["stsc"_fourcc] = MakeBox("stsc"_fourcc, {Zeros(4), one, one, many, one});
    // Over 500 tracks the claims add up to 393,216,000 packets, so indexing them before checking
    // would be very costly.
    const auto movie = WriteMovie(mScratch / "claims.mov", {.tracks = std::vector(500, track)});
    EXPECT_EQ(MPEGInstance(movie.u16string(), Purpose::Audio).Open({}), HostResult::FileRefused);
}

TEST_F(MPEGEngine, WithHostIOTheFileIsNeverOpened)
{
    MemoryHost::Serve(ReadBytes(VideoAndAAC()));
    InitializeMPEGEngine({.fileIO = &MemoryHost::kTable});
    const FileAccessRec file;
    imFileInfoRec8 info;
    MainConceptAudioReader reader(u"/no/such/movie.mp4");
    EXPECT_EQ(reader.Open(&file, &info), HostResult::Ok);
    EXPECT_EQ(MemoryHost::openAccesses, 0);

    // Opening alone wouldn't show that the sound is read through the table too, so 4000 frames are
    // fetched and compared with a separate decode.
    Client::AudioChannels sound(2, std::vector<float>(4000));
    float* const channels[] = {sound[0].data(), sound[1].data()};
    EXPECT_EQ(reader.GetAudio({.position = 0, .frameCount = 4000, .buffers = channels}), HostResult::Ok);
    EXPECT_TRUE(sound == Excerpt(DecodedSound(VideoAndAAC(), 0, 2), 0, 4000));

    MemoryHost::refusesReads = true;
    EXPECT_EQ(MainConceptAudioReader(u"/no/such/movie.mp4").Open(&file, &info), HostResult::FileRefused);
    InitializeMPEGEngine({});
}

} // namespace
