/*
 * Reads QuickTime Animation movies, whose samples mostly change the picture before them, and
 * compares the frames with ffmpeg's decoding of the same clip. The fixture holds those pictures
 * and a description of the track; a test alters the description, writes the movie and opens it.
 * Changes to mTrack therefore count only when they come before Write. Some tests also count file
 * reads or live frames, to see how a run of samples from a key frame is worked through.
 */
#include "Activity.h"
#include "HostConfiguration.h"
#include "HostFrames.h"
#include "HostReports.h"
#include "LongGOPClips.h"
#include "ReadHooks.h"
#include "Recorder.h"

#include <algorithm>

namespace Testing {
namespace {

class AnimationReader : public ImporterTest {
protected:
    // Joins the pictures of the given frames in that order. An index may be repeated, for a sample
    // that lasts several frames.
    Bytes FramesAt(const std::vector<int32_t>& indexes) const
    {
        Bytes frames;
        for (const int32_t index : indexes)
            std::ranges::copy(FrameOf(mFrames, index), std::back_inserter(frames));
        return frames;
    }

    // Builds the movie from mTrack as it stands at the call. The path is the same each time, so a
    // second call replaces the file.
    std::filesystem::path Write() const
    {
        return WriteMovie(mScratch / "animation.mov", {.timescale = mTrack.timescale, .tracks = {mTrack}});
    }

