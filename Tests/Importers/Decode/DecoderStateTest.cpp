/*
 * Checks the path from a decode job to a frame, with a test double in place of the raw
 * decompressor. A state is created from parameters and a pool ID, borrows a decompressor, and
 * hands the frame to the caller or puts it into the frame cache. The tests cover lifetimes,
 * failure reports, waiting for a limited decompressor, shared pools and the HDR conversion. Frames
 * are compared with a picture developed directly from the same sample.
 */
#include "Activity.h"
#include "BrasqueDecoderState.h"
#include "FrameCache.h"
#include "HostConfiguration.h"
#include "HostReports.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "PixelDescription.h"
#include "RawDoubles.h"
#include "Recorder.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace {

using namespace Brasque;
using namespace Testing;
using enum DecodeMode;
using Defect = RawDecoderDouble::Defect;
using Importer::Frame;
namespace Renderer = Importer::PixelDescription::Renderer;

constexpr PoolID kPool = 7;
constexpr int64_t kTicks = 1000;
constexpr int32_t kIndex = 3;
constexpr FrameFormat kFormat{16, 8, Pixels::kBGRA8};

class DecoderStateTest : public ImporterTest {
protected:
    DecoderStateTest() { Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite()); }
    // Shared pools outlive the states that use them. They are emptied here, while the decoder
    // double still exists, so that no decompressor is carried over into the next test.
    ~DecoderStateTest() override { ReleaseSharedDecoderPools(); }

    DecoderStatePtr MakeState() const { return CreateDecoderState(mParams, kPool); }

    static DecodeJob Job(const FrameFormat& format = kFormat)
    {
        // The job holds a view of the sample together with its owner, so the bytes live as long as
        // a copy of the job's sample does.
        const auto bytes = std::make_shared<const Bytes>(RawSampleOf(kIndex));
        return {.sample = {.bytes = *bytes, .owner = bytes}, .frameIndex = kIndex, .format = format};
    }

    static Frame Cached(const FrameFormat& format = kFormat)
    {
        return Importer::FrameCache::Find({kPool, kIndex}, {&format, 1});
    }

    RawDecoderDouble mDecoder{{"aprn"_fourcc}};
    DecoderStateParams mParams{.format = kFormat, .codecType = "aprn"_fourcc, .ticksPerFrame = kTicks};
    Recorder<Host::FrameFailure> mFailures{Host::FrameFailures()};
    const Bytes mPicture = DevelopRawPicture(kFormat, RawSampleOf(kIndex), {}, {});
};

// Pool 0, a width of 0 and an unknown DNx value are refused. The known value 1253 also fixes the
// size of a compressed frame.
TEST_F(DecoderStateTest, NeedsAPoolASizeAndAKnownDNxFlavour)
{
    EXPECT_FALSE(CreateDecoderState(mParams, 0));
    EXPECT_FALSE(CreateDecoderState({.format = {0, 8}}, kPool));
    EXPECT_FALSE(CreateDecoderState({.format = kFormat, .codecType = kCodecDNx, .codecValue = 1}, kPool));
    const auto dnx =
        CreateDecoderState({.format = {1920, 1080}, .codecType = kCodecDNx, .codecValue = 1253}, kPool);
    EXPECT_EQ(dnx->GetSettings().compressedFrameSize, 188416);
}

TEST_F(DecoderStateTest, ASynchronousFrameIsTheCallersAloneAndMayLeaveItsFormatToTheState)
{
    // The job leaves its pixel format invalid, and the state fills in its own.
    const DecodeResult result =
        MakeState()->DecodeFrame(Job({16, 8, Pixels::kInvalid}), Synchronous, nullptr);
    EXPECT_THAT(result.frame.Bytes(), testing::ElementsAreArray(mPicture));
    EXPECT_FALSE(Cached());
}

TEST_F(DecoderStateTest, AnAsynchronousDecodeOutlivesItsJobAndItsState)
{
    mDecoder.HoldDecodes();
    // The state and the job are temporaries and are gone after this statement, while the double
    // still holds the decode.
    EXPECT_TRUE(MakeState()->DecodeFrameAndRelease(Job()));
    // Blocks of the sample's size filled with 0xff are likely to land where a sample freed too
    // early had been, and would then spoil the picture.
    const std::vector<Bytes> litter(16, Bytes(RawSampleOf(0).size(), 0xff));
    EXPECT_EQ(mDecoder.GetCounts().ended, 0);

    mDecoder.CompleteOldestDecode();
    EXPECT_THAT(Cached().Bytes(), testing::ElementsAreArray(mPicture));
    EXPECT_EQ(mDecoder.GetCounts().ended, 1);
}

