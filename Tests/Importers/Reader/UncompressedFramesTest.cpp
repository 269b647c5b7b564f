/*
 * Runs the importer inside a test host and checks the uncompressed and DV frames it delivers, as
 * well as the failures it reports. Most tests write a small movie, open it as a clip and compare
 * its frames with the bytes that went in, read synchronously through the clip, asynchronously
 * through AsyncClip, or both. Host settings, injected faults and refused suites are state outside
 * the clip, so each is set just before the step it should affect. Recorders and listeners likewise
 * have to exist before the reads they observe.
 */
#include "Activity.h"
#include "BuiltClips.h"
#include "Ffmpeg.h"
#include "HostConfiguration.h"
#include "HostFrames.h"
#include "HostReports.h"
#include "HostSuites.h"
#include "ReadHooks.h"
#include "Recorder.h"

#include <thread>

namespace Testing {
namespace {

using enum HostResult;
using Client::AsyncClip;
using Client::TopDownBytes;

constexpr size_t kDVFrameBytes = 120'000;
// A block holds fewer than nine DV frames (1,048,576 / 120,000 is 8.7), so in a longer run some
// frames straddle two blocks.
constexpr size_t kDVBlockBytes = 1 << 20;

class GeneratedFrames : public ImporterTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(GeneratedFrames, AreThoseThatFfmpegReadsInAnyOrder)
{
    ExpectFramesInAnyOrder(GetParam());
}

// The strict host shows bottom-up frames from their top row, with negative strides.
TEST_P(GeneratedFrames, AreTheSameWhenTheHostShowsRowsTopDown)
{
    // The profile has to be in place before the clip is opened and read, which happens inside the
    // call below.
    Host::GetConfiguration().profile = Host::Profile::Strict;
    ExpectFramesInAnyOrder(GetParam());
}

std::string Pattern(const std::string& sizeAndRate, const std::string& encoding)
{
    return "-f lavfi -i testsrc=" + sizeAndRate + " -frames:v 5 " + encoding;
}

// The widths are chosen per layout: 33 pixels of rgb24 make a row of 99 bytes, while 4:2:2 needs
// whole pixel pairs and so gets 34. In roundedTimes a frame lasts 3753.75 ticks of 90000, so the
// stored durations cannot all be equal.
INSTANTIATE_TEST_SUITE_P(
    Uncompressed, GeneratedFrames,
    testing::Values(VideoCase{"raw24", Pattern("s=33x17", "-c:v rawvideo -pix_fmt rgb24"), Pixels::kBGRA8,
                              "-pix_fmt bgra"},
                    VideoCase{"raw32", Pattern("s=33x17", "-c:v rawvideo -pix_fmt argb"), Pixels::kBGRA8,
                              "-pix_fmt bgra"},
                    VideoCase{"uyvy", Pattern("s=34x17", "-c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy"),
                              Pixels::kUYVY8_601, "-c:v copy"},
                    VideoCase{"v210", Pattern("s=640x16", "-c:v v210"), Pixels::kV210_709, "-c:v copy"},
                    VideoCase{"roundedTimes",
                              Pattern("s=48x16:r=24000/1001", "-c:v v210 -video_track_timescale 90000"),
                              Pixels::kV210_601, "-c:v copy"},
                    VideoCase{"R10k", Pattern("s=40x16", "-c:v r10k"), Pixels::kRGB10, "-pix_fmt bgra", 1,
                              Pixels::kBGRA8},
                    VideoCase{"dvPAL", Pattern("s=720x576", "-c:v dvvideo -pix_fmt yuv420p"),
                              Pixels::kDV25PAL, "-c:v copy"}),
    testing::PrintToStringParamName());

class UncompressedFrames : public BuiltClipTest {
protected:
    // Both ways of asking must agree; a frame that doesn't come is an empty one.
    static Bytes ReadBothWays(const Client::Clip& clip, const Client::FrameRequest& request,
                              HostResult expected = Ok)
    {
        Bytes bytes;
        // If the read fails, bytes stays empty, which is also what a missing asynchronous frame is
        // turned into below; the two ways then agree on failure too.
        EXPECT_EQ(ResultOf([&] { bytes = TopDownBytes(*clip.ReadFrame(request)); }), expected);
        const AsyncClip async(clip);
        async.Initiate(request);
        const Pln::PlenarPtr frame = async.Await(request);
        // Comparing inside EXPECT_TRUE makes a mismatch report the frame's number instead of
        // printing both pictures.
        EXPECT_TRUE((frame ? TopDownBytes(*frame) : Bytes{}) == bytes) << "frame " << request.index;
        return bytes;
    }

