/*
 * Runs the QuickTime parser over movies built in a scratch folder and checks the sample tables,
 * audio ranges, captions and timecode it returns. Most tests describe a movie as a spec, bend one
 * part of it, such as its edits or a size table, and open it through the fixture; one takes
 * ffprobe's packet list as its reference instead. Video frame n is n + 1 bytes long, so sizes
 * alone tell which frames came back. Edit lengths are in units of 1/600 second, so 24 units last
 * one video frame at 25 frames a second and one unit lasts 80 sound frames at 48 kHz.
 */
#include "Ffmpeg.h"
#include "ParserFixture.h"

#include <sstream>

namespace Testing {
namespace {

using namespace QT;
using testing::ElementsAre;

class SampleTableTest : public ParserFixture {};

// As "frame@time", from the sizes of NumberedVideo.
std::string Summary(const SampleTable& table)
{
    std::string text;
    for (const SampleRecord& sample : table)
        text += (text.empty() ? "" : " ") + std::to_string(sample.size - 1) + "@" +
                std::to_string(sample.timeOffset);
    return text;
}

TEST_F(SampleTableTest, AgreesWithFfprobeOnReorderedVideoInterleavedWithSound)
{
    const auto clip = GeneratedClip("parser_interleaved.mp4",
                                    "-f lavfi -i testsrc2=s=64x48:r=30000/1001:d=1 -f lavfi -i sine=d=1 "
                                    "-c:v mpeg4 -bf 2 -g 9 -c:a aac -movflags faststart");
    std::map<uint64_t, SampleRecord> byTime;
    std::istringstream packets(
        FfprobeOutput(clip, "-select_streams v -show_entries packet=pts,size,pos,flags -of csv=p=0"));
    char comma = 0;
    std::string flags;
    // Each line reads pts,size,pos,flags. Only the first two commas are taken off, so flags still
    // begins with the third and holds ",K" at the start for a sync frame. The duration isn't
    // printed; at 30000/1001 frames a second it is 1001 for each packet.
    for (SampleRecord packet{.duration = 1001};
         packets >> packet.timeOffset >> comma >> packet.size >> comma >> packet.fileOffset >> flags;) {
        packet.isSync = flags.starts_with(",K");
        byTime[packet.timeOffset] = packet;
    }
    ASSERT_EQ(byTime.size(), 30u);

    const TrackRef track = Open(clip)->GetTracks()[0];
    const SampleTable table = track->GetSamples().value;
    ASSERT_EQ(table.size(), byTime.size());
    // A time that ffprobe didn't list makes byTime add a default record, which then differs from
    // the sample.
    for (const SampleRecord& sample : table)
        EXPECT_EQ(sample, byTime[sample.timeOffset]);
    EXPECT_EQ(track->GetDuration(), 30 * 1001);
    EXPECT_TRUE(std::ranges::is_sorted(table, {}, &SampleRecord::timeOffset));
    EXPECT_TRUE(
        std::ranges::is_sorted(track->GetSamples(SampleOrder::Storage).value, {}, &SampleRecord::fileOffset));
}

TEST_F(SampleTableTest, HonoursOneEdit)
{
    constexpr EditSpec kGap{48, EditSpec::kEmpty};
    // An edit gives its length in movie units and its start in media units. The four frames last
    // 100 media units each and 48 movie units are 200 of them, so {48, 100} covers 100 to 300 and
    // shows frames 1 and 2. A start one unit off a frame boundary counts as on it (199 as 200, 101
    // as 100), while 120 cuts into frame 1, which is dropped, and frame 2 moves to 0. A lone edit
    // of length 0 runs to the end of the media.
    const struct {
        const char* what;
        std::vector<EditSpec> edits;
        const char* samples;
        int64_t duration;
    } cases[] = {
        {"trimmed at both ends", {{48, 100}}, "1@0 2@100", 200},
        {"longer than the media", {{6000, 200}}, "2@0 3@100", 200},
        {"of no stated length", {{0, 200}}, "2@0 3@100", 200},
        {"starting just before a frame", {{48, 199}}, "2@0 3@100", 200},
        {"starting just after a frame", {{48, 101}}, "1@0 2@100", 200},
        {"starting inside a frame", {{48, 120}}, "2@0 3@100", 200},
        {"starting after the media", {{48, 9000}}, "", 0},
        {"between idle edits", {{0, 0}, {24, 300}, kGap}, "3@0", 100},
        {"after a gap that no track fills", {kGap, {24, 0}}, "0@0", 100},
    };
    for (const auto& [what, edits, samples, duration] : cases) {
        TrackSpec video = NumberedVideo(4, 100);
        video.edits = edits;
        const TrackRef track = OpenTrack(video);
        EXPECT_EQ(Summary(track->GetSamples().value), samples) << what;
        EXPECT_EQ(track->GetDuration(), duration) << what;
    }
}

TEST_F(SampleTableTest, DeclinesEditsThatItCannotHonour)
{
    // Edits with a jump or a gap between them can't be shown as one run of media: the first case
    // plays frame 0, then skips frame 1. A negative start counts as damage unless it is kEmpty.
    const std::pair<std::vector<EditSpec>, Status> cases[] = {
        {{{24, 0}, {24, 2}}, Status::SeveralEdits},
        {{{24, 0}, {24, EditSpec::kEmpty}, {24, 1}}, Status::SeveralEdits},
        {{{48, 0, 2}}, Status::Unsupported},
        {{{48, EditSpec::kEmpty}}, Status::Unsupported},
        {{{48, -2}}, Status::Damaged},
    };
    for (const auto& [edits, status] : cases) {
        MovieSpec movie{.tracks = {NumberedVideo(4), MakeSoundTrack({}, Zeros(4 * 9600))}};
        movie.tracks[0].edits = movie.tracks[1].edits = edits;
        const MovieRef opened = Open(movie);
        EXPECT_EQ(opened->GetTracks()[0]->GetSamples().status, status);
        EXPECT_EQ(opened->GetTracks()[1]->GetAudioRanges().status, status);
    }
}

TEST_F(SampleTableTest, KeepsADelayedTrackInStepWithTheOthers)
{
    MovieSpec movie{
        .tracks = {NumberedVideo(2), MakeSoundTrack({}, Zeros(400)), MakeSoundTrack({}, Zeros(400))}};
    // The smallest gap, 10 units, is taken off every track, so only the differences count. The
    // video is left 50 units late, which is 2.08 frames and becomes frame 2; the second sound is
    // left 3 units late, which is 3 * 80 = 240 sound frames.
    movie.tracks[0].edits = {{60, EditSpec::kEmpty}, {48, 0}};
    movie.tracks[1].edits = {{10, EditSpec::kEmpty}, {48, 0}};
    movie.tracks[2].edits = {{13, EditSpec::kEmpty}, {48, 0}};
    const MovieRef opened = Open(movie);
    const auto tracks = opened->GetTracks();

    EXPECT_EQ(Summary(tracks[0]->GetSamples().value), "0@2 1@3");
    EXPECT_EQ(tracks[0]->GetSamples(SampleOrder::Presentation, SampleScope::ForDecoding).status,
              Status::SeveralEdits);
    EXPECT_EQ(tracks[1]->GetAudioRanges().value.at(0).firstFrame, 0u);
    EXPECT_EQ(tracks[2]->GetAudioRanges().value.at(0).firstFrame, 240u);
    EXPECT_EQ(tracks[2]->GetAudioFrameCount(), 340u);
    EXPECT_EQ(opened->GetTimescale(), 25u);
    EXPECT_EQ(opened->GetDuration(), 4);
}

TEST_F(SampleTableTest, ShowsNothingBeforeTheFirstPictureThatAnEditReaches)
{
    // Every picture is shown a frame after it is decoded, as in a writer's reordered video whose composition
    // times it didn't shift back, and the edit starts at 0: the first frame of the edit has no picture.
    constexpr EditSpec kGap{48, EditSpec::kEmpty};
    // The offset puts the pictures at 100, 200, 300 and 400, and 96 units cover 0 to 400, so the
    // picture at 400 falls outside. With no other track the blank is cut and the rest moves to 0;
    // sound that starts at once keeps the blank, and the table for decoding is then refused.
    const struct {
        const char* what;
        std::vector<EditSpec> edits;
        bool hasSound;
        const char* samples;
        int64_t duration;
        Status decoding;
    } cases[] = {
        {"alone", {{96, 0}}, false, "0@0 1@100 2@200", 300, Status::Ok},
        {"after an empty edit", {kGap, {96, 0}}, false, "0@0 1@100 2@200", 300, Status::Ok},
        {"beside sound that starts at once", {{96, 0}}, true, "0@100 1@200 2@300", 400, Status::SeveralEdits},
        {"shorter than the blank", {{12, 0}}, false, "", 0, Status::Ok},
    };
    for (const auto& [what, edits, hasSound, samples, duration, decoding] : cases) {
        TrackSpec video = NumberedVideo(4, 100);
        for (SampleSpec& sample : video.samples)
            sample.compositionOffset = 100;
        video.edits = edits;
        MovieSpec movie{.tracks = {video}};
        if (hasSound) movie.tracks.push_back(MakeSoundTrack({}, Zeros(4 * 9600)));
        const TrackRef track = Open(movie)->GetTracks()[0];
        EXPECT_EQ(Summary(track->GetSamples().value), samples) << what;
        EXPECT_EQ(track->GetDuration(), duration) << what;
        EXPECT_EQ(track->GetSamples(SampleOrder::Presentation, SampleScope::ForDecoding).status, decoding)
            << what;
    }
}

TEST_F(SampleTableTest, ReadsCompactSizesAndAShortLastChunk)
{
    // The sizes 1, 2 and 3 packed three ways: 4-bit entries start in the high half of a byte and
    // leave the last half unused, and 16-bit entries are big-endian.
    const std::pair<int, Bytes> cases[] = {{4, {0x12, 0x30}}, {8, {1, 2, 3}}, {16, {0, 1, 0, 2, 0, 3}}};
    for (const auto& [bits, sizes] : cases) {
        TrackSpec video = NumberedVideo(3);
        video.samplesPerChunk = 2;
        video.replacedBoxes["stsz"_fourcc] = MakeFullBox("stz2"_fourcc, 0, 0, {Be32(bits), Be32(3), sizes});
        const SampleTable table = OpenTrack(video)->GetSamples().value;
        ASSERT_EQ(Summary(table), "0@0 1@1 2@2");
        EXPECT_THAT(BytesAt(table[1].fileOffset, 2), ElementsAre(1, 1));
        EXPECT_THAT(BytesAt(table[2].fileOffset, 3), ElementsAre(2, 2, 2));
    }
}

TEST_F(SampleTableTest, ReachesMediaBeyondFourGibibytes)
{
    const TrackRef track =
        Open(MovieSpec{.tracks = {NumberedVideo(2)}, .mediaGap = uint64_t{5} << 30})->GetTracks()[0];
    constexpr uint64_t kFileTypeAndMediaHeader = 36;
    EXPECT_EQ(track->GetSamples().value.at(1).fileOffset, (uint64_t{5} << 30) + kFileTypeAndMediaHeader + 1);
    EXPECT_FALSE(track->MayGrow());
}

TEST_F(SampleTableTest, KnowsAFileThatIsStillBeingWritten)
{
    // The media ends with video frame 2 (3 bytes) and then the last sound frame (4 bytes). One
    // missing byte cuts only the sound, while five also take the last byte of the video, though
    // its table still lists all three frames.
    MovieSpec movie{.tracks = {NumberedVideo(3), MakeSoundTrack({}, Zeros(12), 1)},
                    .movieBoxFirst = true,
                    .missingBytes = 1};
    EXPECT_FALSE(Open(movie)->GetTracks()[0]->MayGrow());
    EXPECT_TRUE(Open(movie)->GetTracks()[1]->MayGrow());

    movie.missingBytes = 5;
    EXPECT_TRUE(Open(movie)->GetTracks()[0]->MayGrow());
    EXPECT_EQ(Open(movie)->GetTracks()[0]->GetSamples().value.size(), 3u);

    EXPECT_TRUE(Open(MovieSpec{.tracks = movie.tracks, .userData = {MakeBox("kggf"_fourcc, {Be32(1)})}})
                    ->GetTracks()[0]
                    ->MayGrow());
}

TEST_F(SampleTableTest, ListsSoundByChunksHoweverItsSamplesAreCounted)
{
    const TrackSpec byFrames = MakeSoundTrack({}, Zeros(4 * 300), 100);
    TrackSpec oldStyle = byFrames;
    oldStyle.replacedBoxes["stsz"_fourcc] = MakeFullBox("stsz"_fourcc, 0, 0, {Be32(1), Be32(300)});
    TrackSpec byPackets = byFrames;
    byPackets.bytesPerFrame = 0;
    for (SampleSpec& packet : byPackets.samples)
        packet.duration = 100;

    for (TrackSpec sound : {byFrames, oldStyle, byPackets}) {
        const uint64_t media = OpenTrack(sound)->GetAudioRanges().value.at(0).fileOffset;
        // One movie unit is 80 sound frames, so the edit covers frames 130 to 209: the last 70 of
        // the second chunk and the first 10 of the third.
        sound.edits = {{1, 130}};
        const TrackRef track = OpenTrack(sound);
        EXPECT_THAT(track->GetAudioRanges().value,
                    ElementsAre(AudioRange{0, 70, media + 4 * 130}, AudioRange{70, 10, media + 4 * 200}));
        EXPECT_EQ(track->GetAudioFrameCount(), 80u);

        // 300 frames are 3.75 units of the movie.
        sound.edits = {{3, 0}};
        // Three units by themselves are 240 frames. The 60 left over are less than one unit, so
        // the edit counts as reaching the end of the media.
        EXPECT_EQ(OpenTrack(sound)->GetAudioFrameCount(), 300u);
    }
}

TEST_F(SampleTableTest, ListsADayOfSoundWithoutARecordForEachFrame)
{
    constexpr uint32_t kFrames = 48'000u * 86'400;
    TrackSpec sound = MakeSoundTrack({}, Zeros(4));
    sound.replacedBoxes = {
        {"stts"_fourcc, MakeTableBox("stts"_fourcc, {Concat({Be32(kFrames), Be32(1)})})},
        {"stsc"_fourcc, MakeTableBox("stsc"_fourcc, {Concat({Be32(1), Be32(kFrames), Be32(1)})})},
        {"stsz"_fourcc, MakeFullBox("stsz"_fourcc, 0, 0, {Be32(4), Be32(kFrames)})}};
    const TrackRef track = OpenTrack(sound);
    EXPECT_EQ(track->GetAudioRanges().value.at(0).frameCount, kFrames);
    // The sound fits in one range because it is a single chunk, but a list by samples would need
    // over four billion records, so it is refused.
    EXPECT_EQ(track->GetSamples().status, Status::Damaged);
}

TEST_F(SampleTableTest, FindsTheCaptionDataInEachSample)
{
    const Bytes first = MakeBox("cdat"_fourcc, {{1, 2}});
    const Bytes second = MakeBox("cdt2"_fourcc, {{3, 4, 5, 6}});
    const Bytes overlong = Concat({Be32(11), Be32("cdat"_fourcc), {9, 9}});
    const TrackRef track = OpenTrack(MakeCaptionTrack(
        "c608"_fourcc,
        {Concat({second, first}), overlong, MakeBox("free"_fourcc), second, MakeBox("ccdp"_fourcc, {{7}})},
        25, 10));
    // Samples 1 and 2, the overlong box and the free box, are left out, yet the others keep their
    // number in the track: sample 3 starts at 3 * 10 = 30. It has only a cdt2 box and still
    // counts, with empty data.
    const std::vector<CaptionSample> captions = track->GetCaptionSamples(HostPathOf(mPath)).value;
    const auto bytesOf = [this](const FileExtent& part) { return BytesAt(part.offset, part.size); };

    ASSERT_EQ(captions.size(), 3u);
    EXPECT_THAT(bytesOf(captions[0].data), ElementsAre(1, 2));
    EXPECT_THAT(bytesOf(captions[0].secondPart.value()), ElementsAre(3, 4, 5, 6));
    EXPECT_EQ(captions[1].number, 3u);
    EXPECT_EQ(captions[1].time, 30u);
    EXPECT_EQ(captions[1].data.size, 0u);
    EXPECT_THAT(bytesOf(captions[2].data), ElementsAre(7));
    EXPECT_FALSE(captions[2].secondPart);
    EXPECT_EQ(track->GetCaptionSamples(HostPathOf(mFolder / "gone.mov")).status, Status::CannotOpen);
}

TEST_F(SampleTableTest, AnEditEndsBeforeALastSampleOfNoDuration)
{
    TrackSpec video = NumberedVideo(3);
    video.samples.back().duration = 0;
    EXPECT_EQ(Summary(OpenTrack(video)->GetSamples().value), "0@0 1@1 2@2");
    video.edits = {{48, 0}};
    EXPECT_EQ(Summary(OpenTrack(video)->GetSamples().value), "0@0 1@1");
}

TEST_F(SampleTableTest, TimecodeStartsWhereTheEditDoes)
{
    TrackSpec timecode = MakeTimecodeTrack({30000, 1001, 30, true, "A001"}, 1000, 10);
    timecode.samples.push_back({.data = Be32(5000), .duration = 10 * 1001});
    // The edit's start picks the timecode sample, and the distance into that sample is added to
    // the number stored there: 3 frames give 1000 + 3, while 12 lie 2 frames into the second
    // sample and give 5002.
    for (const auto& [framesSkipped, start] : {std::pair{0, 1000}, {3, 1003}, {10, 5000}, {12, 5002}}) {
        timecode.edits = {{60, framesSkipped * 1001}};
        const TrackRef track = OpenTrack(timecode);
        const FileExtent sample = track->GetTimecodeSample().value();
        EXPECT_EQ(track->GetTimecodeStartFrame(BytesAt(sample.offset, sample.size)), start);
        EXPECT_EQ(track->GetTimecodeStartFrame(Zeros(3)), std::nullopt);
        EXPECT_TRUE(track->GetDescription().timecode.dropFrame);
        EXPECT_EQ(track->GetDescription().timecode.reelName, u"A001");
    }
}

} // namespace
} // namespace Testing
