// What the intra-frame reader does about damage, other files, and hosts that do several things at once.
#include "Activity.h"
#include "AddressSpaceLimit.h"
#include "DescriptionHooks.h"
#include "Ffmpeg.h"
#include "HostFrames.h"
#include "HostReports.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "ReadHooks.h"
#include "Recorder.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <thread>

namespace {

using namespace Testing;

// Tests change mMovie as needed, write it out and read it back as a host would. The frames of the
// default movie differ only in their grey, so one byte of a picture tells which frame came back.
class IntraFrameRequests : public ImporterTest {
protected:
    static constexpr int32_t kFrames = 4;

    // Animation frames of 2 x 1 pixels, each all of one grey.
    static Bytes GreyFrame(uint8_t grey)
    {
        // The 13 counts the whole chunk, its own four bytes included: 4 + 2 + 1 + 1 + 3 + 1 + 1.
        // After the empty header, 1 skips no pixel, -2 repeats the next pixel twice, -1 ends the
        // line and 0 ends the frame.
        return Concat({Be32(13), Be16(0), Be8(1), Be8(-2), Bytes(3, grey), Be8(-1), Be8(0)});
    }

    IntraFrameRequests()
    {
        std::vector<Bytes> frames;
        for (int32_t frame = 0; frame < kFrames; ++frame)
            frames.push_back(GreyFrame(10 + frame));
        mMovie.tracks = {MakeVideoTrack({.codec = "rle "_fourcc, .width = 2, .height = 1}, frames)};
    }

    Client::Clip OpenMovie() { return Open(WriteMovie(mScratch / "clip.mov", mMovie)); }
    // Undoes the grey of GreyFrame: a last byte of 12 is frame 2. A missing frame gives -1, which
    // equals no index, so comparing with an index also checks that a frame came.
    static int IndexOf(const Pln::PlenarPtr& frame) { return frame ? frame->Pixels().back() - 10 : -1; }
    static HostResult ReadResult(const Client::Clip& clip, int32_t frame)
    {
        return ResultOf([&] { clip.ReadFrame({frame}); });
    }

    MovieSpec mMovie;
};

TEST_F(IntraFrameRequests, ASampleIsReadOnceForAllItsFormats)
{
    const Client::Clip clip = OpenMovie();
    // Made after the movie is opened, so that the reads of opening it don't count.
    const Recorder reads(Host::FileReads());
    for (const HostPixelFormat format : {Pixels::kXRGB8, Pixels::kBGRA8, "@le "_pixels})
        clip.ReadFrame({2, {.pixelFormat = format}});
    EXPECT_EQ(reads.Events().size(), 1U);
}

TEST_F(IntraFrameRequests, TheFirstDescriptionIsCopiedAtTheFirstSetUpAndIsNotNeededToDecode)
{
    Host::DescriptionCopyFault().FailNth(1);
    const Recorder copies(Host::DescriptionCopies());
    const Client::Clip clip = OpenMovie();
    EXPECT_TRUE(copies.Events().empty());

    EXPECT_EQ(IndexOf(clip.ReadFrame({0})), 0);
    // Without this check, frame 0 could have come out right merely because no copy was tried.
    EXPECT_FALSE(Host::DescriptionCopyFault().IsArmed());
    for (int32_t frame = 1; frame < kFrames; ++frame)
        EXPECT_EQ(IndexOf(clip.ReadFrame({frame})), frame);
    // The failed copy is made again at the next request, and the good one is kept.
    EXPECT_EQ(copies.Events().size(), 2U);
}

TEST_F(IntraFrameRequests, ASampleCutShortFailsUntilTheFileHasGrown)
{
    // Puts the sample data at the end of the file, so that the byte cut off belongs to frame 3 and
    // not to the movie's tables.
    mMovie.movieBoxFirst = true;
    const Client::Clip clip = OpenMovie();
    const Bytes whole = ReadBytes(clip.Path());
    std::filesystem::resize_file(clip.Path(), whole.size() - 1);

    const Client::AsyncClip async(clip);
    EXPECT_EQ(async.Initiate({3}), HostResult::Ok);
    EXPECT_FALSE(async.Await({3}));
    EXPECT_EQ(ReadResult(clip, 3), HostResult::OtherError);
    EXPECT_EQ(IndexOf(clip.ReadFrame({2})), 2);

    // The clip has stayed open, so the next read succeeds only if the failed one was not kept as
    // the frame's result.
    WriteBytes(clip.Path(), whole);
    EXPECT_EQ(IndexOf(clip.ReadFrame({3})), 3);
}

TEST_F(IntraFrameRequests, ACorruptFrameIsReportedAndItsNeighboursAreIntact)
{
    const Bytes good = FfmpegOutput(
        GeneratedClip("Grey.mov", "-f lavfi -i color=0x0a0a0a:s=16x8,format=rgb24 -frames 1 -c:v png"),
        "-c copy -f rawvideo");
    // The middle sample is as long as its neighbours, so it can be read in full and it is the
    // decoding that fails.
    mMovie.tracks = {MakeVideoTrack({.codec = "png "_fourcc}, {good, Bytes(good.size(), 0x55), good})};
    const Client::Clip clip = OpenMovie();
    const Client::AsyncClip async(clip);
    const Recorder failures(Host::FrameFailures());
    for (const int32_t frame : {0, 1, 2})
        async.Initiate({frame});
    Host::WaitUntilIdle();

    ASSERT_EQ(failures.Events().size(), 1U);
    EXPECT_EQ(failures.Events().front().frameTime, clip.TimeOf(1));
    EXPECT_EQ(ReadResult(clip, 1), HostResult::OtherError);
    for (const auto& frame : {async.Find({0}), async.Find({2}), clip.ReadFrame({2})})
        EXPECT_TRUE(frame && frame->Pixels().front() == 10);
}

TEST_F(IntraFrameRequests, WithoutMemoryForTheSampleOrTheFrameOnlyThatRequestFails)
{
    const Client::Clip clip = OpenMovie();
    // The number is both the allocation that fails and the frame that is read, so each pass asks
    // for a frame not read before. A cached one might need no allocation.
    for (const int allocation : {1, 2}) {
        Host::FrameAllocationFault().FailNth(allocation);
        EXPECT_EQ(ReadResult(clip, allocation), HostResult::OtherError);
        EXPECT_EQ(IndexOf(clip.ReadFrame({allocation})), allocation);
    }
}

// A request keeps its own copy of the clip's source settings. Where there is no memory for one, the frame is
// decoded as for a clip without them: the system is left too little address space for a block of the
// largest size that a record can give, while pages that are never written back the settings.
TEST_F(IntraFrameRequests, WithoutMemoryForTheSettingsTheFrameIsDecodedWithoutThem)
{
#ifdef TARQUIL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    const Bytes grey = FfmpegOutput(
        GeneratedClip("Grey.mov", "-f lavfi -i color=0x0a0a0a:s=16x8,format=rgb24 -frames 1 -c:v png"),
        "-c copy -f rawvideo");
    mMovie.tracks = {MakeVideoTrack({.codec = "png "_fourcc}, {grey, grey})};
    const Client::Clip clip = OpenMovie();
    EXPECT_TRUE(clip.ReadFrame({0})->Pixels().front() == 10);

