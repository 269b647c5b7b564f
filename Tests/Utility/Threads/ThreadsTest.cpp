/*
 * Tests the mutexes, the process-wide locks and the thread class by having a second thread try
 * what the first one holds or has started. Elsewhere runs a piece of work on a thread of its own
 * and waits for its answer, and Worker turns a lambda into a CQelThread. Many waits have no time
 * limit, so a lost wake-up shows as a test that hangs, not as a failed comparison.
 */
#include "CQelReadWriteMutex.h"
#include "CQelThread.h"
#include "QelProcessLocks.h"
#include "QelTesting.h"

#include <future>
#include <latch>
#include <set>

#include <sched.h>

namespace {

using Testing::WaitUntil;

template <class Work>
auto Elsewhere(Work work)
{
    // The async policy is essential: deferred work would run on the calling thread, which may take
    // a recursive lock again, and the checks on other threads would prove nothing.
    return std::async(std::launch::async, work).get();
}

class Worker final : public CQelThread {
public:
    using CQelThread::IsStopRequested;

    explicit Worker(std::function<void(Worker&)> work, uint32_t processor = kAnyProcessor)
        : CQelThread("Worker", processor), mWork(std::move(work))
    {}
    // Stops the thread here and not in the base class, because mWork is destroyed before the base
    // destructor runs and Run may still be using it.
    ~Worker() override { StopAndWait(); }

private:
    void Run() override { mWork(*this); }