    const Bytes mFrames = DecodedByFfmpeg(DeltaFrameClip(), "argb");
    TrackSpec mTrack = TrackOf("rle "_fourcc, StoredSamples(DeltaFrameClip()));
};

TEST_F(AnimationReader, ShowsEachSampleForAsLongAsItLasts)
{
    mTrack.timescale = 100;
    mTrack.samples.resize(6);
    // The samples start at 0, 4, 8, 22, 24 and 30 and end at 36. Nine frames of 4 units show the
    // sample on at 0, 4, 8 and so on: sample 2 fills four of them, and sample 3, on from 22 to 24,
    // falls between two frames and isn't shown.
    const uint32_t durations[] = {4, 4, 14, 2, 6, 6};
    for (size_t i = 0; i < mTrack.samples.size(); ++i)
        mTrack.samples[i].duration = durations[i];
    ExpectFramesInAnyOrder(Write(), {FramesAt({0, 1, 2, 2, 2, 2, 4, 4, 5})});

    // The edit starts at 16, inside sample 2, and its five frames fall on 16, 20, 24, 28 and 32.
    mTrack.edits = {{.duration = 20, .mediaTime = 16}};
    ExpectFramesInAnyOrder(Write(), {FramesAt({2, 2, 4, 4, 5})});
}

TEST_F(AnimationReader, ShowsEverySampleOnceWhenTheirTimesAreRoundedAndStaysNativeWhenAskedAgain)
{
    mTrack.timescale = 1000;
    // Differences of rounded-down times, so the durations run 16, 17, 17 and the error doesn't add
    // up over the clip.
    for (size_t i = 0; i < mTrack.samples.size(); ++i)
        mTrack.samples[i].duration = (i + 1) * 1000 / 60 - i * 1000 / 60;
    ExpectFramesInAnyOrder(Write(), {mFrames});

    Client::Clip clip = Open(Write());
    clip.QueryInfo();
    EXPECT_EQ(clip.InfoResult(), HostResult::Ok);
    EXPECT_EQ(clip.FrameCount(), kLongGOPFrames);
}

TEST_F(AnimationReader, GoesOnFromItsPictureOnlyWhenThatIsTheOneBefore)
{
    const Client::Clip clip = Open(Write());
    const Client::AsyncClip async(clip);
    // Counts the file reads that one asynchronous request causes. It waits until the host is idle,
    // so that work still going on is counted too.
    const auto readsFor = [&](int32_t frame, double rate = 1) {
        const Recorder reads(Host::FileReads());
        const Client::FrameRequest request{.index = frame, .playbackRate = rate};
        async.Initiate(request);
        Host::WaitUntilIdle();
        const Pln::PlenarPtr found = async.Find(request);
        EXPECT_TRUE(found && Client::TopDownBytes(*found) == FrameOf(mFrames, frame)) << frame;
        return reads.Events().size();
    };
    // Key frames are ten apart, so frame 13 takes samples 10 to 13.
    EXPECT_EQ(readsFor(13), 4U);
    EXPECT_EQ(readsFor(14), 1U);
    // Frame 11 was drawn and cached on the way to 13, so going back to it reads nothing.
    EXPECT_EQ(readsFor(11, -1), 0U);
    // Frame 2 replaces the picture left at 14, so frame 15 has to start again at the key frame:
    // samples 10 to 15, six reads.
    clip.ReadFrame({.index = 2});
    EXPECT_EQ(readsFor(15), 6U);

    // Backwards over a key frame, and back to frames that the cache has let go of.
    EXPECT_EQ(readsFor(20), 1U);
    // The picture of frame 20 is no help for frame 19, which needs samples 10 to 19.
    EXPECT_EQ(readsFor(19, -1), 10U);
    Host::GetFrameCache().Flush();
    EXPECT_EQ(readsFor(19, -1), 10U);
    Host::GetFrameCache().Flush();
    EXPECT_EQ(readsFor(17, -1), 8U);
}

TEST_F(AnimationReader, HoldsNoMoreThanAFewFramesOfALongRun)
{
    constexpr int32_t kRepeats = 3000;
    mTrack.samples.resize(2);
    // Four zero bytes change nothing in the picture, so any frame of the run must look like frame
    // 1.
    mTrack.samples.insert(mTrack.samples.end(), kRepeats, {.data = Bytes(4), .isSync = false});
    Host::GetFrameCache().SetBudget(0);
    const Client::Clip clip = Open(Write());

    int mostFrames = 0;
    // The count is taken at each file read, so a peak in the middle of the run is caught and not
    // just what is left at the end.
    const auto listener = Host::FileReads().Listen(
        [&](const auto&) { mostFrames = std::max(mostFrames, Host::LiveFrameCount()); });
    EXPECT_TRUE(Client::TopDownBytes(*clip.ReadFrame({.index = kRepeats})) == FrameOf(mFrames, 1));
    // The frame that the samples on the way are drawn into, and one that is kept.
    EXPECT_LE(mostFrames, 2);
}

// A host's decompressor may refuse to draw a sample without a frame, as the strict one does.
TEST_F(AnimationReader, DrawsEverySampleOfARunIntoAFrame)
{
    constexpr int32_t kRepeats = 3000; // more than a run caches
    mTrack.samples.resize(2);
    mTrack.samples.insert(mTrack.samples.end(), kRepeats, {.data = Bytes(4), .isSync = false});
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const Client::Clip clip = Open(Write());
    EXPECT_TRUE(Client::TopDownBytes(*clip.ReadFrame({.index = kRepeats})) == FrameOf(mFrames, 1));
}

// The decompressor is told the depth and not the colours, so only QuickTime's own can be shown natively.
TEST_F(AnimationReader, LeavesATrackWithColoursOfItsOwnToTheHost)
{
    const auto clip = GeneratedClip("AnimationGrey.mov", MovingPicture() + "-c:v qtrle -pix_fmt gray -g 7");
    const auto grey = [&](std::vector<uint32_t> palette) {
        // A depth of 40 is QuickTime's mark for 8-bit grey. With an empty palette the track uses
        // the standard colours.
        TrackSpec track = MakeVideoTrack(
            {.codec = "rle "_fourcc, .width = 96, .height = 64, .depth = 40, .palette = std::move(palette)},
            {});
        track.samples = StoredSamples(clip);
        return Open(WriteMovie(mScratch / "grey.mov", {.tracks = {track}}));
    };
    const Client::Clip standard = grey({});
    EXPECT_EQ(standard.InfoResult(), HostResult::Ok);
    EXPECT_TRUE(Client::TopDownBytes(*standard.ReadFrame({.index = 3})) ==
                FrameOf(DecodedByFfmpeg(clip, "argb"), 3));

    std::vector<uint32_t> reversed(256);
    // Entry n is grey level n, from 0x000000 to 0xFFFFFF, while QuickTime's own ramp starts at
    // white.
    std::ranges::generate(reversed, [level = 0U]() mutable { return 0x010101 * level++; });
    EXPECT_EQ(grey(reversed).InfoResult(), HostResult::NothingToImport);
}

TEST_F(AnimationReader, ReportsAnUndecodableSampleAndRecoversAtTheNextKeyFrame)
{
    // Sample 10 is a key frame, so frames 10 to 19 all lose their start. Frame 9 comes from the
    // run before and frame 21 from the one after.
    mTrack.samples[10].data.clear();
    const Client::Clip clip = Open(Write());
    const Client::AsyncClip async(clip);
    const Recorder failures(Host::FrameFailures());

    clip.ReadFrame({.index = 9});
    async.Initiate({.index = 12});
    EXPECT_FALSE(async.Await({.index = 12}));
    ASSERT_EQ(failures.Events().size(), 1U);
    // The failure names the frame asked for, 12, and not sample 10, where the decoding broke off.
    EXPECT_EQ(failures.Events().front().frameTime, clip.TimeOf(12));
    EXPECT_EQ(ResultOf([&] { clip.ReadFrame({.index = 11}); }), AsResult(Status::Failed));
    EXPECT_TRUE(Client::TopDownBytes(*clip.ReadFrame({.index = 21})) == FrameOf(mFrames, 21));
}

TEST_F(AnimationReader, PassesAKeyFrameThroughButNotARun)
{
    const Client::Clip clip = Open(Write());
    const FrameFormat coded{.pixelFormat = "@le "_pixels};
    EXPECT_EQ(clip.PixelFormats(), (std::vector{Pixels::kXRGB8, coded.pixelFormat}));
    // A key frame is complete in its own sample, which is handed out unchanged. Frame 12 also
    // needs samples 10 and 11, so no single sample could stand for it.
    EXPECT_TRUE(Client::TopDownBytes(*clip.ReadFrame({10, coded})) == mTrack.samples[10].data);
    EXPECT_EQ(ResultOf([&] { clip.ReadFrame({12, coded}); }), AsResult(Status::Failed));
}

TEST_F(AnimationReader, TellsTheTracksColourAsFullRangeRGB)
{
    mTrack.descriptions = {MakeVideoDescription(
        {.codec = "rle "_fourcc, .width = 96, .height = 64, .extensions = {ColorExtension(9, 16, 9)}})};
    const Client::Clip clip = Open(Write());
    ColorSpaceRec record;
    record.importer = clip.Object();
    // The stream index travels in the pointer parameter itself and isn't an address.
    const auto ask = [&](intptr_t index) {
        return Module().Call(Selector::GetColorSpace, reinterpret_cast<void*>(index), &record);
    };
    EXPECT_EQ(ask(1), HostResult::NoSuchStream);
    ASSERT_EQ(ask(0), HostResult::Ok);
    // The codes 9, 16 and 9 of the track's extension come back as BT.2020, PQ and BT.2020.
    EXPECT_EQ(record.codes.Get(),
              (vmxSEIColorCodesRec{PrimariesCode::BT2020, TransferCode::PQ, MatrixCode::BT2020, 8, 1, 1}));
}

} // namespace
} // namespace Testing