TEST_F(DecoderStateTest, EveryFailureOfAQueuedDecodeIsReportedOnceAndCostsNoInstance)
{
    mParams.instanceLimit = 1;
    size_t reports = 0;
    for (const Defect defect : {Defect::CannotBeMade, Defect::MadeWithAnError, Defect::RunsOutOfMemory,
                                Defect::FailsToDecode, Defect::RefusesAsync}) {
        SCOPED_TRACE(static_cast<int>(defect));
        const auto state = MakeState();
        mDecoder.SetDefect(defect);
        // The synchronous call comes first and fails for each defect except RefusesAsync. It adds
        // no report, because the count below rises by just one for each defect.
        EXPECT_EQ(state->DecodeFrame(Job(), Synchronous, nullptr).succeeded, defect == Defect::RefusesAsync);
        // FailsToDecode shows itself after the decode has been accepted, so it alone lets this
        // call succeed. The others are known before the call returns.
        EXPECT_EQ(state->DecodeFrameAndRelease(Job()), defect == Defect::FailsToDecode);
        ASSERT_EQ(mFailures.Events().size(), ++reports);
        // Frame 3 at 1000 ticks a frame gives a time of 3000.
        EXPECT_EQ(mFailures.Events().back().frameTime, kIndex * kTicks);
        EXPECT_FALSE(Cached());

        mDecoder.SetDefect(Defect::None);
        // With a limit of one, a failure that kept its instance would leave nothing for this
        // decode.
        EXPECT_TRUE(state->DecodeFrame(Job(), Synchronous, nullptr).frame);
    }
}

TEST_F(DecoderStateTest, AWithdrawnWaitEndsSilentlyWithoutAFrame)
{
    mParams.instanceLimit = 1;
    const auto state = MakeState();
    // The loan keeps the single decompressor out, so the decode below has to wait.
    const DecoderLoan loan = state->BorrowDecoder(nullptr);
    TicketSlot ticket = 0;
    // Cancelling fails until the decode is in the line, so the thread repeats it until it
    // succeeds. The ticket is declared before the thread and outlives it.
    const std::jthread withdraw([&] {
        while (!state->CancelWaitingDecode(ticket))
            std::this_thread::yield();
    });
    // A withdrawn decode counts as a success, which is why the missing frame and the empty list of
    // failures are checked as well.
    EXPECT_TRUE(state->DecodeFrame(Job(), Asynchronous, &ticket).succeeded);
    EXPECT_FALSE(Cached());
    EXPECT_TRUE(mFailures.Events().empty());
}

TEST_F(DecoderStateTest, AQueuedDecodeHoldsNoThreadAndRunsOnceADecompressorIsFree)
{
    mParams.instanceLimit = 1;
    const auto state = MakeState();
    DecoderLoan loan = state->BorrowDecoder(nullptr);
    TicketSlot ticket = 0;
    auto decode = std::async(std::launch::async,
                             [&] { return state->DecodeFrame(Job(), Asynchronous, &ticket).succeeded; });
    // The outcome is stored and checked after the decompressor has been returned. If the decode
    // did block its thread, the return would set it free and the test would fail instead of
    // hanging.
    const bool returnedAtOnce = decode.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_FALSE(Cached());

    state->ReturnDecoder(std::move(loan.decompressor));
    EXPECT_TRUE(returnedAtOnce);
    EXPECT_TRUE(decode.get());
    EXPECT_TRUE(Host::WaitWhileBusy([&] { return Cached().Bytes().size() > 0; }));
    EXPECT_THAT(Cached().Bytes(), testing::ElementsAreArray(mPicture));
    // One instance in total shows that the queued decode ran on the returned decompressor and did
    // not make its own.
    EXPECT_EQ(mDecoder.GetCounts().made, 1);
}

TEST_F(DecoderStateTest, OnlyASharedPoolLendsAcrossStatesAndSetsUpAgain)
{
    const auto decodeTwice = [&] {
        const auto state = MakeState();
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(state->DecodeFrame(Job(), Synchronous, nullptr).frame);
        const auto counts = mDecoder.GetCounts();
        return std::pair(counts.made, counts.setUps);
    };
    // The counts add up over the whole test. A private pool makes one decompressor and sets it up
    // once for both decodes.
    EXPECT_EQ(decodeTwice(), std::pair(1, 1));
    mParams.usesSharedPool = true;
    // The shared pool makes a second one and sets it up for each decode, so 1 + 2 is 3. The next
    // state borrows the same one and brings the set-ups to 5. After the release a third has to be
    // made, and the set-ups reach 7.
    EXPECT_EQ(decodeTwice(), std::pair(2, 3));
    EXPECT_EQ(decodeTwice(), std::pair(2, 5));
    ReleaseSharedDecoderPools();
    EXPECT_EQ(decodeTwice(), std::pair(3, 7));
}

