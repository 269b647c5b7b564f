// Threads do to shared clips all that a host may do at once. The seed is fixed; for a long run with a new one
// each time, give the program --gtest_shuffle --gtest_repeat=N.
#include "Activity.h"
#include "HostFrames.h"
#include "KnownClip.h"
#include "ReadHooks.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <random>
#include <shared_mutex>
#include <thread>

namespace {

using namespace Testing;

// Each thread works on its own copy, so drawing needs no lock and the numbers follow from the seed
// alone, though the threads may still interleave differently.
class Dice {
public:
    explicit Dice(unsigned seed) : mEngine(seed) {}

    int32_t Below(size_t limit) { return static_cast<int32_t>(mEngine() % limit); }
    int32_t Frame() { return Below(KnownClip::kFrameCount); }

    // A few frames in a row, forwards or backwards.
    std::vector<int32_t> Run()
    {
        constexpr int32_t kLongestRun = 6;
        std::vector<int32_t> frames(1 + Below(kLongestRun));
        // The start leaves room for the whole run: six frames start at 0 to 14, so the last is at
        // most 19.
        std::iota(frames.begin(), frames.end(), Below(KnownClip::kFrameCount + 1 - frames.size()));
        if (Below(2)) std::ranges::reverse(frames);
        return frames;
    }

private:
    std::mt19937 mEngine;
};

// A host keeps its threads out of a clip while it opens or closes it, but doesn't wait for its requests.
class SharedClip {
public:
    SharedClip(const Client::Module& module, KnownClip known, bool mayFail)
        : mKnown(std::move(known)), mMayFail(mayFail), mModule(module)
    {
        Replace();
    }

    void DoSomething(Dice& dice)
    {
        constexpr int kStepsPerReopening = 16;
        if (dice.Below(kStepsPerReopening) == 0) {
            // Reopening may replace mClip and mAsync, which the other threads read under the
            // shared lock.
            const std::unique_lock lock(mMutex);
            Reopen(dice);
        } else {
            const std::shared_lock lock(mMutex);
            Use(dice);
        }
    }

    void ExpectToPlay() const
    {
        // Runs after the threads have been joined, hence without a lock. By then the faults are
        // disarmed, so mMayFail excuses nothing here.
        std::vector<int32_t> frames(KnownClip::kFrameCount);
        std::iota(frames.begin(), frames.end(), 0);
        if (mAsync) EXPECT_TRUE(mKnown.RequestFrames(*mClip, *mAsync, frames)) << mKnown.movie;
        if (mKnown.HasSound()) EXPECT_TRUE(mKnown.ReadSound(*mClip, 0, kKnownSoundLength)) << mKnown.movie;
    }

private:
    void Use(Dice& dice) const
    {
        constexpr int kStepsPerQuiet = 12;
        constexpr int kStepsPerSoundRead = 4;
        // Without video mAsync is null, so what isn't a Quiet must be a sound read. With both, a
        // quarter of the remaining steps read sound.
        if (dice.Below(kStepsPerQuiet) == 0)
            mClip->Quiet();
        else if (!mAsync || (mKnown.HasSound() && dice.Below(kStepsPerSoundRead) == 0))
            ReadSound(dice);
        else
            UseVideo(dice);
    }

    void ReadSound(Dice& dice) const
    {
        constexpr int32_t kLongestRead = 5000;
        // The position is at most 23,799 and the count at most 5,000, so a read ends within the
        // 28,800 samples known of every clip with sound.
        const int32_t position = dice.Below(kKnownSoundLength - kLongestRead);
        // The read comes before mMayFail, so it is always made. A permitted fault excuses a
        // refusal, but CheckSound still fails the test for wrong samples.
        EXPECT_TRUE(mKnown.ReadSound(*mClip, position, 1 + dice.Below(kLongestRead)) || mMayFail);
    }

    void UseVideo(Dice& dice) const
    {
        enum Step { Read, Collect, Leave, Withdraw, Look, Stop };
        // Repeated entries are weights: three steps in ten read a frame, and two each leave or
        // withdraw requests.
        constexpr Step kSteps[] = {Read, Read, Read, Collect, Leave, Leave, Withdraw, Withdraw, Look, Stop};

        const std::vector<int32_t> frames = dice.Run();
        switch (kSteps[dice.Below(std::size(kSteps))]) {
        case Read: EXPECT_TRUE(mKnown.ReadFrame(*mClip, dice.Frame()) || mMayFail) << mKnown.movie; break;
        // Another thread may cancel them, so they needn't all come.
        case Collect: mKnown.RequestFrames(*mClip, *mAsync, frames); break;
        case Leave: Initiate(frames); break;
        case Withdraw:
            // About half of the run is cancelled straight after the requests; the rest is left to
            // finish by itself.
            Initiate(frames);
            for (const int32_t index : frames)
                if (dice.Below(2)) mAsync->Cancel({index});
            break;
        case Look: CheckCachedFrames(); break;
        case Stop: EXPECT_EQ(mAsync->Stop(), HostResult::Ok); break;
        }
    }

    void Initiate(std::span<const int32_t> frames) const
    {
        for (const int32_t index : frames)
            EXPECT_EQ(mAsync->Initiate({index}), HostResult::Ok) << mKnown.movie;
    }

