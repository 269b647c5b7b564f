#include "HostConfiguration.h"
#include "HostFrames.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "ReadHooks.h"

#include <future>
#include <gmock/gmock.h>
#include <zebcore/Threads.h>

namespace {

using namespace Testing;
using Client::Delivery;

class FrameReading : public ImporterTest {
protected:
    static constexpr int kFrames = 60;
    static constexpr uint16_t kSide = 64; // so that no two frames share a read
    static constexpr size_t kFrameBytes = kSide * kSide * 2;

    FrameReading()
    {
        std::vector<Bytes> frames;
        for (uint8_t index = 0; index < kFrames; ++index) {
            frames.emplace_back(kFrameBytes, index);
            mAllFrames.insert(mAllFrames.end(), kFrameBytes, index);
        }
        WriteMovie(mMovie, {.tracks = {MakeVideoTrack({.width = kSide, .height = kSide}, frames)}});
    }

    // Answers the number of fallbacks.
    int64_t Play(const Client::Clip& clip)
    {
        Client::FrameReader reader(clip, Client::FrameOrder::All(kFrames), Delivery::Asynchronous);
        Bytes played;
        while (const auto delivered = reader.Next())
            std::ranges::copy(delivered->frame->Pixels(), std::back_inserter(played));
        EXPECT_TRUE(played == mAllFrames);
        return reader.Fallbacks();
    }

    const std::filesystem::path mMovie = mScratch / "numbered.mov";
    Bytes mAllFrames;
};

TEST_F(FrameReading, NoCacheIsTooSmallForAFrameThatWasAskedFor)
{
    for (const size_t budget : {size_t{0}, 20 * kFrameBytes}) {
        Host::GetFrameCache().SetBudget(budget);
        ExpectFramesInAnyOrder(mMovie, {mAllFrames});
    }
}

TEST_F(FrameReading, PlayedFramesDoNotPileUp)
{
    Play(Open(mMovie));
    EXPECT_EQ(Host::GetFrameCache().UsedBytes(), 0U);
}

TEST_F(FrameReading, ARequestThatEndsWithoutItsFrameIsMadeAgainSynchronously)
{
    for (Host::FaultCountdown* fault : {&Host::ReadFault(), &Host::FrameAllocationFault()}) {
        const Client::Clip clip = Open(mMovie);
        fault->FailNth(7);
        EXPECT_EQ(Play(clip), 1);
    }
}

TEST_F(FrameReading, AReportedFailureEndsTheWaitThoughTheHostIsBusy)
{
    zebcore::threads::Gate mayEnd;
    const auto otherWork = zebcore::threads::CreateIOBoundExecutor();
    otherWork->Post([&] { mayEnd.Wait(); });

    const Client::Clip clip = Open(mMovie);
    Host::ReadFault().FailNth(7);
    EXPECT_EQ(Play(clip), 1);
    mayEnd.Open();
    otherWork->Stop();
}

// The strict host answers a rate that is no whole number of ticks with 0 ticks and success. The request then
// went out at time 0 whatever its frame, and the importer was blamed for what it couldn't place.
TEST_F(FrameReading, ARateWithoutTicksIsTheHostsFailureNotTimeZero)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const std::filesystem::path movie = mScratch / "eleven.mov";
    WriteMovie(movie, {.tracks = {MakeVideoTrack({.width = kSide, .height = kSide},
                                                 {Bytes(kFrameBytes, 1), Bytes(kFrameBytes, 2)}, 11)}});
    const Client::Clip clip = Open(movie);
    for (const Delivery delivery : {Delivery::Synchronous, Delivery::Asynchronous}) {
        Client::FrameReader reader(clip, Client::FrameOrder::All(2), delivery);
        EXPECT_THAT([&] { reader.Next(); }, testing::ThrowsMessage<Client::ImportError>(
                                                testing::HasSubstr("no time for frames at a rate of 11/1")));
    }
}

// A request that the importer refuses brings no frame and no report of a failure, so it is read at once.
// Before, its wait lasted as long as any other work did.
TEST_F(FrameReading, ARefusedRequestIsReadSynchronouslyWithoutWaitingForOtherWork)
{
    zebcore::threads::Gate mayEnd;
    const auto otherWork = zebcore::threads::CreateIOBoundExecutor();
    otherWork->Post([&] { mayEnd.Wait(); });

    const Client::Clip clip = Open(mMovie);
    // The importer offers only its own format, and refuses a request for any other.
    Client::FrameReader reader(clip, Client::FrameOrder::All(kFrames), Delivery::Asynchronous,
                               {kSide, kSide, "v210"_pixels});
    auto next = std::async(std::launch::async, [&] { return ResultOf([&] { reader.Next(); }); });
    const bool isPrompt = next.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    mayEnd.Open();
    EXPECT_TRUE(isPrompt);
    EXPECT_NE(next.get(), HostResult::Ok);
    otherWork->Stop();
}

} // namespace
