/*
 * Decodes generated clips with the engine and compares the pictures byte for byte with ffmpeg's. A
 * test makes a clip, has Expect store ffmpeg's raw frames, opens an engine and then either waits
 * for a frame through Decodes or queues it and looks it up with Cached. Further tests cover
 * damaged samples, refused allocations, frames still pending when the engine goes, caching in
 * reverse play, the choice of vendor and the debug monitor. Host configuration, decoder
 * registrations and statistics live outside the engine, so tests set them before opening one and
 * clear statistics before counting.
 */
#include "EngineTest.h"
#include "HostConfiguration.h"
#include "HostFrames.h"
#include "ScopedSetting.h"

#include <zebcore/Strings.h>

#include <gmock/gmock.h>

#include <numeric>
#include <random>
#include <thread>

using namespace Testing;
using namespace tovrin;
using Brasque::CodecVendor;

namespace {

// The pixel format and ffmpeg's decode format have to describe the same byte layout, as kP010 and
// p010le do, because frames are compared as raw bytes.
struct StreamCase {
    std::string name;
    std::string encode;
    HostPixelFormat format = Pixels::kNV12_709;
    std::string decode = "nv12";
    std::string remux{}; // ffmpeg's arguments before the input of a copy

    // GoogleTest finds this by argument lookup, and PrintToStringParamName turns its text into the
    // test's name. Names may therefore hold only letters, digits and underscores, and have to
    // differ from each other.
    friend void PrintTo(const StreamCase& clip, std::ostream* text) { *text << clip.name; }
};

// With scene cuts off and keyint at 10, key frames fall at 0, 10 and 20, which tests that count in
// kGroupFrames rely on.
const std::string kX265 =
    "-c:v libx265 -x265-params log-level=none:keyint=10:scenecut=0:bframes=3:b-adapt=0 ";

// The cut at 0.2 seconds is frame 5 at 25 frames a second, inside the first group of ten. A stream
// copy can't start there without the key frame before it, so the copy carries frames that are
// decoded but not shown.
const StreamCase kStreams[] = {
    {"H264", kX264},
    {"H264OpenGroups", kX264 + "-x264-params open-gop=1"},
    {"H264Interlaced", kX264 + "-flags +ildct+ilme -vf pad=100:72", Pixels::kNV12Fields_709},
    {"H264TenBits", kX264 + "-pix_fmt yuv420p10le", Pixels::kP010, "p010le"},
    {"H264With422", kX264 + "-pix_fmt yuv422p", Pixels::kUYVY8_709, "uyvy422"},
    {"H264InFragments", kX264 + "-movflags frag_keyframe+empty_moov"},
    {"H264CutInsideAGroup", kX264, Pixels::kNV12_709, "nv12", "-ss 0.2"},
    {"HEVC", kX265},
    {"HEVCTenBits", kX265 + "-pix_fmt yuv420p10le -tag:v hvc1", Pixels::kP010, "p010le"},
    {"MPEG4", "-c:v mpeg4 -g 10 -bf 2"},
};

class EngineStream : public EngineTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(EngineStream, EveryFrameInAnyOrderIsFfmpegs)
{
    const StreamCase& clip = GetParam();
    std::filesystem::path movie = GeneratedClip(clip.name + ".mp4", kPattern + clip.encode);
    // The second pass copies the stream without encoding it again, and from here on the copy is
    // the clip under test for both ffmpeg and the engine.
    if (!clip.remux.empty())
        movie = GeneratedClip("cut.mov", clip.remux + " -i " + Quoted(movie) + " -c copy");
    Expect(movie, clip.decode);
    const auto probe = OpenEngine(movie);
    // The size comes from the engine because it can differ between clips: the interlaced one is
    // padded to 100 by 72. It has to be set before NewFrame is used to measure a frame.
    mFormat = {probe->GetDisplayWidth(), probe->GetDisplayHeight(), clip.format};
    // Both decoders have to agree on the number of frames first, otherwise the comparisons below
    // would be shifted or run short.
    ASSERT_EQ(probe->GetNumFrames() * NewFrame().Bytes().size(), mExpected.size());