    std::function<void(Worker&)> mWork;
};

TEST(Mutex, IsRecursiveForItsHolderAndClosedToOthers)
{
    CQelMutex mutex;
    const auto othersGetIt = [&](uint32_t timeoutMs) {
        return Elsewhere([&] { return CQelMutexLock(mutex, timeoutMs).IsLocked(); });
    };
    ASSERT_TRUE(mutex.Lock() && mutex.Lock(0));
    // Two locks need two unlocks, so after this one the mutex is still closed to others, whether
    // they wait or not.
    mutex.Unlock();
    EXPECT_FALSE(othersGetIt(0));
    EXPECT_FALSE(othersGetIt(5));
    mutex.Unlock();
    EXPECT_TRUE(othersGetIt(0));
}

TEST(Mutex, PassesOnWhenItsHoldersThreadEnds)
{
    CQelMutex mutex;
    // The thread ends without unlocking, and the mutex must not stay closed because of it.
    Elsewhere([&] { mutex.Lock(); });
    EXPECT_TRUE(CQelMutexLock(mutex).IsLocked());
    EXPECT_TRUE(Elsewhere([&] { return CQelMutexLock(mutex, 0).IsLocked(); }));
}

// Each of the 27 is a lock of its own: held all at once by one thread, each is closed to every other.
TEST(Mutex, TheProcessWideLocksAreTwentySevenApart)
{
    std::vector<CQelMutex*> locks;
    for (CQelMutex& lock : QelStandaloneLocks())
        locks.push_back(&lock);
    for (CQelLockTable& table : QelLockTables())
        for (CQelMutex& lock : table)
            locks.push_back(&lock);
    ASSERT_EQ(locks.size(), 27U);
    EXPECT_EQ(std::set(locks.begin(), locks.end()).size(), 27U);
    // Two calls have to give the same object, since a lock handed out as a copy would keep nobody
    // out.
    EXPECT_EQ(&QelStandaloneLocks()[0], &QelStandaloneLocks()[0]);

    for (size_t held = 0; held < locks.size(); ++held) {
        ASSERT_TRUE(locks[held]->Lock(0));
        const auto othersFree = [&] {
            int free = 0;
            for (CQelMutex* lock : locks)
                if (lock->Lock(0)) {
                    // Released at once, so that the count leaves no lock with the helper thread.
                    lock->Unlock();
                    ++free;
                }
            return free;
        };
        EXPECT_EQ(Elsewhere(othersFree), 26) << held;
        locks[held]->Unlock();
    }
}

TEST(Thread, StartsOnceAndRunsAgainWhenTriggered)
{
    std::atomic<int> runs = 0;
    std::latch go(1);
    Worker worker([&](Worker& self) {
        // Waiting for itself must return true at once, or the thread would block for good.
        EXPECT_TRUE(self.IsCurrentThread() && self.Wait());
        ++runs;
        go.wait();
    });
    // The second Start also succeeds but adds no run, as the final count shows.
    EXPECT_TRUE(worker.Start() && worker.Start());
    WaitUntil([&] { return runs == 1; });
    EXPECT_FALSE(worker.IsCurrentThread());
    EXPECT_FALSE(worker.Wait(1));
    // Two triggers during the first run merge into a single further run, which makes 2 and not 3.
    // The latch holds the first run open until both have been given.
    worker.Trigger();
    worker.Trigger();
    go.count_down();
    EXPECT_TRUE(worker.Wait());
    EXPECT_EQ(runs, 2);
}

TEST(Thread, NeverLosesATriggerThatMeetsItsEnd)
{
    std::atomic<int> asked = 0;
    std::atomic<int> seen = 0;
    Worker worker([&](Worker&) {
        seen = asked.load();
        seen.notify_one();
    });
    for (int round = 1; round <= 500; ++round) {
        asked = round;
        worker.Trigger();
        // Sleeps until the value differs from the previous round's. The next trigger therefore
        // comes just as the run is ending, the moment at which one could be lost.
        seen.wait(round - 1);
    }
}

TEST(Thread, DestructionStopsItAndOutwaitsASlowRun)
{
    // A plain int is enough, because it is read only after the destructor has waited for the
    // thread.
    int runs = 0;
    {
        std::latch started(1);
        Worker worker([&](Worker& self) {
            started.count_down();
            WaitUntil([&] { return self.IsStopRequested(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++runs;
        });
        worker.Start();
        // Makes sure the run has begun before the worker is destroyed; a stop that came earlier
        // could leave runs at 0.
        started.wait();
        // This trigger is pending when the stop comes, and must not lead to a second run.
        worker.Trigger();
    }
    EXPECT_EQ(runs, 1);
}

TEST(Thread, DeletesItselfOrLetsGoOfItsOwner)
{
    for (const bool shared : {false, true}) {
        std::weak_ptr<int> alive;
        // The worker's callable keeps the only lasting reference to the token, so the weak pointer
        // expires when the worker is destroyed. The worker may be gone at any time after Start and
        // is not touched again.
        auto* worker = new Worker([token = [&] {
            auto made = std::make_shared<int>();
            alive = made;
            return made;
        }()](Worker&) {});
        worker->SetDeleteOnExit();
        if (shared) worker->SetSharedOwner(std::shared_ptr<Worker>(worker));
        worker->Start();
        WaitUntil([&] { return alive.expired(); });
    }
}

TEST(Thread, IsPinnedByANumberFromOneThatWraps)
{
    const int usable = sched_getcpu();
    if (usable >= 64) GTEST_SKIP() << "Only the first 64 processors can be named";
    // sched_getcpu counts from 0, the worker's number from 1 and round again after 64: for
    // processor 3, both 4 and 68 have to pin the thread to it.
    for (const uint32_t number : {usable + 1, usable + 65}) {
        cpu_set_t allowed{};
        Worker worker([&](Worker&) { sched_getaffinity(0, sizeof allowed, &allowed); }, number);
        worker.Start();
        worker.Wait();
        EXPECT_TRUE(CPU_COUNT(&allowed) == 1 && CPU_ISSET(usable, &allowed)) << number;
    }
}

TEST(Thread, TheFirstToAskStaysTheMainOne)
{
    CaptureMainThreadId();
    EXPECT_FALSE(Elsewhere([] {
        CaptureMainThreadId();
        return IsMainThread();
    }));
    EXPECT_TRUE(IsMainThread());
}

TEST(ReadWriteMutex, CountsReadLocksAndLetsTheOnlyReaderWrite)
{
    CQelReadWriteMutex mutex;
    const auto othersCanWrite = [&] {
        return Elsewhere([&] { return mutex.LockWrite(3) && (mutex.UnlockWrite(), true); });
    };
    const auto othersCanRead = [&] {
        return Elsewhere([&] { return mutex.LockRead(0) && (mutex.UnlockRead(), true); });
    };
    ASSERT_TRUE(mutex.LockRead() && mutex.LockRead());
    EXPECT_TRUE(othersCanRead());

    // Succeeds despite the two read locks, as both belong to this thread and nobody else is
    // reading.
    ASSERT_TRUE(mutex.LockWrite(0));
    EXPECT_FALSE(othersCanRead());
    mutex.UnlockWrite();

    mutex.UnlockRead();
    EXPECT_FALSE(othersCanWrite());
    mutex.UnlockRead();
    // One unlock more than there were read locks: it must not upset the count, and writing has to
    // stay possible.
    mutex.UnlockRead();
    EXPECT_TRUE(othersCanWrite());
}

TEST(ReadWriteMutex, ReadersNeverSeeHalfAWrite)
{
    CQelReadWriteMutex mutex;
    int first = 0;
    int second = 0;
    Testing::OnThreads(4, [&](int) {
        for (int round = 0; round < 50; ++round) {
            mutex.LockWrite();
            ++first;
            // Yielding between the two increments gives the other threads a chance to catch the
            // values apart if the lock let them in.
            std::this_thread::yield();
            ++second;
            mutex.UnlockWrite();
            mutex.LockRead();
            EXPECT_EQ(first, second);
            mutex.UnlockRead();
        }
    });
    // 4 threads of 50 rounds each; a lost increment would leave fewer.
    EXPECT_EQ(second, 200);
}

} // namespace
