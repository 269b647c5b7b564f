// Whatever the host or the disk does, a selector delivers the right thing or answers with a failure, and the
// clip works again once the fault is gone. The fixture looks for leaks.
#include "Activity.h"
#include "HostFrames.h"
#include "HostSuites.h"
#include "KnownClip.h"
#include "ReadHooks.h"

#include <HostSDK/Transmit.h>

#include <algorithm>

namespace {

using namespace Testing;
namespace fs = std::filesystem;

class FaultTest : public KnownClipTest {
protected:
    // Reads here and there in every way, on past any failure. Answers whether there was none.
    static bool Exercise(const KnownClip& known, const Client::Clip& clip)
    {
        bool isFlawless = known.IsDescribedBy(clip);
        if (clip.HasVideo()) isFlawless &= ExerciseVideo(known, clip);
        if (clip.HasAudio()) isFlawless &= ExerciseSound(known, clip);
        Host::WaitUntilIdle();
        return isFlawless;
    }

    // What a fault left in the cache counts as much as what is read afresh.
    static void ExpectToWork(const KnownClip& known, Client::Clip& clip)
    {
        if (!known.IsDescribedBy(clip)) clip.QueryInfo();
        EXPECT_TRUE(Exercise(known, clip));
        Host::GetFrameCache().Flush();
        EXPECT_TRUE(Exercise(known, clip));
    }

    void ExpectNewClipToWork(const KnownClip& known)
    {
        EXPECT_TRUE(Exercise(known, Open(known.movie, known.stream)));
    }

private:
    static bool ExerciseVideo(const KnownClip& known, const Client::Clip& clip)
    {
        constexpr int32_t kRead[] = {4, 5, 19};
        constexpr int32_t kRequested[] = {10, 11, 12, 1};

        EXPECT_EQ(clip.FrameCount(), KnownClip::kFrameCount);
        bool isFlawless = true;
        for (const int32_t index : kRead)
            isFlawless &= known.ReadFrame(clip, index);
        return known.RequestFrames(clip, Client::AsyncClip(clip), kRequested) && isFlawless;
    }

    static bool ExerciseSound(const KnownClip& known, const Client::Clip& clip)
    {
        constexpr uint32_t kCount = 2000;
        constexpr int64_t kPositions[] = {kKnownSoundLength - kCount, 1000, 1000 + kCount};

        bool isFlawless = true;
        for (const int64_t position : kPositions)
            isFlawless &= known.ReadSound(clip, position, kCount);
        return isFlawless;
    }
};

class ClipFault : public FaultTest, public testing::WithParamInterface<std::string> {
protected:
    // Fails the first operation, then the second, and so on, until there are no more. The second clip finds
    // what the first has put into the media cache.
    int FailEachInTurn(Host::FaultCountdown& fault)
    {
        for (int nth = 1; !HasFailure(); ++nth) {
            SCOPED_TRACE("failing number " + std::to_string(nth));
            Host::GetFrameCache().Flush();
            fs::remove_all(mCacheFolder);

            fault.FailNth(nth);
            const auto clip = TryToOpen(mKnown);
            const bool isFlawless = clip && Exercise(mKnown, *clip);
            const auto second = TryToOpen(mKnown);
            const bool hasStruck = !fault.IsArmed();
            fault.Disarm();
            if (!hasStruck) {
                EXPECT_TRUE(isFlawless);
                return nth - 1;
            }

            if (clip) ExpectToWork(mKnown, *clip);
            if (second && mKnown.IsDescribedBy(*second)) EXPECT_TRUE(Exercise(mKnown, *second));
            ExpectNewClipToWork(mKnown);
        }
        return 0;
    }

