// Locks, gates and executors. The importer starts no thread of its own: all its work runs on these.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zebcore::threads {

inline constexpr std::chrono::hours kGateTimeout{24};

// Locking throws when the time-out passes first, so that a deadlock becomes a failed selector; the site text,
// which may be null, names the caller in that report.
class RecursiveMutex {
public:
    void lock(uint32_t timeoutMilliseconds, const char* site);
    bool try_lock() { return mMutex.try_lock(); }
    void unlock() { mMutex.unlock(); }

private:
    std::recursive_timed_mutex mMutex;
};

// Starts closed, and lets every waiter through while it is open. A waiter may destroy it as soon as its
// wait returns.
class Gate {
public:
    void Open();
    void Close();
    // False when the time-out passed first.
    bool Wait(std::chrono::nanoseconds timeout = kGateTimeout);

private:
    std::mutex mMutex;
    std::condition_variable mOpened;
    bool mIsOpen = false;
};

class OpenOnceGate : private Gate {
public:
    using Gate::Open;
    using Gate::Wait;
};

// Starts tasks in the order posted. Threads are started when tasks need them. Letting go of an executor
// never waits, even in one of its own tasks, and what was posted still runs.
class Executor {
public:
    using Task = std::function<void()>;

    virtual ~Executor() = default;

    virtual void Post(Task task) = 0;
    // Waits until every task but the caller's own has run and been destroyed. Takes tasks again afterwards.
    virtual void Stop() = 0;
    virtual int ThreadCount() const = 0;
};
using ExecutorPtr = std::shared_ptr<Executor>;

inline constexpr int kDefaultThreadCount = -1;

// The process's shared executor, with one thread a processor.
ExecutorPtr GetCPUBoundExecutor();
// Executors with threads of their own; the I/O-bound one is for tasks that wait.
ExecutorPtr CreateCPUBoundExecutor();
ExecutorPtr CreateIOBoundExecutor();
// Runs at most threadCount of its tasks at a time on the parent's threads.
ExecutorPtr CreateSubExecutor(ExecutorPtr parent, int threadCount);

// Calls task(0) to task(count - 1) on the executor's threads and the calling one, and waits for them all.
void AsyncExecuteTaskOnAllThreads(Executor& executor, size_t count, const std::function<void(size_t)>& task);

} // namespace zebcore::threads

namespace zebcore::utility {

int CPUCount();
int CPUCount_PhysicalCore();

// A task that does nothing once the function's owner has let go of it.
inline threads::Executor::Task MakeWeakPtrConditionalFunction(std::weak_ptr<std::function<void()>> function)
{
    return [function = std::move(function)] {
        if (const auto alive = function.lock()) (*alive)();
    };
}

} // namespace zebcore::utility