    std::vector<uint32_t> forwards(probe->GetNumFrames());
    std::iota(forwards.begin(), forwards.end(), 0);
    std::vector<uint32_t> shuffled = forwards;
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::ranges::shuffle(shuffled, std::mt19937(9));
    for (const auto& order : {forwards, {forwards.rbegin(), forwards.rend()}, shuffled}) {
        for (const bool waits : {true, false}) {
            // Cleared before the engine opens, so that the repositions read below belong to this
            // pass alone.
            ResetDecodeStatistics();
            // A fresh engine also brings a new cache pool, so frames left by the pass before can't
            // answer for this one.
            const auto engine = OpenEngine(movie);
            for (const uint32_t frame : order) {
                if (!waits) ASSERT_EQ(Queue(*engine, frame), VideoStatus::Ok);
                ASSERT_TRUE(waits ? Decodes(*engine, frame) : IsFrame(Cached(frame), frame));
            }
            const uint64_t seeks = Statistics()->repositions;
            // Playing forwards needs just the reposition that starts it. A second one would mean
            // that the engine seeks again at a later group instead of reading on.
            if (order == forwards) EXPECT_EQ(seeks, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, EngineStream, testing::ValuesIn(kStreams), testing::PrintToStringParamName());

class EnginePictures : public EngineTest {
protected:
    // Of the frame's sample in the file.
    uint64_t PositionOf(const std::filesystem::path& movie, uint32_t frame) const
    {
        // A demuxer of its own finds the sample, independent of the engine under test. The
        // position is a byte offset into the file, which the callers use to index the file's bytes
        // directly.
        const auto demux = CreateVideoDemux(movie.u16string());
        EXPECT_EQ(demux->Open(mOptions, nullptr), VideoStatus::Ok);
        return demux->SeekInfo(DisplayIndex(frame)).value().position;
    }
};

TEST_F(EnginePictures, ADamagedSampleGivesAStatusAndTheNextKeyFrameDecodes)
{
    for (const std::string& encode : {kX264, kX265}) {
        const auto movie = GeneratedClip("whole.mp4", kPattern + encode);
        Expect(movie);
        // The key frame of the second group is the one to damage, which leaves the groups before
        // and after it whole.
        const uint64_t key = PositionOf(movie, kGroupFrames);

        // In the length of the first unit, and in the midst of the slice.
        for (const uint64_t offset : {key, key + 200}) {
            SCOPED_TRACE(encode + std::to_string(offset - key));
            Bytes bytes = ReadBytes(movie);
            // At the sample's start the fill overwrites the unit's length: four bytes of 0xee read
            // as 4,008,636,142, far more than the file holds. At 200 bytes in, the length stays
            // valid and the zeros replace coded picture data.
            std::fill_n(&bytes[offset], 300, offset == key ? 0xee : 0);
            WriteBytes(mScratch / "damaged.mp4", bytes);
            const auto engine = OpenEngine(mScratch / "damaged.mp4");

            Importer::Frame frame = NewFrame();
            // A waiting request gets the failure as its own status, and the frame passed in comes
            // back empty instead of holding a partial picture.
            EXPECT_EQ(engine->DecodeFrame(RequestFor(kGroupFrames), frame), VideoStatus::DecodeFailed);
            EXPECT_FALSE(frame);
            // Same engine, next key frame: the failure must not outlast the damaged group.
            EXPECT_TRUE(Decodes(*engine, 2 * kGroupFrames));

            // A queued request is answered before its decode has failed, so it says Ok. The
            // failure goes to the next request instead, here for the undamaged frame 3, and is
            // reported just once: asking for 3 again succeeds.
            EXPECT_EQ(Queue(*engine, kGroupFrames), VideoStatus::Ok);
            EXPECT_FALSE(Cached(kGroupFrames));
            EXPECT_EQ(Queue(*engine, 3), VideoStatus::DecodeFailed);
            EXPECT_EQ(Queue(*engine, 3), VideoStatus::Ok);
            EXPECT_TRUE(IsFrame(Cached(3), 3));
        }
    }
}

TEST_F(EnginePictures, AnMPEG4FrameThatIsNotCodedRepeatsTheOneBefore)
{
    constexpr uint32_t kNotCoded = 4;
    constexpr size_t kFlagByte = 5; // with the five bits of time that 25 frames a second need
    // After the four bytes of start code, byte 4 holds two bits of picture type, one of whole
    // seconds, a marker and four of the five time bits. Byte 5 starts with the last time bit
    // (0x80) and a marker (0x40), which puts the coded flag at 0x20.
    constexpr uint8_t kCodedFlag = 0x20;
    const auto whole = GeneratedClip("mpeg4-no-b.mp4", kPattern + "-c:v mpeg4 -g 10");
    Bytes bytes = ReadBytes(whole);
    bytes[PositionOf(whole, kNotCoded) + kFlagByte] ^= kCodedFlag;
    const auto movie = mScratch / "not-coded.mp4";
    WriteBytes(movie, bytes);

    // In ffmpeg's decode it is left out.
    Expect(movie);
    const size_t frameBytes = NewFrame().Bytes().size();
    // Proves that ffmpeg dropped exactly one frame, since the insertion below would otherwise
    // misplace all that follow.
    ASSERT_EQ(mExpected.size(), (kClipFrames - 1) * frameBytes);
    const auto gap = mExpected.begin() + kNotCoded * frameBytes;
    // A copy of frame 3, because a vector can't insert a range of its own elements. Inserted at
    // frame 4, it moves ffmpeg's later frames back to their numbers in the clip.
    const Bytes before(gap - frameBytes, gap);
    mExpected.insert(gap, before.begin(), before.end());

    const auto engine = OpenEngine(movie);
    // The last request returns to the repeated frame from the next group, so the repeat also has
    // to work after a seek.
    for (const uint32_t frame : {kNotCoded, kNotCoded + 1, kGroupFrames, kNotCoded})
        EXPECT_TRUE(Decodes(*engine, frame));
}

TEST_F(EnginePictures, AFailedRequestSaysSoAndSpoilsNoLaterOne)
{
    Expect(H264Clip());
    const LateDecoding late(Brasque::kCodecH264, CodecVendor::VideoToolbox);
    // Opened at once, since this test needs the refusals and not the delay.
    late.gate->Open();
    const auto engine = OpenEngine(H264Clip(), CodecVendor::VideoToolbox);
    ASSERT_TRUE(Decodes(*engine, 0));

    Importer::Frame frame = NewFrame();
    // Set after NewFrame, so that the count starts with the request's own allocations.
    Host::FrameAllocationFault().FailNth(2);
    EXPECT_EQ(engine->DecodeFrame(RequestFor(1), frame), VideoStatus::NoFrameBuffer);
    // Just one frame may live on, so whatever else the request had allocated before the failure
    // has to be given back.
    EXPECT_EQ(Host::LiveFrameCount(), 1);
    EXPECT_TRUE(Decodes(*engine, 5));

    // The decompressor accepts one sample and refuses the next. Frame 13 needs more than one, as
    // its group starts at 10, and the refusal has to reach the caller as OutOfMemory.
    late.refusal->FailNth(2);
    EXPECT_EQ(engine->DecodeFrame(RequestFor(13), frame), VideoStatus::OutOfMemory);
    EXPECT_TRUE(Decodes(*engine, 15));

    // Frames count from zero, so kClipFrames is the first number past the end.
    EXPECT_EQ(engine->DecodeFrame(RequestFor(kClipFrames), frame), VideoStatus::BeyondStream);
    Importer::Frame none;
    EXPECT_EQ(engine->DecodeFrame(RequestFor(20), none), VideoStatus::NoFrameBuffer);
    engine->SetFrameMapper({});
    EXPECT_EQ(engine->DecodeFrame(RequestFor(20), frame), VideoStatus::Failed);
}

TEST_F(EnginePictures, FramesInFlightAreNotAskedForTwiceAndOutlastTheEngine)
{
    Expect(H264Clip());
    const LateDecoding late(Brasque::kCodecH264, CodecVendor::VideoToolbox);
    auto engine = OpenEngine(H264Clip(), CodecVendor::VideoToolbox);
    // The gate is still shut, so all three requests stay pending, each in a different group and
    // not in order.
    for (const uint32_t frame : {1, 21, 11})
        EXPECT_EQ(Queue(*engine, frame), VideoStatus::Ok);
    EXPECT_EQ(Queue(*engine, 21), VideoStatus::AlreadyPending);
    EXPECT_FALSE(Cached(21));

    const std::weak_ptr<Engine> watched = engine;
    // Destroying the engine waits for its pending frames, so another thread has to open the gate.
    // The weak pointer expires once the last owner lets go, which means the frames are finished
    // only while the engine is being destroyed.
    const std::jthread opener([&] {
        while (!watched.expired())
            std::this_thread::yield();
        late.gate->Open();
    });
    // The lookups follow at once, so this must not return before the frames have reached the
    // cache.
    engine.reset();
    for (const uint32_t frame : {1, 21, 11})
        EXPECT_TRUE(IsFrame(Cached(frame), frame));
}

// Takes every frame and never says that it is done, as a hardware decoder may when it is flushed. The test
// holds the completions.
class ForgetfulDecompressor final : public Brasque::DecompressorBase {
public:
    using Kept = std::vector<std::pair<Completion, Qpix>>;

    explicit ForgetfulDecompressor(std::shared_ptr<Kept> kept) : mKept(std::move(kept)) {}

    Brasque::CodecErrorType BeginDecompression(const FrameFormat&, const Brasque::CodecParams&,
                                               const zebcore::proplist::PropList&) override
    {
        return Brasque::CodecErrorType::None;
    }
    Brasque::CodecErrorType DecompressPixels(const Brasque::CompressedSample&, const FrameFormat&, Qpix&,
                                             const Brasque::DecodeInfo&) override
    {
        // Refusing the synchronous call leaves the asynchronous one as the only way to decode.
        return Brasque::CodecErrorType::Unsupported;
    }
    Brasque::CodecErrorType DecompressPixelsAsync(const Completion& completion,
                                                  const Brasque::CompressedSample&, const FrameFormat&,
                                                  Qpix frame, const Brasque::DecodeInfo&) override
    {
        mKept->emplace_back(completion, frame);
        return Brasque::CodecErrorType::None;
    }

private:
    std::shared_ptr<Kept> mKept;
};

TEST_F(EnginePictures, AnEngineWhoseFramesNeverCompleteLetsGoOfThem)
{
    const auto kept = std::make_shared<ForgetfulDecompressor::Kept>();
    Brasque::RegisterDecompressor(Brasque::kCodecH264, CodecVendor::VideoToolbox,
                                  [=] { return std::make_shared<ForgetfulDecompressor>(kept); });
    auto engine = OpenEngine(H264Clip(), CodecVendor::VideoToolbox);
    EXPECT_EQ(Queue(*engine, 3), VideoStatus::Ok);
    ASSERT_FALSE(kept->empty());

    // Without completions the engine can't wait for its frames to finish, so its destruction has
    // to give up within a limit.
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // An empty factory removes the registration, which would otherwise hand this decompressor to
    // later tests.
    Brasque::RegisterDecompressor(Brasque::kCodecH264, CodecVendor::VideoToolbox, {});

    // The frames live while the decompressor may write to them, and a late completion only lets go of one.
    EXPECT_GT(Host::LiveFrameCount(), 0);
    // The engine is gone by now, so a completion must not reach into it or put its frame into the
    // cache.
    for (const auto& [completion, frame] : *kept)
        completion(Brasque::CodecErrorType::None, frame);
    EXPECT_FALSE(Cached(3));
    kept->clear();
    EXPECT_EQ(Host::LiveFrameCount(), 0);
}

TEST_F(EnginePictures, ReversePlayCachesTheGroupAndAMapperRepeatsFrames)
{
    Expect(H264Clip());
    const auto engine = OpenEngine(H264Clip());
    FrameRequest request = RequestFor(17, true);
    request.play = {.mode = PlayRecord::Mode::Playing, .rate = -1};
    request.convertColor = true; // with no post-processor
    Importer::Frame model = NewFrame();
    ASSERT_EQ(engine->DecodeFrame(request, model), VideoStatus::Ok);
    // Reverse play asks for the earlier frames next, and each would need decoding from the key
    // frame again. One request for 17 therefore has to leave 10 to 17 in the cache.
    for (uint32_t frame = kGroupFrames; frame <= 17; ++frame)
        EXPECT_TRUE(IsFrame(Cached(frame), frame));

    int postProcessed = 0;
    engine->SetFramePostProcessor([&](const Importer::Frame&, bool) { ++postProcessed; });
    // The mapper sets the first output number and returns how many outputs the picture fills. Here
    // frame 0 becomes 100, 101 and 102, each post-processed once, and 103 stays empty.
    engine->SetFrameMapper([](DisplayIndex, auto, uint32_t& number, uint32_t) {
        number = 100;
        return 3;
    });
    request.display = DisplayIndex(request.frameNumber = 0);
    ASSERT_EQ(engine->DecodeFrame(request, model), VideoStatus::Ok);
    EXPECT_EQ(postProcessed, 3);
    EXPECT_TRUE(IsFrame(Cached(102), 0));
    EXPECT_FALSE(Cached(103));
}

TEST_F(EnginePictures, FastPlayMovesRequestsTowardsTheKeyFrame)
{
    const auto engine =
        OpenEngine(GeneratedClip("no-b.mp4", kPattern + "-c:v libx264 -bf 0 -g 30 -sc_threshold 0"));
    // With a key frame every 30 frames and no scene cuts, 20, 24 and 5 all depend on frame 0. The
    // requests for 20 and 24 move back to 10 and 17, while 5 is near enough to stay.
    const PlayRecord twice{PlayRecord::Mode::Playing, 1, 2};
    EXPECT_EQ(engine->UpdateGopRatio(DisplayIndex(20), twice).Get(), 10);
    EXPECT_EQ(engine->UpdateGopRatio(DisplayIndex(24), twice).Get(), 17);
    EXPECT_EQ(engine->UpdateGopRatio(DisplayIndex(5), twice).Get(), 5);
    Queue(*engine, 0);
    EXPECT_EQ(engine->UpdateGopRatio(DisplayIndex(20), {PlayRecord::Mode::Playing, 1, 0}).Get(), 20);
}

TEST_F(EnginePictures, VendorsAreTriedInOrderUntilTheyAreBusy)
{
    const std::u16string path = H264Clip().u16string();
    // No hardware decoder has been configured yet.
    EXPECT_EQ(Engine::Create()->InitFromFile(mOptions, path, nullptr), VideoStatus::Unavailable);

    Host::GetConfiguration().hardwareDecoders = {CodecVendor::Intel, CodecVendor::Nvidia, CodecVendor::AMD};
    std::vector<LiveCount> others;
    // The counts stay in others, so calls add up: Intel is still chosen with 8 UHD decoders and
    // passed over with 9, Nvidia is chosen with 18 HD and passed over with 19. The engine opened
    // here is a temporary and is gone before the next call.
    const auto vendorWith = [&](CodecVendor busy, int count, bool isUHD) {
        for (; count > 0; --count)
            others.push_back(LiveCount::OfDecoder(busy, isUHD));
        return OpenEngine(H264Clip(), CodecVendor::Default)->GetDecoderVendor();
    };
    EXPECT_EQ(vendorWith(CodecVendor::Intel, 8, true), CodecVendor::Intel);
    EXPECT_EQ(vendorWith(CodecVendor::Intel, 1, true), CodecVendor::Nvidia);
    EXPECT_EQ(vendorWith(CodecVendor::Nvidia, 18, false), CodecVendor::Nvidia);
    EXPECT_EQ(vendorWith(CodecVendor::Nvidia, 1, false), CodecVendor::AMD);

    mOptions.decodeMode = Importer::DecoderPath::NativeSoftware;
    EXPECT_EQ(Engine::Create()->InitFromFile(mOptions, path, nullptr), VideoStatus::Failed);
}

TEST_F(EnginePictures, OnlyNvidiaStartsAgainForAnotherSize)
{
    for (const CodecVendor vendor : {CodecVendor::Intel, CodecVendor::Nvidia}) {
        Host::GetConfiguration().hardwareDecoders = {vendor};
        const auto engine = OpenEngine(H264Clip(), CodecVendor::Default);
        // The decompressor is made for the first request and not on opening.
        EXPECT_FALSE(engine->GetDecompressor());
        mFormat = kClipFormat;
        Queue(*engine, 0);
        // Holding the first decompressor keeps its address from being reused, so the comparison
        // below can tell a new one from the old.
        const auto first = engine->GetDecompressor();
        mFormat = {50, 36, kClipFormat.pixelFormat};
        EXPECT_EQ(Queue(*engine, 1), VideoStatus::Ok);
        EXPECT_TRUE(Cached(1));
        EXPECT_EQ(engine->GetDecompressor() == first, vendor == CodecVendor::Intel);
        // A replaced decoder must leave the count even though the test still holds it.
        EXPECT_EQ(GetDecoderCounts(vendor).hd, 1);
    }
}

TEST_F(EnginePictures, AnNvidiaCardThatDecodesTenBit422DeliversItsOwnFormat)
{
    const auto movie = GeneratedClip("422-ten.mp4", kPattern + kX264 + "-pix_fmt yuv422p10le");
    Expect(movie, "p210le");
    Host::GetConfiguration().hardwareDecoders = {CodecVendor::Nvidia};
    mFormat.pixelFormat = Pixels::kY210;
    // Declared outside the loop so that the engine of the last pass, the able one, serves the
    // checks after it.
    std::shared_ptr<Engine> engine;
    for (const bool isAble : {false, true}) {
        Host::GetConfiguration().nvidiaDecodes10Bit422 = isAble;
        engine = OpenEngine(movie, CodecVendor::Default);
        EXPECT_EQ(Queue(*engine, 5), VideoStatus::Ok);
        EXPECT_EQ(engine->GetDecodePixelFormat(), isAble ? Pixels::kP210Surface : Pixels::kY210);
    }
    // The cache is searched by format, so the frame is found only under the one the engine
    // delivered. Its layout is that of ffmpeg's p210le.
    mFormat.pixelFormat = Pixels::kP210Surface;
    EXPECT_TRUE(IsFrame(Cached(5), 5));
    EXPECT_TRUE(Decodes(*engine, 15));
}

TEST_F(EnginePictures, AHundredEnginesAreTheMost)
{
    std::vector<std::shared_ptr<Engine>> engines(101);
    std::ranges::generate(engines, Engine::Create);
    EXPECT_TRUE(engines[99]);
    // Index 99 is the hundredth engine and index 100 the first one refused. Creation answers with
    // null, and releasing one engine makes room again.
    EXPECT_FALSE(engines[100]);
    engines.front().reset();
    EXPECT_TRUE(Engine::Create());
}

TEST_F(EnginePictures, TheMonitorCountsEveryThreadsFrames)
{
    Host::GetConfiguration().hardwareDecoders = {CodecVendor::Intel};
    const std::array engines{OpenEngine(H264Clip(), CodecVendor::Default),
                             OpenEngine(H264Clip(), CodecVendor::Default)};
    {
        const auto play = [&](uint32_t which) {
            for (uint32_t frame = 0; frame < kClipFrames; ++frame) {
                FrameRequest request = RequestFor(frame, true);
                // RequestFor gives both threads the pool of the engine opened last, so the clip ID
                // is what keeps their frames apart in the cache.
                request.cache.clipID = which;
                Importer::Frame model = NewFrame();
                engines[which]->DecodeFrame(request, model);
            }
        };
        // Leaving the block joins both threads, so the text is read after the last frame has been
        // counted.
        const std::jthread first(play, 0);
        const std::jthread second(play, 1);
    }
    using testing::HasSubstr;
    const auto text = [] { return zebcore::string::UTF16to8(GetDebugMonitorText()); };
    const ScopedSetting detailed("Pellam.Feature.DetailedDebugMonitor", true);
    // Two engines with 30 frames each make 60.
    EXPECT_THAT(text(), HasSubstr(" decoded: 60 discarded: 0 skipNonReferenceFrames: 0 encached: 60 "));
    ResetDecodeStatistics();
    EXPECT_THAT(text(), HasSubstr("Hardware Decompressed: 0\n"));
    // A reset clears the totals but not the live counts, as both engines are still open.
    EXPECT_THAT(text(), HasSubstr("currently: 2 ever: 0"));
    EXPECT_THAT(text(), testing::EndsWith("      INTEL Instance : UHD 0 : HD 2"));
}

TEST(DebugMonitor, ShowsItsDetailsOnlyWhenTheyAreAskedFor)
{
    ResetDecodeStatistics();
    const auto text = [] { return zebcore::string::UTF16to8(GetDebugMonitorText()); };
    // The whole text is compared, so a detail shown unasked would fail. With nothing decoded the
    // means print as zero.
    EXPECT_EQ(text(),
              "Hardware Decompressed: 0\nHW Decompress (msec/frame) mean - recent: 0.000 lifetime: 0.000"
              "\nAMD Instance : UHD 0 : HD 0      NVIDIA Instance : UHD 0 : HD 0"
              "      INTEL Instance : UHD 0 : HD 0");
    const ScopedSetting detailed("Pellam.Feature.DetailedDebugMonitor", true);
    EXPECT_THAT(text(), testing::HasSubstr(
                            "\nHW Repositions - total: 0 requestsPerRepo: 0.000000 keyDistMean: 0.000 "));
}

TEST(RunningAverage, StartsAtItsFirstValueAndFollowsLaterOnesAtTwoSpeeds)
{
    RunningAverage average;
    average.Add(100);
    average.Add(200);
    // The first value sets all three to 100. Adding 200 moves the mean to 150, fast by 15 percent
    // of the difference to 115 and slow by 1 percent to 101.
    EXPECT_DOUBLE_EQ(average.mean, 150);
    EXPECT_DOUBLE_EQ(average.fast, 115);
    EXPECT_DOUBLE_EQ(average.slow, 101);
}

} // namespace