    constexpr size_t kLargest = INT32_MAX;
    // The pages are read-only, reserve no memory and read as zeros, so a block of 2 GiB less one
    // byte costs next to nothing until something copies it.
    void* const settings =
        mmap(nullptr, kLargest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(settings, MAP_FAILED);
    const FrameFormat format = clip.FormatOf({1});
    Qpix slot = nullptr;
    imSourceVideoRec record = clip.RecordOf({1}, format, slot);
    record.settings = settings;
    record.settingsSize = kLargest;
    HostResult result = HostResult::Ok;
    {
        // A copy of nearly 2 GiB can't fit into 1 GiB. The limit ends with this scope, so it
        // doesn't burden the checks that follow.
        const AddressSpaceLimit limit(size_t{1} << 30);
        ASSERT_TRUE(limit.IsSet());
        result = clip.Call(Selector::GetSourceVideo, record);
    }
    munmap(settings, kLargest);

    EXPECT_EQ(result, HostResult::Ok);
    const Pln::PlenarPtr frame = Client::AdoptFrame(slot);
    EXPECT_TRUE(frame && frame->Pixels().front() == 10);
}

TEST_F(IntraFrameRequests, AReferencedFileIsReadAndCanBeOpenedAgainAfterQuiet)
{
    const auto media = mScratch / "media.dat";
    mMovie.tracks[0].mediaFile = media;
    mMovie.tracks[0].dataReference = AliasReference(media);
    const Client::Clip clip = OpenMovie();

    // If opening the clip had kept the media file open, the read would succeed in spite of the new
    // name.
    std::filesystem::rename(media, mScratch / "away");
    EXPECT_EQ(ReadResult(clip, 1), HostResult::OtherError);
    std::filesystem::rename(mScratch / "away", media);
    clip.Quiet();
    EXPECT_EQ(IndexOf(clip.ReadFrame({1})), 1);
}

TEST_F(IntraFrameRequests, QuietCancelStopAndRequestsMayAllComeAtOnce)
{
    const Client::Clip clip = OpenMovie();
    const Client::AsyncClip async(clip);
    const std::function<void(int32_t)> activities[] = {
        [&](int32_t frame) { EXPECT_EQ(IndexOf(clip.ReadFrame({frame})), frame); },
        [&](int32_t frame) { EXPECT_EQ(async.Initiate({frame}), HostResult::Ok); },
        [&](int32_t frame) { async.Cancel({frame}); },
        [&](int32_t) { async.Stop(); },
        [&](int32_t) { clip.Quiet(); },
        [](int32_t) { Host::GetFrameCache().Flush(); },
    };
    std::vector<std::jthread> threads;
    // The captured reference leads to the element of activities, not to the loop's variable, so it
    // stays good after the pass that starts the thread.
    for (const auto& activity : activities)
        threads.emplace_back([&] {
            for (int32_t i = 0; i < 200; ++i) {
                activity(i % kFrames);
                std::this_thread::yield();
            }
        });
    // Destroying the threads joins them. The request that follows shows that no earlier Stop or
    // Cancel stays in force.
    threads.clear();

    async.Initiate({3});
    EXPECT_EQ(IndexOf(async.Await({3})), 3);
}

} // namespace