    // Once with the file open and once with the clip quiet, so that it has to open the file as it then is.
    void DamageAndRestore(const std::function<void(const fs::path&)>& damage)
    {
        const Bytes whole = ReadBytes(mKnown.movie);
        mKnown.movie = mScratch / "copy" / mKnown.movie.filename();
        WriteBytes(mKnown.movie, whole);

        for (const bool isQuiet : {false, true}) {
            SCOPED_TRACE(isQuiet ? "quiet" : "in use");
            Client::Clip clip = Open(mKnown.movie, mKnown.stream);
            ASSERT_TRUE(isQuiet || Exercise(mKnown, clip));
            if (isQuiet) clip.Quiet();
            Host::GetFrameCache().Flush();

            damage(mKnown.movie);
            const bool isFlawless = Exercise(mKnown, clip) && Exercise(mKnown, clip);
            if (isQuiet) EXPECT_FALSE(isFlawless);
            Exercise(mKnown, clip);

            WriteBytes(mKnown.movie, whole);
            ExpectToWork(mKnown, clip);
            ExpectNewClipToWork(mKnown);
        }
    }

    KnownClip mKnown = MakeKnownClip(GetParam());
};

TEST_P(ClipFault, AnyReadFails)
{
    EXPECT_GT(FailEachInTurn(Host::ReadFault()), 0);
}

TEST_P(ClipFault, AnyAllocationFails)
{
    const int frames = FailEachInTurn(Host::FrameAllocationFault());
    const int blocks = FailEachInTurn(Host::BlockAllocationFault());
    if (mKnown.HasVideo()) EXPECT_GT(frames, 0);
    if (!Open(mKnown.movie, mKnown.stream).Settings().empty()) EXPECT_GT(blocks, 0);
}

TEST_P(ClipFault, TheFileShrinks)
{
    DamageAndRestore([](const fs::path& file) { fs::resize_file(file, fs::file_size(file) * 2 / 3); });
    DamageAndRestore([](const fs::path& file) { fs::resize_file(file, 0); });
}

TEST_P(ClipFault, TheFileVanishes)
{
    DamageAndRestore([](const fs::path& file) { fs::remove(file); });
}

INSTANTIATE_TEST_SUITE_P(Trust, ClipFault, testing::ValuesIn(KnownClipNames()),
                         [](const auto& test) { return test.param; });

struct Refusal {
    std::string suite;
    bool costsNothing; // every frame and sample must still come
};

class RefusedSuite : public FaultTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSuite, BringsNoWrongFrameOrSample)
{
    if (testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "The module remembers a refusal for the life of the process: use CTest.";

    Host::RefuseSuite(GetParam().suite);
    bool isFlawless = true;
    for (const std::string& name : KnownClipNames()) {
        const KnownClip known = MakeKnownClip(name);
        const auto clip = TryToOpen(known);
        isFlawless &= clip && Exercise(known, *clip);
    }
    EXPECT_EQ(isFlawless, GetParam().costsNothing);
}

const Refusal kRefusals[] = {
    {QpixSuite::kName, false},
    {Qpix2Suite::kName, false},
    {QpixCreator2Suite::kName, false},
    {QpixCacheSuite::kName, false},
    {AsyncFileReaderSuite::kName, false},
    {StringSuite::kName, false},
    {LegacySuite::kName, false},
    {ThreadedWorkSuite::kName, false},
    {MemoryManagerSuite::kName, true},
    {MediaAcceleratorSuite::kName, true},
    {ImporterFileManagerSuite::kName, false}, // and so the reader's frame cache
    {TimeSuite::kName, true},
    {ErrorSuite::kName, true},
    {ImporterErrorReportingSuite::kName, true},
    {UsageReportingSuite::kName, true},
    {AcceleratedRenderInvocationSuite::kName, true},
    {TransmitInvocationSuite::kName, true},
};

INSTANTIATE_TEST_SUITE_P(Trust, RefusedSuite, testing::ValuesIn(kRefusals), [](const auto& test) {
    std::string name = test.param.suite;
    std::erase(name, ' ');
    return name;
});

} // namespace
