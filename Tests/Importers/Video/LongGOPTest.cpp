// What must hold for both readers of frames that depend on other frames.
#include "Activity.h"
#include "HostFrames.h"
#include "LongGOPClips.h"
#include "ReadHooks.h"

#include <random>
#include <thread>

namespace Testing {
namespace {

class LongGOPPictures : public ImporterTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(LongGOPPictures, AreExactInAnyOrder)
{
    ExpectFramesInAnyOrder(GetParam());
}

std::string AnimationArguments(const std::string& format, int keyFrameInterval)
{
    return MovingPicture() + "-c:v qtrle -pix_fmt " + format + " -g " + std::to_string(keyFrameInterval);
}

// The 98 x 50 pictures are coded as 112 x 64, and -g 6 without B pictures chains five P pictures
// to each I. An interval of 100 is more than the clip's 30 frames, so AnimationWithAlpha has one
// key frame at its start; with an interval of 1 every frame is a key frame.
const VideoCase kLongGOPCases[] = {
    {"MPEG2OpenGroups", MPEG2Arguments("-g 15 -bf 2"), Pixels::kMPEG2Planar_709, "-pix_fmt yuv420p"},
    {"MPEG2ClosedGroups", MPEG2Arguments("-g 12 -bf 3 -flags +cgop"), Pixels::kMPEG2Planar_709,
     "-pix_fmt yuv420p"},
    {"MPEG2OddSizeWithoutB", MPEG2Arguments("-g 6 -bf 0", "98x50"), Pixels::kMPEG2Planar_709,
     "-pix_fmt yuv420p"},
    {"XDCAM422", MPEG2Arguments("-g 12 -bf 2 -pix_fmt yuv422p -flags +ildct+ilme -tag:v xd5c", "64x280"),
     Pixels::kYUYV8_709, "-pix_fmt yuyv422"},
    {"AnimationWithAlpha", AnimationArguments("argb", 100), Pixels::kARGB8, "-pix_fmt argb"},
    {"Animation16Bits", AnimationArguments("rgb555be", 1), Pixels::kXRGB8, "-pix_fmt argb"},
    {"AnimationIndexed", AnimationArguments("gray", 7), Pixels::kXRGB8, "-pix_fmt argb"},
};
INSTANTIATE_TEST_SUITE_P(Clips, LongGOPPictures, testing::ValuesIn(kLongGOPCases),
                         testing::PrintToStringParamName());

struct LongGOPCodec {
    std::string name;
    // A function and not a path, so that the clip is generated when a test runs and not while the
    // suite is registered.
    std::filesystem::path (*clip)();
    std::string ffmpegFormat;

    // GoogleTest makes the test's name from this text, so a name may hold only letters, digits and
    // underscores.
    friend void PrintTo(const LongGOPCodec& codec, std::ostream* text) { *text << codec.name; }
};

class LongGOPReader : public ImporterTest, public testing::WithParamInterface<LongGOPCodec> {
protected:
    bool IsFrame(const Pln::PlenarPtr& frame, int32_t index) const
    {
        return frame && Client::TopDownBytes(*frame) == FrameOf(mFrames, index);
    }

