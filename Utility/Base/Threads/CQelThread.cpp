/*
 * Calls an object's Run on a thread of its own and repeats it as long as triggers arrive. Start
 * and Trigger meet in StartUnlessRunning, which starts a thread on RunUntilIdle or, when one is
 * running, leaves a trigger's mark in mRunAgain for its loop. mMutex guards this state but is free
 * while Run works, so other threads can trigger, stop or wait in the meantime.
 */
#include "CQelThread.h"

#include <utility>

namespace {

constexpr uint32_t kProcessorsInGroup = 64;

std::atomic<uint32_t> gMainThreadId = kQelNoThread;

} // namespace

uint32_t GetCurrentThreadIdValue()
{
    return Windows::CurrentThreadID();
}

void CaptureMainThreadId()
{
    uint32_t unknown = kQelNoThread;
    // Only the first caller finds kQelNoThread here; a later exchange fails and changes nothing.
    gMainThreadId.compare_exchange_strong(unknown, GetCurrentThreadIdValue());
}

bool IsMainThread()
{
    return gMainThreadId == GetCurrentThreadIdValue();
}

CQelThread::CQelThread(const char* name, uint32_t processor) : mOptions{.name = name}
{
    // Processor 1 becomes index 0, and numbers past 64 wrap round: 65 is index 0 again.
    if (processor != kAnyProcessor) mOptions.processor = (processor - 1) % kProcessorsInGroup;
}

CQelThread::~CQelThread()
{
    StopAndWait();
}

bool CQelThread::Start()
{
    return StartUnlessRunning(false);
}

void CQelThread::Trigger()
{
    StartUnlessRunning(true);
}

bool CQelThread::StartUnlessRunning(bool triggered)
{
    Windows::Thread previous; // its last steps are waited for outside the lock
    const std::lock_guard lock(mMutex);
    if (mRunning) {
        if (triggered) mRunAgain = true;
        return true;
    }
    mStopRequested = false;
    previous = std::exchange(mThread, Windows::Thread::Start(mOptions, [this] { RunUntilIdle(); }));
    // The new thread has to get mMutex in RunUntilIdle first, so it can't report its end before
    // this line says that it runs.
    mRunning = bool(mThread);
    return mRunning;
}

void CQelThread::RequestStop()
{
    const std::lock_guard lock(mMutex);
    mStopRequested = true;
    mRunAgain = false;
}

bool CQelThread::Wait(uint32_t timeoutMs)
{
    // The thread would wait here for its own end and never reach it.
    if (IsCurrentThread()) return true;
    Windows::Thread ended; // joined as it goes, outside the lock
    std::unique_lock lock(mMutex);
    const auto hasEnded = [this] { return !mRunning; };
    if (timeoutMs == kQelNoTimeLimit)
        mEnded.wait(lock, hasEnded);
    else if (!mEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasEnded))
        return false;
    ended = std::move(mThread);
    return true;
}

void CQelThread::StopAndWait()
{
    RequestStop();
    Wait();
}

bool CQelThread::IsRunning() const
{
    const std::lock_guard lock(mMutex);
    return mRunning;
}

void CQelThread::SetDeleteOnExit()
{
    const std::lock_guard lock(mMutex);
    mDeleteOnExit = true;
}

void CQelThread::SetSharedOwner(std::shared_ptr<void> owner)
{
    const std::lock_guard lock(mMutex);
    mSharedOwner.swap(owner);
}

void CQelThread::RunUntilIdle()
{
    // Either may destroy this object, so they go last, after the lock.
    std::shared_ptr<void> owner;
    std::unique_ptr<CQelThread> self;

    // The last look for a trigger and the end of running are one step, or a trigger could fall between them.
    std::unique_lock lock(mMutex);
    mThreadId = GetCurrentThreadIdValue();
    do {
        mRunAgain = false;
        lock.unlock();
        Run();
        lock.lock();
        // A stop counts for one run only; a trigger that came after it gets a run with the flag
        // clear.
        mStopRequested = false;
    } while (mRunAgain);

    owner = std::move(mSharedOwner);
    if (!owner && mDeleteOnExit) self.reset(this);
    mThreadId = kQelNoThread;
    mRunning = false;
    mEnded.notify_all();
}
