// An object whose Run does its work on a thread of its own, as often as it is started or triggered.
#pragma once

#include "CQelMutex.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

inline constexpr uint32_t kQelNoThread = 0xFFFFFFFF;

uint32_t GetCurrentThreadIdValue();
// The first thread to call this is the main thread from then on.
void CaptureMainThreadId();
bool IsMainThread();

class CQelThread {
public:
    static constexpr uint32_t kAnyProcessor = 0;

    // Processors are numbered from 1.
    explicit CQelThread(const char* name, uint32_t processor = kAnyProcessor);
    // Waits for the thread however long it takes. By then the derived class's members are gone, so a class
    // whose Run uses them calls StopAndWait in its own destructor.
    virtual ~CQelThread();

    // True when the thread is running, newly or already.
    bool Start();
    // Has Run called once more after this moment, on the running thread or on a new one.
    void Trigger();
    // Also withdraws a trigger that hasn't been served.
    void RequestStop();
    // True when the thread has ended, and at once on the thread itself.
    bool Wait(uint32_t timeoutMs = kQelNoTimeLimit);
    void StopAndWait();

    bool IsRunning() const;
    bool IsCurrentThread() const { return mThreadId == GetCurrentThreadIdValue(); }

    // Two ways to tie a lifetime to the next run. With the first, the thread deletes this object when it
    // ends, so nobody may use it after starting it. With the second, the thread lets go of the owner instead.
    void SetDeleteOnExit();
    void SetSharedOwner(std::shared_ptr<void> owner);

protected:
    // A long Run watches the two flags below.
    virtual void Run() = 0;

    bool IsStopRequested() const { return mStopRequested; }
    bool IsTriggered() const { return mRunAgain; }

private:
    bool StartUnlessRunning(bool triggered);
    void RunUntilIdle();

    Windows::ThreadOptions mOptions;

    // Every change happens under the mutex; the atomic members may be read without it.
    mutable std::mutex mMutex;
    std::condition_variable mEnded;
    std::atomic<bool> mStopRequested = false;
    std::atomic<bool> mRunAgain = false;
    std::atomic<uint32_t> mThreadId = kQelNoThread;
    bool mRunning = false;
    bool mDeleteOnExit = false;
    std::shared_ptr<void> mSharedOwner;
    Windows::Thread mThread;
};
