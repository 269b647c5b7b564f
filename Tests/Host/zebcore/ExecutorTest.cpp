/*
 * Checks task order, thread limits, stopping and joining in the executors, and the time-out of the
 * recursive mutex. Gates and latches hold tasks at known points, so most checks don't depend on
 * timing; where something must not happen, the test waits 20 milliseconds for it. A gate that
 * holds a task has to be opened before the executor is stopped or joined, or the test would wait
 * for ever.
 */
#include "Activity.h"
#include "Spread.h"

#include <zebcore/Config.h>
#include <zebcore/Threads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <numeric>
#include <thread>

using namespace zebcore::threads;

TEST(Executors, OneThreadRunsTasksInOrderAndStopWaitsForThem)
{
    // With one thread, ran needs no lock: tasks append one after another, and the test reads it
    // only after Stop has waited for them.
    const ExecutorPtr executor = CreateSubExecutor(CreateIOBoundExecutor(), 1);
    std::vector<int> expected(500), ran;
    std::iota(expected.begin(), expected.end(), 0);

    // The second round shows that an executor takes tasks again after Stop.
    for (int round = 0; round < 2; ++round) {
        ran.clear();
        for (const int number : expected)
            executor->Post([&ran, number] { ran.push_back(number); });
        executor->Stop();
        EXPECT_EQ(ran, expected);
    }
}

TEST(Executors, ASubExecutorUsesAllItsThreadsAndNoMore)
{
    constexpr int kThreads = 3;
    const ExecutorPtr executor = CreateSubExecutor(CreateIOBoundExecutor(), kThreads);
    std::latch allBusy(kThreads);
    Gate tooMany;
    Gate release;
    std::atomic<int> started = 0;

    for (int task = 0; task < 2 * kThreads; ++task) {
        executor->Post([&] {
            // Only the first three tasks count the latch down, since going below zero is
            // undefined; a fourth that starts while they are held opens tooMany instead.
            if (++started <= kThreads)
                allBusy.count_down();
            else
                tooMany.Open();
            release.Wait();
        });
    }
    allBusy.wait();
    EXPECT_FALSE(tooMany.Wait(std::chrono::milliseconds(20))) << "a task started with every thread busy";
    EXPECT_EQ(started, kThreads);

    // Frees the three held threads, which then run the other three tasks before Stop returns.
    release.Open();
    executor->Stop();
    EXPECT_EQ(started, 2 * kThreads);
}

TEST(Executors, ATaskMayThrowOrStopAndDropItsOwnExecutor)
{
    ExecutorPtr executor = CreateSubExecutor(CreateIOBoundExecutor(), 1);
    Gate dropped;
    std::atomic<bool> finished = false;

    // The only thread must survive this exception, as the next task needs it.
    executor->Post([] { throw std::runtime_error("a task's own fault"); });
    // The task holds its own reference and waits until the test's is gone, so Stop runs on the
    // executor's own thread and the last reference goes with the task.
    executor->Post([&, lastReference = executor] {
        dropped.Wait();
        lastReference->Stop();
        finished = true;
    });
    executor.reset();
    dropped.Open();

    // The condition never holds, so false means that the host ran out of work, by which time the
    // task must have finished.
    EXPECT_FALSE(Host::WaitWhileBusy([] { return false; }));
    EXPECT_TRUE(finished);
}

TEST(Executors, AWaiterWakesOnProgressWhileWorkGoesOn)
{
    const ExecutorPtr executor = CreateIOBoundExecutor();
    Gate seen;
    std::atomic<bool> delivered = false;
    executor->Post([&] {
        delivered = true;
        Host::NotifyProgress();
        seen.Wait();
    });

    // The task is still held by seen here, so the waiter must have been woken by the progress
    // notice and not by the end of the work.
    EXPECT_TRUE(Host::WaitWhileBusy([&] { return delivered.load(); }));
    seen.Open();
    executor->Stop();
}

TEST(Executors, AllThreadsShareOutEachIndexOnce)
{
    std::vector<int> calls(1000);
    // Plain ints suffice because each index goes to one thread only; a repeated index would show
    // as a 2.
    AsyncExecuteTaskOnAllThreads(*GetCPUBoundExecutor(), calls.size(), [&](size_t index) { ++calls[index]; });
    EXPECT_EQ(calls, std::vector<int>(calls.size(), 1));
}

// Work started on one thread and joined on another: the join waits for the part that a helper still does.
TEST(Spread, AJoinWaitsForTheHelpersPartsAndEachPartIsDoneOnce)
{
    const ExecutorPtr executor = CreateIOBoundExecutor();
    std::vector<std::atomic<int>> calls(2);
    std::latch helping(1);
    Gate release;
    // The first part to run takes the true value. That is the helper's, because the joiner starts
    // only after helping has been counted down.
    std::atomic<bool> isHelperPart = true;
    const auto spread = Spread::Start(*executor, calls.size(), 1, [&](size_t part) noexcept {
        if (isHelperPart.exchange(false)) {
            helping.count_down();
            release.Wait();
        }
        ++calls[part];
    });
    helping.wait();

    Gate joined;
    std::thread joiner([&] {
        spread->Join();
        joined.Open();
    });
    // The joiner can do the other part at once, but has to wait for the one held by release.
    EXPECT_FALSE(joined.Wait(std::chrono::milliseconds(20)))
        << "the join ended with the helper's part undone";
    release.Open();
    joiner.join();
    // A sum of 2 with calls[0] at 1 means that each part was done once, whoever did it.
    EXPECT_EQ(calls[0] + calls[1], 2);
    EXPECT_EQ(calls[0], 1);
}

// An executor that takes no task: whoever joins does every part.
TEST(Spread, HelpersThatCantBePostedLeaveTheirPartsToTheJoiner)
{
    struct Refusing final : Executor {
        void Post(Task /*task*/) override { throw std::runtime_error("no thread to be had"); }
        void Stop() override {}
        int ThreadCount() const override { return 4; }
    } refusing;
    std::vector<int> calls(7);
    // Four threads and seven parts allow three helpers; a single part is left to the joiner alone.
    ASSERT_EQ(Spread::HelpersFor(refusing, calls.size()), 3U);
    EXPECT_EQ(Spread::HelpersFor(refusing, 1), 0U);
    // Start must swallow the exception from Post. All parts then run on this thread, so calls
    // needs no atomics.
    Spread::Start(refusing, calls.size(), 3, [&](size_t part) noexcept { ++calls[part]; })->Join();
    EXPECT_EQ(calls, std::vector<int>(calls.size(), 1));
}

TEST(RecursiveMutex, AWaitLongerThanTheTimeOutFailsAndNamesItsSite)
{
    zebcore::threads::RecursiveMutex mutex;
    mutex.lock(1, nullptr);
    mutex.lock(1, nullptr); // again on the same thread
    std::thread other([&mutex] {
        try {
            mutex.lock(20, "Waiter::Wait");
            ADD_FAILURE() << "the lock was taken twice";
        } catch (const zebcore::config::HostError& error) {
            EXPECT_NE(std::string(error.what()).find("Waiter::Wait"), std::string::npos) << error.what();
        }
    });
    // Joined before the unlocks, so the mutex is held throughout the other thread's attempt. Two
    // locks need two unlocks.
    other.join();
    mutex.unlock();
    mutex.unlock();
}
