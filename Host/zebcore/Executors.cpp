#include "Activity.h"
#include "Spread.h"

#include <zebcore/Debug.h>
#include <zebcore/Threads.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace zebcore::threads {

namespace {

using Task = Executor::Task;

// An executor's waiting tasks. Its workers share it, so it outlives the executor.
class TaskQueue {
public:
    std::mutex mutex;

    // These three need the lock.
    size_t WaitingCount() const { return mWaiting.size(); }

    void Push(Task task)
    {
        mWaiting.push_back(std::move(task));
        ++mUnfinished;
        Host::BeginActivity();
    }

    // Unlocks while the task runs and while it is destroyed, since both may post or drop the executor.
    void RunOldest(std::unique_lock<std::mutex>& lock)
    {
        Task task = std::move(mWaiting.front());
        mWaiting.pop_front();
        lock.unlock();
        const RunningTask running{this, tInnermost};
        tInnermost = &running;
        RunAndDestroy(std::move(task));
        tInnermost = running.outer;
        lock.lock();
        --mUnfinished;
        mTaskFinished.notify_all();
        Host::EndActivity();
    }

    void WaitForOthers()
    {
        ptrdiff_t ownTasks = 0;
        for (const RunningTask* running = tInnermost; running; running = running->outer)
            ownTasks += running->queue == this ? 1 : 0;
        std::unique_lock lock(mutex);
        mTaskFinished.wait(lock, [&] { return mUnfinished <= ownTasks; });
    }

private:
    static void RunAndDestroy(Task&& posted)
    {
        try {
            std::exchange(posted, nullptr)();
        } catch (const std::exception& exception) {
            logging::LogException(exception, "A background task failed");
        }
    }

    // The queues whose tasks this thread is inside, innermost first: a sub-executor's and those of its
    // parents. The links live on the stacks of the turns that run them, so that a thread's own state holds no
    // memory that could outlive a task: worker threads are never joined, and still run when the process
    // exits.
    struct RunningTask {
        const TaskQueue* queue;
        const RunningTask* outer;
    };
    static inline constinit thread_local const RunningTask* tInnermost = nullptr;

    std::deque<Task> mWaiting;
    ptrdiff_t mUnfinished = 0;
    std::condition_variable mTaskFinished;
};

class ThreadPool final : public Executor {
public:
    explicit ThreadPool(int threadLimit) : mThreadLimit(threadLimit) {}

    ~ThreadPool() override
    {
        const std::scoped_lock lock(mState->mutex);
        mState->isAbandoned = true;
        mState->taskPosted.notify_all();
    }

    void Post(Task task) override
    {
        const std::scoped_lock lock(mState->mutex);
        if (mState->WaitingCount() >= mState->idleThreads && mStartedThreads < mThreadLimit) {
            std::thread(Work, mState).detach();
            ++mStartedThreads;
        }
        mState->Push(std::move(task));
        mState->taskPosted.notify_one();
    }

    void Stop() override { mState->WaitForOthers(); }
    int ThreadCount() const override { return mThreadLimit; }

private:
    struct State : TaskQueue {
        std::condition_variable taskPosted;
        size_t idleThreads = 0;
        bool isAbandoned = false;
    };

    static void Work(const std::shared_ptr<State>& state)
    {
        std::unique_lock lock(state->mutex);
        for (;;) {
            ++state->idleThreads;
            state->taskPosted.wait(lock, [&] { return state->WaitingCount() > 0 || state->isAbandoned; });
            --state->idleThreads;
            if (state->WaitingCount() == 0) return;
            state->RunOldest(lock);
        }
    }

    const int mThreadLimit;
    int mStartedThreads = 0;
    const std::shared_ptr<State> mState = std::make_shared<State>();
};

class SubExecutor final : public Executor {
public:
    SubExecutor(ExecutorPtr parent, int threadCount)
    {
        mState->threadLimit = threadCount > 0 ? threadCount : parent->ThreadCount();
        mState->parent = std::move(parent);
    }

    void Post(Task task) override
    {
        const std::scoped_lock lock(mState->mutex);
        mState->Push(std::move(task));
        RequestTurn(mState);
    }

    void Stop() override { mState->WaitForOthers(); }
    int ThreadCount() const override { return std::min(mState->threadLimit, mState->parent->ThreadCount()); }

private:
    struct State : TaskQueue {
        ExecutorPtr parent;
        int threadLimit = 0;
        int turns = 0;           // posted to the parent and not yet over
        size_t waitingTurns = 0; // those that haven't taken their task yet
    };

    static void RequestTurn(const std::shared_ptr<State>& state)
    {
        if (state->turns == state->threadLimit || state->waitingTurns == state->WaitingCount()) return;
        state->parent->Post([state] { TakeTurn(state); });
        ++state->turns;
        ++state->waitingTurns;
    }

    // One task a turn, so that a busy sub-executor doesn't starve the parent's other users.
    static void TakeTurn(const std::shared_ptr<State>& state)
    {
        std::unique_lock lock(state->mutex);
        --state->waitingTurns;
        state->RunOldest(lock);
        --state->turns;
        RequestTurn(state);
    }

    const std::shared_ptr<State> mState = std::make_shared<State>();
};

} // namespace

ExecutorPtr GetCPUBoundExecutor()
{
    static const ExecutorPtr shared = CreateCPUBoundExecutor();
    return shared;
}

ExecutorPtr CreateCPUBoundExecutor()
{
    return std::make_shared<ThreadPool>(utility::CPUCount());
}

ExecutorPtr CreateIOBoundExecutor()
{
    constexpr int kLeastThreads = 8;
    return std::make_shared<ThreadPool>(std::max(utility::CPUCount(), kLeastThreads));
}

ExecutorPtr CreateSubExecutor(ExecutorPtr parent, int threadCount)
{
    return std::make_shared<SubExecutor>(std::move(parent), threadCount);
}

Spread::Spread(size_t count, Part part)
    : mCount(count), mPart(std::move(part)), mUnfinished(static_cast<ptrdiff_t>(count))
{}

std::shared_ptr<Spread> Spread::Start(Executor& executor, size_t count, size_t helpers, Part part)
{
    // Shared, because a helper may come to it only after all the work is done.
    auto spread = std::make_shared<Spread>(count, std::move(part));
    try {
        for (size_t helper = 0; helper < helpers; ++helper)
            executor.Post([spread] { spread->Help(); });
    } catch (const std::exception&) {
        return spread; // the helpers that were posted, and whoever joins, do the parts of those that weren't
    }
    return spread;
}

size_t Spread::HelpersFor(const Executor& executor, size_t count)
{
    const auto threads = static_cast<size_t>(std::max(executor.ThreadCount(), 1));
    return std::min(count, threads) - std::min<size_t>(count, 1);
}

void Spread::Help() noexcept
{
    for (size_t index = mNext++; index < mCount; index = mNext++) {
        mPart(index);
        mUnfinished.count_down();
    }
}

void Spread::Join() noexcept
{
    Help();
    mUnfinished.wait();
}

void AsyncExecuteTaskOnAllThreads(Executor& executor, size_t count, const std::function<void(size_t)>& task)
{
    Spread::Start(executor, count, Spread::HelpersFor(executor, count), task)->Join();
}

} // namespace zebcore::threads