    void CheckCachedFrames() const
    {
        // Frames that aren't there are passed over, but one that is must be right, whichever
        // thread asked for it.
        for (int32_t index = 0; index < KnownClip::kFrameCount; ++index)
            if (const Pln::PlenarPtr frame = mAsync->Find({index})) mKnown.CheckFrame(*mClip, index, *frame);
    }

    void Reopen(Dice& dice)
    {
        switch (dice.Below(3)) {
        case 0: mClip->Quiet(); return mClip->Reopen();
        case 1: return CloseAndOpenAgain();
        default: return Replace();
        }
    }

    // The old reader's requests are still running while the new one starts on the same pool.
    void CloseAndOpenAgain()
    {
        // A failure at any of the three calls repeats them all, beginning with Close.
        Retry([this] {
            mClip->Close();
            mClip->Reopen();
            mClip->QueryInfo();
        });
        if (mKnown.HasVideo()) mAsync = std::make_unique<Client::AsyncClip>(*mClip);
    }

    void Replace()
    {
        // The AsyncClip was made from *mClip, so it goes first. The old clip itself lives until
        // the new one has opened, because the assignment destroys it last.
        mAsync.reset();
        Retry([this] { mClip = std::make_unique<Client::Clip>(mModule, mKnown.movie, mKnown.stream); });
        if (mKnown.HasVideo()) mAsync = std::make_unique<Client::AsyncClip>(*mClip);
    }

    // Ends at the latest when the other threads have stopped making faults.
    void Retry(const std::function<void()>& open) const
    {
        // The result is tested first, so mClip is dereferenced only after a successful open. An
        // open that lost the video or the sound to a fault counts as failed too.
        while (ResultOf(open) != HostResult::Ok || !mKnown.IsDescribedBy(*mClip))
            if (!mMayFail) throw std::runtime_error("can't open " + mKnown.movie.string());
    }

    const KnownClip mKnown;
    const bool mMayFail;
    const Client::Module& mModule;
    // Guards the two pointers below, not the clip's own work: under the shared lock several
    // threads call the same clip at once.
    std::shared_mutex mMutex;
    std::unique_ptr<Client::Clip> mClip;
    std::unique_ptr<Client::AsyncClip> mAsync; // null without video
};

class Stress : public KnownClipTest, public testing::WithParamInterface<std::string> {
protected:
    // These 98,304 bytes would hold six v210 frames of 96x64, at 16,384 bytes each, so a clip's 20
    // frames don't fit together.
    static constexpr size_t kFewFrames = 96 << 10;
    static constexpr size_t kFewDVBlocks = 2 << 20;

    void Run(const std::vector<std::string>& names, size_t cacheBytes, bool withFaults = false)
    {
        constexpr unsigned kThreads = 6;
        // Seed 1 gives the six threads the seeds 6 to 11 and seed 2 gives 12 to 17, so no two runs
        // share a sequence.
        const unsigned seed = GTEST_FLAG_GET(shuffle) ? testing::UnitTest::GetInstance()->random_seed() : 1;

        Host::GetFrameCache().SetBudget(cacheBytes);
        // A SharedClip holds a mutex and can't be moved; a deque builds it in place and leaves it
        // there.
        std::deque<SharedClip> clips;
        for (const std::string& name : names)
            clips.emplace_back(Module(), MakeKnownClip(name), withFaults);

        std::vector<std::jthread> threads;
        for (unsigned thread = 0; thread < kThreads; ++thread)
            threads.emplace_back(Work, std::ref(clips), Dice(seed * kThreads + thread), withFaults);
        // Destroying the jthreads joins them. This must come before the disarming, as a running
        // thread could arm a fault again.
        threads.clear();

        Host::ReadFault().Disarm();
        Host::FrameAllocationFault().Disarm();
        Host::WaitUntilIdle();
        for (const SharedClip& clip : clips)
            clip.ExpectToPlay();
    }

private:
    static void Work(std::deque<SharedClip>& clips, Dice dice, bool withFaults)
    {
        constexpr int kSteps = 70;
        constexpr int kFaultDistance = 24;
        for (int step = 0; step < kSteps && !HasFailure(); ++step) {
            Host::FaultCountdown& fault = dice.Below(2) ? Host::ReadFault() : Host::FrameAllocationFault();
            // Strikes at one of the next 24 operations. A countdown that is already running is
            // left alone, since setting it anew at each step could keep putting it off.
            if (withFaults && !fault.IsArmed()) fault.FailNth(1 + dice.Below(kFaultDistance));
            clips[dice.Below(clips.size())].DoSomething(dice);
        }
    }
};

TEST_P(Stress, OneMovieInTwoClips)
{
    // Each of the two has its own lock, so one can be closed or replaced while the other is being
    // read.
    Run({GetParam(), GetParam()}, kFewFrames);
}

INSTANTIATE_TEST_SUITE_P(Trust, Stress, testing::ValuesIn(KnownClipNames()),
                         [](const auto& test) { return test.param; });

using MixedStress = Stress;

// The alias gives these tests a suite name apart from the TEST_P ones. They have no parameter, so
// they mustn't call GetParam.
TEST_F(MixedStress, AllKindsOfClip)
{
    Run(KnownClipNames(), kFewDVBlocks);
}

TEST_F(MixedStress, AllKindsOfClipWhileReadsAndAllocationsFail)
{
    // The flag both lets Work arm the faults and makes the clips accept refusals.
    Run(KnownClipNames(), kFewDVBlocks, true);
}

} // namespace