    // Must be declared before mFrames, which is decoded from it.
    const std::filesystem::path mMovie = GetParam().clip();
    const Bytes mFrames = DecodedByFfmpeg(mMovie, GetParam().ffmpegFormat);
};

TEST_P(LongGOPReader, DeliversWithACacheThatHoldsNothing)
{
    // The cache can't keep the pictures that later ones are decoded from, so the reader has to
    // hold them itself.
    Host::GetFrameCache().SetBudget(0);
    ExpectFramesInAnyOrder(mMovie, {mFrames});
}

TEST_P(LongGOPReader, HonoursAnEditThatStartsInsideAGroup)
{
    // At 25 frames a second, 0.44 s is 11 frames. The animation clip then starts one frame after
    // key frame 10, so decoding has to begin before the first frame that is shown.
    constexpr int32_t kSkipped = 11;
    const auto trimmed = GeneratedClip("Trimmed" + GetParam().name + ".mov",
                                       "-itsoffset -0.44 -i " + Quoted(mMovie) + " -c copy");
    const auto skippedBytes = std::ssize(mFrames) / kLongGOPFrames * kSkipped;
    ExpectFramesInAnyOrder(trimmed, {Bytes(mFrames.begin() + skippedBytes, mFrames.end())});
}

TEST_P(LongGOPReader, NeverGivesAWrongPictureToThreadsThatMixRequestsAndCancels)
{
    // Room for about seven of the 30 frames, so pictures are evicted while the threads still ask
    // for them.
    Host::GetFrameCache().SetBudget(mFrames.size() / 4);
    const Client::Clip clip = Open(mMovie);
    const Client::AsyncClip async(clip);
    const auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const Client::FrameRequest request{.index = static_cast<int32_t>(random() % kLongGOPFrames),
                                               .playbackRate = random() % 2 ? 1.0 : -1.0};
            // Of the 40 values, 0 to 9 read, 10 to 31 request and 24 to 37 cancel. From 24 to 31
            // both happen, which cancels a request that has only just been made.
            const auto action = random() % 40;
            if (action < 10) EXPECT_TRUE(IsFrame(clip.ReadFrame(request), request.index));
            if (action >= 10 && action < 32) async.Initiate(request);
            if (action >= 24 && action < 38) async.Cancel(request);
            if (action == 38) async.Stop();
            if (action == 39) clip.Quiet();
            // A frame may be absent because it was cancelled or evicted, but one that is found
            // must be right.
            if (const auto cached = async.Find(request)) EXPECT_TRUE(IsFrame(cached, request.index));
        }
    };
    // Declared after the clip, so the threads are joined before the clip is closed.
    std::vector<std::jthread> threads;
    for (unsigned seed = 0; seed < 4; ++seed)
        threads.emplace_back(work, seed);
}

TEST_P(LongGOPReader, DeliversAgainAfterAnyFailedReadOrAllocation)
{
    const Client::Clip clip = Open(mMovie);
    const Client::AsyncClip async(clip);
    const Client::FrameRequest request{.index = 17};
    for (Host::FaultCountdown* fault : {&Host::ReadFault(), &Host::FrameAllocationFault()}) {
        for (int nth = 1; nth <= 8; ++nth) {
            // Moves the reader to an early frame before each pass. The flush then drops the cached
            // pictures, so that frame 17 needs new work for the fault to hit.
            clip.ReadFrame({.index = 1});
            Host::GetFrameCache().Flush();
            fault->FailNth(nth);
            async.Initiate(request);
            Host::WaitUntilIdle();
            // If there were fewer than nth reads or allocations, the fault is still armed and
            // would hit the second request, which has to succeed.
            fault->Disarm();
            if (const auto frame = async.Find(request)) EXPECT_TRUE(IsFrame(frame, request.index));

            async.Initiate(request);
            EXPECT_TRUE(IsFrame(async.Await(request), request.index)) << nth;
            Host::WaitUntilIdle();
            Host::GetFrameCache().Flush();
        }
    }
}

TEST_P(LongGOPReader, KeepsNothingOfAShortRead)
{
    const auto movie = mScratch / "shrinking.mov";
    const Bytes whole = ReadBytes(mMovie);
    WriteBytes(movie, whole);
    const Client::Clip clip = Open(movie);

    // The clip is already open and has its tables, so what it misses now is the data of frame 28
    // in the lost half.
    std::filesystem::resize_file(movie, whole.size() / 2);
    EXPECT_NE(ResultOf([&] { clip.ReadFrame({.index = 28}); }), HostResult::Ok);
    WriteBytes(movie, whole);
    EXPECT_TRUE(IsFrame(clip.ReadFrame({.index = 28}), 28));
}

INSTANTIATE_TEST_SUITE_P(Codecs, LongGOPReader,
                         testing::Values(LongGOPCodec{"MPEG2", OpenGroupClip, "yuv420p"},
                                         LongGOPCodec{"Animation", DeltaFrameClip, "argb"}),
                         testing::PrintToStringParamName());

} // namespace
} // namespace Testing
