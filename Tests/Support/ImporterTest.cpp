/*
 * Drives the module the way a host does and holds its frames against ffmpeg's decode. A test opens
 * clips through the fixture, which loads the module on first use; a reader delivers frames in
 * several orders, and one FrameJudge compares them across all passes. The host's state is global
 * to the process, so the fixture resets it at the end, after it has checked that nothing is left
 * alive.
 */
#include "ImporterTest.h"

#include "Activity.h"
#include "BuildFolder.h"
#include "DescriptionHooks.h"
#include "Ffmpeg.h"
#include "HostConfiguration.h"
#include "HostFrames.h"
#include "HostSuites.h"
#include "ReadHooks.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace Testing {

namespace {

using Client::Delivery;

struct NamedOrder {
    std::string name;
    std::vector<int32_t> frames;
};

// Needs at least one frame, because the shuffled order reads its first and last entries; the
// caller asserts that.
std::vector<NamedOrder> OrdersOf(int32_t frameCount)
{
    constexpr unsigned kSeed = 24;
    std::vector<int32_t> forwards(frameCount);
    std::iota(forwards.begin(), forwards.end(), 0);

    // With a frame that comes twice in a row, and one that comes back much later.
    std::vector<int32_t> shuffled = forwards;
    // A fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(kSeed));
    // The order 2 0 1 becomes 2 0 1 1 2. The list holds copies, so the growing vector doesn't
    // disturb them.
    shuffled.insert(shuffled.end(), {shuffled.back(), shuffled.front()});
    return {
        {"forwards", forwards}, {"backwards", {forwards.rbegin(), forwards.rend()}}, {"shuffled", shuffled}};
}

Bytes ComparableBytes(const Pln::Plenar& frame, HostPixelFormat format)
{
    if (format == HostPixelFormat::Any) return Client::TopDownBytes(frame);
    const Pln::PlenarPtr converted = Client::ConvertFrame(frame, format);
    // A failed conversion gives no bytes, which then fails the judge's comparison instead of
    // crashing.
    return converted ? Client::TopDownBytes(*converted) : Bytes{};
}

// Holds a frame against the expected one the first time, and against itself from then on.
class FrameJudge {
public:
    // Keeps a reference, so the expected frames must outlive the judge.
    FrameJudge(const ExpectedFrames& expected, int32_t frameCount) : mExpected(expected), mSeen(frameCount) {}

    void Judge(const Client::DeliveredFrame& delivered)
    {
        const auto& [index, frame] = delivered;
        Bytes bytes = ComparableBytes(*frame, mExpected.comparedAs);
        // An empty entry means that the frame hasn't been seen yet. A repeat has to match exactly,
        // without the tolerance, since neither order nor delivery may change a frame.
        if (!mSeen[index].empty()) {
            EXPECT_TRUE(bytes == mSeen[index]) << "frame " << index << " isn't what it was before";
            return;
        }
        // Checks the frame count and size at once: 10 frames of 100 bytes need 1000 expected
        // bytes. It also keeps the span below in range.
        ASSERT_EQ(bytes.size() * mSeen.size(), mExpected.bytes.size()) << mSeen.size() << " frames";
        const auto wanted = std::span(mExpected.bytes).subspan(index * bytes.size(), bytes.size());
        EXPECT_LE(MeanDifference(bytes, wanted), mExpected.tolerance) << "frame " << index;
        // Kept even when the difference was too large, so a wrong frame is reported once and not
        // again in each pass.
        mSeen[index] = std::move(bytes);
    }

private:
    const ExpectedFrames& mExpected;
    std::vector<Bytes> mSeen;
};

void ResetHost()
{
    Host::GetConfiguration() = {};
    Host::GetFrameCache().SetBudget(Host::FrameCache::kDefaultBudget);
    Host::SetMediaCacheFolder({});
    Host::OfferAllSuites();
    // A countdown left armed would strike in the next test of the same process.
    for (Host::FaultCountdown* fault : {&Host::ReadFault(), &Host::FrameAllocationFault(),
                                        &Host::BlockAllocationFault(), &Host::DescriptionCopyFault()})
        fault->Disarm();
}

} // namespace

ImporterTest::ImporterTest()
{
    Host::SetMediaCacheFolder(mCacheFolder);
}

ImporterTest::~ImporterTest()
{
    // The order matters: the module lets go of what it holds, pending work finishes, and the cache
    // drops its frames. Only then does a count above zero mean a leak.
    mModule.reset();
    Host::WaitUntilIdle();
    Host::GetFrameCache().Flush();
    EXPECT_EQ(Host::LiveFrameCount(), 0);
    EXPECT_EQ(Host::LiveBlockCount(), 0);
    EXPECT_EQ(Host::LiveStringCount(), 0);
    ResetHost();
}

const Client::Module& ImporterTest::Module()
{
    if (!mModule) mModule.emplace(ModulePath());
    return *mModule;
}

void ImporterTest::ExpectFramesInAnyOrder(const std::filesystem::path& movie, const ExpectedFrames& expected)
{
    const int32_t frameCount = Open(movie).FrameCount();
    // A count of zero would leave nothing to compare, so it fails here and shows the call's
    // result.
    ASSERT_GT(frameCount, 0) << "the information call answers " << static_cast<int>(Open(movie).InfoResult());

    FrameJudge judge(expected, frameCount);
    for (const auto& [name, frames] : OrdersOf(frameCount)) {
        // Three orders in two deliveries make six passes, all before the same judge.
        for (const Delivery delivery : {Delivery::Synchronous, Delivery::Asynchronous}) {
            SCOPED_TRACE(name + (delivery == Delivery::Synchronous ? ", synchronously" : ", asynchronously"));
            const Client::Clip clip = Open(movie);
            Client::FrameReader reader(clip, Client::FrameOrder(frames), delivery, expected.request);
            // A fatal failure only returns from Judge itself; this macro ends the whole check as
            // well.
            while (const auto delivered = reader.Next())
                ASSERT_NO_FATAL_FAILURE(judge.Judge(*delivered));
            if (name == "forwards") EXPECT_EQ(reader.Fallbacks(), 0);
        }
    }
}

void ImporterTest::ExpectFramesInAnyOrder(const VideoCase& clip)
{
    const std::filesystem::path movie = GeneratedClip(clip.name + ".mov", clip.encode);
    // Passthrough stops ffmpeg from repeating or dropping frames to even out the timing, which
    // would shift the frames against the movie's own.
    Bytes bytes = FfmpegOutput(movie, "-map 0:v:0 -vsync passthrough " + clip.decode + " -f rawvideo");
    ExpectFramesInAnyOrder(movie,
                           {std::move(bytes), {.pixelFormat = clip.format}, clip.comparedAs, clip.tolerance});
}

HostResult ResultOf(const std::function<void()>& call)
{
    // Only an ImportError becomes a result; other exceptions pass through to the test.
    try {
        call();
        return HostResult::Ok;
    } catch (const Client::ImportError& error) {
        // Success without a frame must not pass for success.
        return error.Result() == HostResult::Ok ? HostResult::Error : error.Result();
    }
}

} // namespace Testing
