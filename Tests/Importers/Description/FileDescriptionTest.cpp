/*
 * Writes small QuickTime movies, opens them through the importer and checks the text that
 * describes them, down to its line breaks. A test composes track specs, Write() stores them in the
 * scratch folder, and Describe() opens the result and returns its text with plain \n. Tests that
 * care about buffer sizes or result codes keep the clip and call the selector with a record of
 * their own. Such calls come in pairs: the first learns the size, the second fetches the data.
 */
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"

#include <boost/algorithm/string/replace.hpp>
#include <gmock/gmock.h>

using namespace Testing;
using testing::HasSubstr;

namespace {

class FileDescription : public ImporterTest {
protected:
    // Each run is a duration in timescale units and the number of samples that have it: {{20, 3},
    // {21, 1}} gives samples of 20, 20, 20 and 21. Order matters, since a run's place in the track
    // is part of the case.
    static TrackSpec VideoWithDurations(uint32_t timescale, const std::vector<std::pair<uint32_t, int>>& runs)
    {
        TrackSpec video = MakeVideoTrack({.width = 2, .height = 1}, {}, timescale);
        for (const auto& [duration, count] : runs)
            video.samples.insert(video.samples.end(), count, {.data = Zeros(4), .duration = duration});
        return video;
    }

    std::filesystem::path Write(std::vector<TrackSpec> tracks)
    {
        // The counter gives each movie of a test its own name, so a later one doesn't overwrite a
        // file that an open clip may still read.
        return WriteMovie(mScratch / (std::to_string(++mMovieCount) + ".mov"), {.tracks = std::move(tracks)});
    }

    std::string Describe(std::vector<TrackSpec> tracks)
    {
        return boost::replace_all_copy(Open(Write(std::move(tracks))).Description(), "\r\n", "\n");
    }

private:
    int mMovieCount = 0;
};

} // namespace

TEST_F(FileDescription, TellsOfEveryKindOfTrack)
{
    const VideoEntry picture{.compressorName = "Component", .temporalQuality = 700, .spatialQuality = 1023};
    // Labels as Core Audio numbers them: 1 is L, 3 C, 2 R, 5 Ls, 6 Rs and 4 LFE, which gives the
    // order of the Format line below.
    const SoundEntry surround{.channels = 6, .extensions = {ChannelLabelsExtension({1, 3, 2, 5, 6, 4})}};
    // The 45 frames last 1 second and 15 frames when counted at 30 a second. The timecode starts
    // at 107,892: an hour of 108,000 numbers less the 108 that drop-frame counting skips, hence
    // 01;00;00;00.
    const Client::Clip clip = Open(Write({
        MakeVideoTrack(picture, std::vector(45, Zeros(256)), 30000, 1001),
        MakeSoundTrack(surround, Zeros(1200)),
        MakeCaptionTrack("c708"_fourcc, {MakeBox("ccdp"_fourcc, {Zeros(4)})}),
        MakeTimecodeTrack({30000, 1001, 30, true, "Rolle Ü"}, 107'892),
    }));

    // The raw string begins and ends with line breaks that belong to the description. The whole
    // text is compared, so a line added anywhere in the importer's output has to be added here
    // too.
    const std::string expected = R"(
QuickTime Details:
Movie contains 1 video track(s), 1 audio track(s), 1 closed caption track(s), and 1 timecode track(s).


Video:

There are 45 frames with a duration of 1/29.97th.

Video track 1:
Duration is 00:00:01:15
Average frame rate is 29.97 fps

Video track 1 contains 1 type(s) of video data:

Video data block #1:
Frame Size = 16 x 8
Compressor = Component
Quality = Most (5.00)
Temporal = High (3.00)


Audio:

Audio track 1 contains 1 type(s) of audio data:

Audio data block #1:
Format = 16 bit - 6 channels (L, C, R, Ls, Rs, LFE)
Rate = 48000 Hz
Compressor = uncompressed



Closed Captions:

Closed Caption track 1 contains 1 type(s) of data:

Closed Caption data block #1:
Format = CEA-708


Timecode:

Timecode track 1 contains 1 type(s) of data:

Timecode data block #1:
Start Time = 01;00;00;00
Reel name = Rolle Ü

)";
    EXPECT_EQ(clip.Description(), boost::replace_all_copy(expected, "\n", "\r\n"));
    EXPECT_EQ(clip.CodecDescription(), u"Component");
}