TEST_F(DecoderStateTest, TheDecompressorMakesTheFrameOfAGPUFormat)
{
    Host::GetConfiguration().hasGPU = true;
    EXPECT_TRUE(MakeState()->DecodeFrame(Job({16, 8, Pixels::kProResRawGPU}), Synchronous, nullptr).frame);
    // The job asks for the GPU format, but the frame is found in the cache as BGRX float, and
    // although the decode was synchronous.
    EXPECT_TRUE(Cached({16, 8, Pixels::kBGRXFloat}));
}

TEST_F(DecoderStateTest, ACopyHoldsTheWholeSampleOrFails)
{
    DecodeJob job = Job();
    job.copyOnly = true;
    EXPECT_TRUE(MakeState()->DecodeFrame(job, Synchronous, nullptr).frame);
    EXPECT_THAT(Cached().Bytes().first(job.sample.bytes.size()), testing::ElementsAreArray(job.sample.bytes));

    // One BGRA8 pixel has room for 4 bytes, too few for the sample. Neither copy needs a
    // decompressor, so none has been made.
    job.format = {1, 1, Pixels::kBGRA8};
    EXPECT_FALSE(MakeState()->DecodeFrame(job, Synchronous, nullptr).succeeded);
    EXPECT_EQ(mDecoder.GetCounts().made, 0);
}

TEST_F(DecoderStateTest, HdrFramesAreConvertedUnlessTheJobSaysNot)
{
    mParams.hdrTransfer = HdrTransfer::PQ;
    DecodeJob job = Job();
    // The mean difference from the unconverted picture has to exceed 5 here and be exactly 0 once
    // the conversion is skipped.
    EXPECT_GT(MeanDifference(MakeState()->DecodeFrame(job, Synchronous, nullptr).frame.Bytes(), mPicture), 5);
    job.skipHdrConversion = true;
    EXPECT_EQ(MeanDifference(MakeState()->DecodeFrame(job, Synchronous, nullptr).frame.Bytes(), mPicture), 0);
}

TEST_F(DecoderStateTest, EachTransfersReferenceWhiteBecomesWhiteAndAlphaStays)
{
    // The signals of 300, 100 and 203 cd/m².
    const std::pair<HdrTransfer, uint32_t> whites[] = {
        {HdrTransfer::PQ, 0x809f9f9f}, {HdrTransfer::BT709, 0x80ffffff}, {HdrTransfer::HLG, 0x80bfbfbf}};
    for (const auto& [transfer, color] : whites) {
        for (const HostPixelFormat format : {Pixels::kBGRAFloat, Pixels::kVUYA8_709}) {
            const Frame frame = Frame::Create({2, 2, format}, {});
            const Frame shown = Frame::Create({2, 2, Pixels::kBGRA8}, {});
            ASSERT_TRUE(Renderer::Fill(frame.Picture(), color) && ConvertHdrToRec709(frame, transfer) &&
                        Renderer::Convert(frame.Picture(), shown.Picture()));
            // The first four bytes are one pixel in the order blue, green, red, alpha. The
            // tolerance leaves room for rounding, as in the trip through 8-bit VUYA.
            EXPECT_LE(MeanDifference(shown.Bytes().first(4), Bytes{255, 255, 255, 0x80}), 3);
        }
    }
}

TEST_F(DecoderStateTest, RGBFramesKeepTheirColoursThroughTheHdrConversion)
{
    // Saturated colours at half strength, which no transfer takes beyond white.
    const auto shownAfterConversion = [](HostPixelFormat format, uint32_t color, HdrTransfer transfer) {
        const Frame frame = Frame::Create({2, 2, format}, {});
        const Frame shown = Frame::Create({2, 2, Pixels::kBGRA8}, {});
        EXPECT_TRUE(Renderer::Fill(frame.Picture(), color) && ConvertHdrToRec709(frame, transfer) &&
                    Renderer::Convert(frame.Picture(), shown.Picture()));
        return Bytes(shown.Bytes().begin(), shown.Bytes().begin() + 4);
    };
    for (const uint32_t color : {0xff800000U, 0xff008000U, 0xff000080U, 0xff804000U}) {
        for (const HdrTransfer transfer : {HdrTransfer::PQ, HdrTransfer::BT709, HdrTransfer::HLG}) {
            // The float frame serves as the reference, so the test asks whether the integer
            // formats agree with it and not whether the conversion itself is right.
            const Bytes expected = shownAfterConversion(Pixels::kBGRAFloat, color, transfer);
            for (const HostPixelFormat format : {Pixels::kBGRA8, Pixels::kBGRA16})
                EXPECT_LE(MeanDifference(shownAfterConversion(format, color, transfer), expected), 1)
                    << std::hex << color << " " << static_cast<int>(transfer);
        }
    }
}

} // namespace