    // With the first sample at the given distance from a 16-byte boundary.
    std::filesystem::path WriteAligned(const TrackSpec& track, size_t misalignment)
    {
        // The first writing only serves to find where the sample lands, so its bytes must not
        // occur earlier in the file.
        const Bytes file = ReadBytes(Write({.tracks = {track}, .mediaGap = 16}));
        const size_t start = std::ranges::search(file, track.samples[0].data).begin() - file.begin();
        // The gap grows from 16 by whatever brings the sample to the wanted distance. If it was
        // found at 1000, which is 8 past a boundary, a misalignment of 4 gives a gap of 28 and a
        // start of 1012, which is 4 past one. The 32 keeps the gap positive for every remainder.
        return Write({.tracks = {track}, .mediaGap = 32 - start % 16 + misalignment});
    }
};

TEST_F(UncompressedFrames, R210IsExpandedToFullRange)
{
    // Three 10-bit channels share a big-endian word, with red highest and the top two bits unused.
    const auto stored = [](uint32_t r, uint32_t g, uint32_t b) { return Be32(r << 20 | g << 10 | b); };
    const Bytes row = Concat({stored(64, 502, 940), stored(0, 1023, 65), Zeros(248)});
    const Client::Clip clip =
        Import(MakeVideoTrack({.codec = "r210"_fourcc, .width = 2, .height = 1}, {row, row}));
    // Video range 64 to 940 is stretched to 0 to 1023: 502 becomes 438 * 1023 / 876 = 511.5,
    // rounded to 512, and 65 becomes 1. Values outside the range, here 0 and 1023, are clamped.
    // The channels now sit two bits higher in a word of the machine's own byte order.
    const uint32_t expected[] = {512 << 12 | 1023 << 2, 1023 << 12 | 1 << 2};
    const auto* bytes = reinterpret_cast<const uint8_t*>(expected);
    EXPECT_EQ(ReadBothWays(clip, {1}), Bytes(bytes, bytes + sizeof expected));
}

TEST_F(UncompressedFrames, RowsMayBePaddedButNotShort)
{
    // Twelve bytes for two rows make six a row, of which the first four are picture and the rest
    // is dropped. The second sample is one byte short of the eight that the picture needs, and the
    // third is empty.
    const Bytes padded{1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
    const Client::Clip clip = Import(MakeVideoTrack({.width = 2, .height = 2}, {padded, Zeros(7), {}}));
    EXPECT_EQ(ReadBothWays(clip, {0}), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    ReadBothWays(clip, {1}, BadFile);
    ReadBothWays(clip, {2}, BadFile);
}

TEST_F(UncompressedFrames, WhatFollowsADVFrameIsIgnoredButAShortOneFails)
{
    const Bytes frame = DistinctFrames(1, kDVFrameBytes)[0];
    const Client::Clip clip =
        Import(MakeVideoTrack(NTSCDV(), {Concat({frame, Zeros(900)}), Zeros(kDVFrameBytes - 1)}));
    EXPECT_TRUE(ReadBothWays(clip, {0}) == frame);
    ReadBothWays(clip, {1}, BadFile);
}

TEST_F(UncompressedFrames, AFormatOfAnotherLayoutIsRefused)
{
    const Client::Clip clip = Import(SmallVideo());
    // YUYV orders its bytes differently from the stored UYVY, so it is refused; the 709 variant
    // below has the same layout and is accepted.
    ReadBothWays(clip, {0, {.pixelFormat = Pixels::kYUYV8_601}}, BadFile);
    ReadBothWays(clip, {0, {.pixelFormat = Pixels::kUYVY8_709}});
}

TEST_F(UncompressedFrames, AnAlignedSampleIsReadIntoItsFrameWithoutACopy)
{
    // A v210 row packs 6 pixels into 16 bytes, so 48 pixels take 128 bytes without padding.
    const auto frames = DistinctFrames(2, 128 * 8);
    for (const size_t misalignment : {0, 4}) {
        const Client::Clip clip =
            Open(WriteAligned(MakeVideoTrack({.codec = "v210"_fourcc, .width = 48}, frames), misalignment));
        const AsyncClip async(clip);
        const int framesBefore = Host::LiveFrameCount();
        std::atomic<int> buffersDuringRead = 0;
        // Counts the live buffers at the moment of the read. An aligned sample needs only the
        // frame itself, a misaligned one a second buffer to be read into first. The counter is
        // atomic because the read may happen on another thread.
        const auto listener = Host::FileReads().Listen(
            [&](const Host::FileRead&) { buffersDuringRead = Host::LiveFrameCount() - framesBefore; });
        async.Initiate({1});
        async.Stop();
        EXPECT_EQ(TopDownBytes(*async.Find({1})), frames[1]);
        EXPECT_EQ(buffersDuringRead, misalignment == 0 ? 1 : 2);
        // The next round takes a new baseline of live frames, which buffers still in use from this
        // one would distort.
        Host::WaitUntilIdle();
    }
}

TEST_F(UncompressedFrames, DVFramesShareTheReadOfTheirBlock)
{
    const auto frames = DistinctFrames(20, kDVFrameBytes);
    const Client::Clip clip = Import(MakeVideoTrack(NTSCDV(), frames));
    const AsyncClip async(clip);
    // Recording starts after the clip is open, so the reads of the movie's header don't count.
    const Recorder reads(Host::FileReads());

    // The even frames meet in flight; the odd ones find their blocks in the cache.
    for (const int32_t first : {0, 1}) {
        for (int32_t index = first; index < 20; index += 2)
            async.Initiate({index});
        async.Stop();
    }
    for (int32_t index = 0; index < 20; ++index)
        EXPECT_TRUE(TopDownBytes(*async.Find({index})) == frames[index]) << index;

    const auto block = [](size_t index) {
        return AllOf(testing::Field(&Host::FileRead::offset, index * kDVBlockBytes),
                     testing::Field(&Host::FileRead::size, kDVBlockBytes));
    };
    // Twenty frames are 2,400,000 bytes and reach into the third block. Each block may be read
    // just once over both passes, in whatever order the reads come.
    EXPECT_THAT(reads.Events(), testing::UnorderedElementsAre(block(0), block(1), block(2)));
}

TEST_F(UncompressedFrames, ATruncatedMovieGivesItsWholeFramesAndTheRestOnceItHasGrown)
{
    for (const auto& [entry, size] :
         {std::pair(VideoEntry{}, kSmallFrameBytes), std::pair(NTSCDV(), kDVFrameBytes)}) {
        const auto frames = DistinctFrames(4, size);
        // One frame and one byte are cut from the end, which leaves frames 0 and 1 whole and frame
        // 2 a byte short. The movie box comes first so that the cut doesn't touch it.
        MovieSpec movie{
            .tracks = {MakeVideoTrack(entry, frames)}, .movieBoxFirst = true, .missingBytes = size + 1};
        const auto path = Write(movie);
        const Client::Clip clip = Open(path);
        EXPECT_EQ(clip.FrameCount(), 2);
        EXPECT_TRUE(ReadBothWays(clip, {1}) == frames[1]);
        ReadBothWays(clip, {2}, ReadFailed);
        ReadBothWays(clip, {3}, ReadFailed);

        movie.missingBytes = 0;
        // The file grows under the same open clip; frame 2 must now come although reading it
        // failed before.
        WriteMovie(path, movie);
        EXPECT_TRUE(ReadBothWays(clip, {2}) == frames[2]);
    }
}

TEST_F(UncompressedFrames, ComeFromAReferencedFileAndFromBeyond4GiB)
{
    const auto frames = DistinctFrames(3);
    TrackSpec referring = MakeVideoTrack({}, frames);
    referring.mediaFile = mScratch / "médias" / "images.dat";
    referring.dataReference = AliasReference(referring.mediaFile);
    ExpectFramesInAnyOrder(Write({.tracks = {referring}}), {Concat(frames)});
    // A gap of 5 GiB puts the samples at offsets that don't fit in 32 bits.
    ExpectFramesInAnyOrder(Write({.tracks = {MakeVideoTrack({}, frames)}, .mediaGap = uint64_t{5} << 30}),
                           {Concat(frames)});
}

TEST_F(UncompressedFrames, AFailedReadOrAllocationIsReportedAndLeavesNothingBehind)
{
    for (const auto& [entry, size] : {std::pair(VideoEntry{.codec = "raw "_fourcc}, size_t{16 * 8 * 3}),
                                      std::pair(NTSCDV(), kDVFrameBytes)}) {
        const auto path = Write({.tracks = {MakeVideoTrack(entry, DistinctFrames(2, size))}});
        // The second allocation fails separately, since a request may already hold its first
        // buffer by then and must give it up.
        const std::pair<Host::FaultCountdown*, int> faults[] = {
            {&Host::ReadFault(), 1}, {&Host::FrameAllocationFault(), 1}, {&Host::FrameAllocationFault(), 2}};
        for (const auto& [fault, nth] : faults) {
            // Each fault gets a fresh clip, so that a frame read in an earlier round can't hide
            // it.
            const Client::Clip clip = Open(path);
            const AsyncClip async(clip);
            const Recorder failures(Host::FrameFailures());
            // Armed only after opening, so that the countdown isn't used up by the opening itself.
            fault->FailNth(nth);
            async.Initiate({1});
            async.Stop();
            EXPECT_FALSE(async.Find({1}));
            EXPECT_THAT(failures.Events(),
                        testing::ElementsAre(testing::Field(&Host::FrameFailure::frameTime, clip.TimeOf(1))));

            fault->FailNth(1);
            EXPECT_EQ(ResultOf([&] { clip.ReadFrame({1}); }),
                      fault == &Host::ReadFault() ? ReadFailed : OutOfMemory);
            // The same frame must come both ways once the fault is spent, so neither failure may
            // be remembered.
            ReadBothWays(clip, {1});
        }
    }
}

TEST_F(UncompressedFrames, FailToOpenWithoutTheFileOrTheSuites)
{
    const auto path = Write({.tracks = {SmallVideo()}});
    const Client::Clip clip = Open(path);
    // The clip is already open, yet the frame fails with OpenFailed: the file is opened by its
    // path when a frame is read. Once the path is back, the same clip works again.
    std::filesystem::rename(path, mScratch / "away");
    ReadBothWays(clip, {0}, OpenFailed);
    std::filesystem::rename(mScratch / "away", path);
    ReadBothWays(clip, {0});

    // Every suite that the reader asks for after it is missing too, so no frame can be made.
    Host::RefuseSuite(AsyncFileReaderSuite::kName);
    ReadBothWays(Open(path), {0}, OutOfMemory);
}

// The reader asks for the frame cache after the file manager, so it has no cache for asynchronous frames.
TEST_F(UncompressedFrames, ComeOnlySynchronouslyToAReaderWithoutAFrameCache)
{
    const auto frames = DistinctFrames(2);
    const auto path = Write({.tracks = {MakeVideoTrack({}, frames)}});
    Host::RefuseSuite(ImporterFileManagerSuite::kName);
    const Client::Clip clip = Open(path);
    EXPECT_EQ(TopDownBytes(*clip.ReadFrame({1})), frames[1]);
    const AsyncClip async(clip);
    // Created after the synchronous read, so it shows whether the refused request touched the file
    // at all.
    const Recorder reads(Host::FileReads());
    EXPECT_EQ(async.Initiate({0}), CreationFailed);
    async.Stop();
    EXPECT_FALSE(async.Find({0}));
    EXPECT_THAT(reads.Events(), testing::IsEmpty());
}

TEST_F(UncompressedFrames, StillComeWhileAnotherThreadQuietsTheClip)
{
    constexpr int32_t kFrameCount = 60;
    const auto frames = DistinctFrames(kFrameCount);
    const Client::Clip clip = Import(MakeVideoTrack({}, frames));
    const AsyncClip async(clip);

    const auto readSynchronously = [&] {
        for (int32_t index = 0; index < kFrameCount; ++index)
            EXPECT_EQ(TopDownBytes(*clip.ReadFrame({index})), frames[index]);
    };
    // Threads are joined in reverse order of declaration, so the quieting goes on until both
    // readers are done; only then does the destructor ask this thread to stop.
    std::jthread quieter([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
            clip.Quiet();
    });
    const std::jthread readers[] = {std::jthread(readSynchronously), std::jthread(readSynchronously)};
    // Halving the index requests each frame twice in a row (0, 0, 1, 1), and the repeated request
    // must be accepted as well.
    for (int32_t index = 0; index < 2 * kFrameCount; ++index)
        EXPECT_EQ(async.Initiate({index / 2}), Ok);
    for (int32_t index = 0; index < kFrameCount; ++index) {
        const Pln::PlenarPtr frame = async.Await({index});
        EXPECT_TRUE(frame && TopDownBytes(*frame) == frames[index]) << index;
    }
}

// A host asks for the information of a growing clip again while its frames are being read.
TEST_F(UncompressedFrames, KeepComingWhileAGrowingClipIsDescribedAgain)
{
    constexpr int32_t kFrameCount = 100;
    const auto frames = DistinctFrames(kFrameCount);
    MovieSpec movie{.tracks = {MakeVideoTrack({}, frames)},
                    .userData = {MakeBox("kggf"_fourcc, {Be32(1)})},
                    .movieBoxFirst = true,
                    .missingBytes = 10 * kSmallFrameBytes + 1};
    const auto path = Write(movie);
    const Client::Clip clip = Open(path);
    ASSERT_EQ(clip.FrameCount(), 29);
    const AsyncClip async(clip);

    using Described = std::pair<int64_t, HostResult>; // frames
    const auto describe = [&clip] {
        FileAccessRec file{.fileType = "MooV"_fourcc, .path = clip.Path().c_str()};
        imFileInfoRec8 info{.importer = clip.Object()};
        const HostResult result = clip.GetModule().Call(Selector::GetFileInfo, &file, &info);
        Host::TakeString(info.codecDescription);
        // A failed call may leave the frame duration at zero, hence the lower limit of 1 for the
        // divisor.
        return Described(info.duration / std::max<int64_t>(info.frameDuration, 1), result);
    };
    const auto readAll = [&](int32_t count) {
        for (int32_t index = 0; index < count; ++index) {
            EXPECT_EQ(async.Initiate({index}), Ok);
            const Pln::PlenarPtr frame = async.Await({index});
            EXPECT_TRUE(frame && TopDownBytes(*frame) == frames[index]) << index;
        }
    };
    {
        std::atomic<bool> isReading = true;
        std::jthread describer([&] {
            while (isReading)
                EXPECT_EQ(describe(), Described(29, Ok));
        });
        readAll(29);
        // Must come before the scope ends: the describer's destructor joins it, and its loop ends
        // only through this flag.
        isReading = false;
    }

    movie.missingBytes = 0;
    WriteMovie(path, movie);
    // Describing and reading now race, so frames past the 29th may be asked for before the clip
    // has been described at its new length.
    std::jthread describer([&] { EXPECT_EQ(describe(), Described(kFrameCount, Ok)); });
    readAll(kFrameCount);
}

TEST_F(UncompressedFrames, RequestsInFlightOutliveTheClosingOfTheirClip)
{
    Client::Clip clip = Import(MakeVideoTrack(NTSCDV(), DistinctFrames(12, kDVFrameBytes)));
    {
        // The scope destroys the asynchronous side before the host's cache is searched, so the
        // frames must have arrived there by themselves, not through a later wait.
        const AsyncClip async(clip);
        for (int32_t index = 0; index < 11; ++index)
            async.Initiate({index});
        clip.Close();
        // Even a new request is accepted after the clip has closed, since the asynchronous side
        // doesn't depend on it staying open.
        EXPECT_EQ(async.Initiate({11}), Ok);
    }
    for (int32_t index = 0; index < 12; ++index)
        EXPECT_TRUE(Host::GetFrameCache().Find(Host::CacheKey::OfFrame(clip.Pool(), kVideoStream, index)))
            << index;
}

} // namespace
} // namespace Testing