TEST_F(FileDescription, ReportsDroppedFramesButNotJitter)
{
    const std::string dropped = "This movie appears to have DROPPED FRAMES.\n";
    // Durations near the common one count with it: 19 and 21 join 20 (600 / 20 = 30 a second), and
    // 85 and 115 join 100, while the two samples of duration 0 are left out. One double-length
    // sample at the end of 1001 passes unmentioned; one at the start of 1000 is reported. At a
    // timescale of 10, a duration of 20 is two seconds a frame and is written as such.
    const std::pair<TrackSpec, std::string> cases[] = {
        {VideoWithDurations(600, {{20, 3}, {21, 1}, {19, 1}, {0, 2}}),
         "There are 5 frames with a duration of 1/30th.\n"},
        {VideoWithDurations(2500, {{115, 1}, {100, 9}, {85, 1}}),
         "There are 11 frames with a duration of 1/25th.\n"},
        {VideoWithDurations(25, {{1, 1000}, {2, 1}}), "There are 1001 frames with a duration of 1/25th.\n"},
        {VideoWithDurations(59940, {{2000, 4}}), "There are 4 frames with a duration of 1/29.97th.\n"},
        {VideoWithDurations(10, {{20, 2}}), "There are 2 frames with a duration of 2/seconds.\n"},
        {VideoWithDurations(25, {{2, 1}, {1, 999}}), dropped +
                                                         "There are 999 frames with a duration of 1/25th.\n"
                                                         "There is 1 frame with a duration of 2/25ths.\n"},
    };
    // The headings on both sides are part of the match, so a warning about dropped frames in a
    // case that expects none fails the test.
    for (const auto& [video, lines] : cases)
        EXPECT_THAT(Describe({video}), HasSubstr("Video:\n\n" + lines + "\nVideo track 1:"));
}

TEST_F(FileDescription, NamesReferencedFilesWholeAndStopsAtATimecodeWithoutARate)
{
    // Two folders of 200 characters make a path of more than 400, while each name stays under the
    // 255 that file systems commonly allow.
    const auto media = mScratch / std::string(200, 'd') / std::string(200, 'e') / "media.dat";
    TrackSpec video = VideoWithDurations(25, {{1, 2}});
    video.mediaFile = media;
    video.dataReference = UrlReference("file://" + media.string());

    // A frame duration of 0 gives the second track no rate. The list ends there, so the third
    // track is missing from the text although it is a valid one.
    const std::string text = Describe({video, MakeTimecodeTrack({.reel = "first"}, 0),
                                       MakeTimecodeTrack({.frameDuration = 0, .reel = "second"}, 0),
                                       MakeTimecodeTrack({.reel = "third"}, 0)});
    EXPECT_THAT(text, HasSubstr("This is a referencing movie.\n"));
    EXPECT_THAT(text, HasSubstr("External path = " + media.string() + "\n"));
    EXPECT_THAT(text, testing::EndsWith("Reel name = first\n\n"));
}

TEST_F(FileDescription, IsCopiedOnlyWhenItFits)
{
    const Client::Clip clip = Open(Write({VideoWithDurations(25, {{1, 2}})}));
    const std::string text = clip.Description(TimeDisplayFlags::kFrameCount);
    // One character more than the text and its NUL need, to show a write past the end.
    std::string buffer(text.size() + 2, '#');

    FileDescriptionRec record{.capacity = static_cast<int32_t>(text.size()),
                              .buffer = buffer.data(),
                              .timeDisplayFlags = TimeDisplayFlags::kFrameCount};
    // The capacity has no room for the NUL. The call still succeeds, but it just puts the needed
    // size in the record and leaves the buffer untouched; the second call, with that size, copies
    // the text.
    EXPECT_EQ(clip.Call(Selector::GetFileDescription, record), HostResult::Ok);
    EXPECT_EQ(record.capacity, text.size() + 1);
    EXPECT_EQ(buffer.front(), '#');

    EXPECT_EQ(clip.Call(Selector::GetFileDescription, record), HostResult::Ok);
    EXPECT_EQ(buffer, text + '\0' + '#');
}

TEST_F(FileDescription, LosesOnlyTheLinesThatTheHostHasNoMemoryFor)
{
    const Client::Clip clip = Open(Write({VideoWithDurations(25, {{1, 2}})}));

    // Failing the first allocation fails the whole call. Failing the second costs the heading
    // alone, and the lines after it are still added.
    Host::BlockAllocationFault().FailNth(1);
    EXPECT_EQ(ResultOf([&] { clip.Description(); }), HostResult::OutOfMemory);

    Host::BlockAllocationFault().FailNth(2);
    const std::string text = clip.Description();
    EXPECT_THAT(text, testing::Not(HasSubstr("QuickTime Details:")));
    EXPECT_THAT(text, HasSubstr("Frame Size = 2 x 1"));
}

TEST_F(FileDescription, GivesDVCPROHDTheSizeOfItsFrames)
{
    // The sample entry gives the size for display, but DVCPRO HD stores 1080-line frames of this
    // kind 1280 wide, and that is the size reported.
    const VideoEntry asShown{.codec = "dvh6"_fourcc, .width = 1920, .height = 1080};
    const Client::Clip clip = Open(Write({MakeVideoTrack(asShown, {Zeros(80)})}));
    EXPECT_THAT(clip.Description(), HasSubstr("Frame Size = 1280 x 1080"));
}

TEST_F(FileDescription, ListsTheVideoSamples)
{
    TrackSpec video = VideoWithDurations(25, {{1, 1}, {3, 1}});
    video.samples[1].isSync = false;
    const Client::Clip clip = Open(Write({video}));

    SampleTableRec record;
    // Without a place for entries the call answers with the byte count: two entries here.
    ASSERT_EQ(clip.Call(Selector::GetVideoSampleTable, record), HostResult::Ok);
    ASSERT_EQ(record.byteCount, 2 * sizeof(SampleTableEntry));

    SampleTableEntry entries[2];
    record.entries = entries;
    ASSERT_EQ(clip.Call(Selector::GetVideoSampleTable, record), HostResult::Ok);
    // The first field holds the duration, with the sync flag or-ed in for key frames, so durations
    // of 1 and 3 appear as flag | 1 and plain 3. The second is the sample's size of 4 bytes.
    EXPECT_THAT(entries, testing::ElementsAre(testing::FieldsAre(SampleTableEntry::kSyncFlag | 1, 4),
                                              testing::FieldsAre(3, 4)));

    EXPECT_EQ(Open(Write({MakeSoundTrack({}, Zeros(400))})).Call(Selector::GetVideoSampleTable, record),
              HostResult::Unsupported);
}

TEST_F(FileDescription, NamesKnownCaptionFormatsAndCompressorsAndSpellsOutTheRest)
{
    // Known codes get a name, and others are written as their four characters. A control character
    // such as \x01 becomes a space, and a byte beyond ASCII such as \xe9 becomes a question mark.
    const struct {
        FourCC caption;
        FourCC sound;
        std::string expected;
    } cases[] = {
        {"atcc"_fourcc, "sowt"_fourcc, "Format = ATSC/52 Part-4\nCompressor = uncompressed"},
        {"c608"_fourcc, "ima4"_fourcc, "Format = CEA-608\nCompressor = ima4"},
        {"x\x01y\xe9"_fourcc, "in\x01\xff"_fourcc, "Format = x y?\nCompressor = in ?"},
    };
    for (const auto& [caption, sound, expected] : cases) {
        const std::string text = Describe({MakeSoundTrack({.codec = sound}, Zeros(1024)),
                                           MakeCaptionTrack(caption, {MakeBox("cdat"_fourcc, {Zeros(2)})})});
        const auto compressor = text.find("Compressor = ");
        // The audio block has a Format line of its own further up, so the search starts at the
        // caption block.
        const auto format = text.find("Format = ", text.find("Closed Caption data block"));
        // Both positions are checked before use, since substr() throws when it is given npos.
        ASSERT_NE(compressor, std::string::npos);
        ASSERT_NE(format, std::string::npos);
        EXPECT_EQ(text.substr(format, text.find('\n', format) - format) + "\n" +
                      text.substr(compressor, text.find('\n', compressor) - compressor),
                  expected);
    }
}

TEST_F(FileDescription, CountsATimecodeTrackThatCannotBeReadButNumbersOnlyTheOthers)
{
    TrackSpec unreadable = MakeTimecodeTrack({.reel = "lost"}, 0);
    // A timecode sample is a 32-bit frame number, so two bytes can't be read as one.
    unreadable.samples.front().data = Zeros(2);
    const std::string text =
        Describe({VideoWithDurations(25, {{1, 2}}), unreadable, MakeTimecodeTrack({.reel = "second"}, 0),
                  MakeTimecodeTrack({.reel = "third"}, 25)});
    // The summary counts all three tracks, but the headings number the readable ones 1 and 2, with
    // no gap for the lost one. The start at frame 25 reads as exactly one second.
    EXPECT_THAT(text, HasSubstr("and 3 timecode track(s)."));
    EXPECT_THAT(text, testing::Not(HasSubstr("lost")));
    EXPECT_THAT(text,
                testing::EndsWith("Timecode track 1 contains 1 type(s) of data:\n\nTimecode data block #1:\n"
                                  "Start Time = 00:00:00:00\nReel name = second\n\n\n"
                                  "Timecode track 2 contains 1 type(s) of data:\n\nTimecode data block #1:\n"
                                  "Start Time = 00:00:01:00\nReel name = third\n\n"));
}
