#include "Activity.h"
#include "DecodeFailures.h"

#include <Ostrel/DecodeQueue.h>
#include <zebcore/Debug.h>

#include <algorithm>
#include <list>

Host::Broadcast<Host::DecodeFailure>& Host::DecodeFailures()
{
    static auto& failures = *new Broadcast<DecodeFailure>;
    return failures;
}

namespace Ost {

namespace {

using Host::DecodeStage;
using zebcore::threads::ExecutorPtr;
using zebcore::utility::Guid;
using RequestPtr = std::shared_ptr<IdentifiedDecodeRequest>;

// Starting an I/O stage may itself read, so it happens neither on the caller's thread nor on a decoding one.
ExecutorPtr CreateStarter()
{
    static auto& threads = *new ExecutorPtr(zebcore::threads::CreateIOBoundExecutor());
    return zebcore::threads::CreateSubExecutor(threads, 1);
}

Status RunGuarded(const auto& stage)
{
    try {
        return stage();
    } catch (const std::exception& exception) {
        zebcore::logging::LogException(exception, "decode queue");
        return Status::Failed;
    }
}

// Every task holds the queue, which thus lasts until its last request has ended. No operation of a request,
// its destructor included, ever runs under the queue's lock.
class TwoStageQueue final : public IdentifiedDecodeQueue, public std::enable_shared_from_this<TwoStageQueue> {
public:
    explicit TwoStageQueue(ExecutorPtr executor) : mExecutor(std::move(executor)) {}

    Status Add(RequestPtr request) override
    {
        if (!request) return Status::Failed;
        const auto job = std::make_shared<Job>(shared_from_this(), std::move(request));

        const std::scoped_lock lock(mMutex);
        if (FindWanted(job->identifier)) return Status::Ok;
        mJobs.push_back(job);
        mStarter->Post([job] { job->queue->StartIO(job); });
        return Status::Ok;
    }

    Status Cancel(const Guid* identifier) override
    {
        if (!identifier) return Status::Failed;
        std::unique_lock lock(mMutex);
        const JobPtr job = FindWanted(*identifier);
        if (!job) return Status::Cancelled;
        const Stage stage = *job->MarkCancelled();
        lock.unlock();
        return TellCancelled(*job, stage);
    }

    void Flush() override
    {
        std::vector<std::pair<JobPtr, Stage>> cancelled;
        std::unique_lock lock(mMutex);
        for (const JobPtr& job : mJobs)
            if (const auto stage = job->MarkCancelled()) cancelled.emplace_back(job, *stage);
        lock.unlock();
        for (const auto& [job, stage] : cancelled)
            TellCancelled(*job, stage);
    }

    void Stop() override
    {
        std::unique_lock lock(mMutex);
        mReleased.wait(lock, [this] { return mUnreleased == 0; });
    }

private:
    enum class Stage { AwaitingIO, InIO, AwaitingTurn, AwaitingCPU, InCPU };

    struct Job {
        Job(std::shared_ptr<TwoStageQueue> owner, RequestPtr work)
            : queue(std::move(owner)), request(std::move(work))
        {
            request->GetIdentifier(&identifier);
            const std::scoped_lock lock(queue->mMutex);
            ++queue->mUnreleased;
        }
        ~Job()
        {
            request.reset();
            const std::scoped_lock lock(queue->mMutex);
            if (--queue->mUnreleased == 0) queue->mReleased.notify_all();
        }

        // The stage in which it was caught; nothing if it had been cancelled before.
        std::optional<Stage> MarkCancelled()
        {
            if (!cancelledIn) return cancelledIn = stage;
            return std::nullopt;
        }

        std::shared_ptr<TwoStageQueue> queue;
        RequestPtr request;
        Guid identifier;
        Stage stage = Stage::AwaitingIO;
        bool isTaken = false; // by a turn that runs CPU stages
        std::optional<Stage> cancelledIn;
        Status ioStatus = Status::Ok;
    };
    using JobPtr = std::shared_ptr<Job>;

    JobPtr FindWanted(const Guid& identifier) const
    {
        const auto found = std::ranges::find_if(mJobs, [&](const JobPtr& job) {
            return job->identifier == identifier && !job->cancelledIn && !Failed(job->ioStatus);
        });
        return found == mJobs.end() ? nullptr : *found;
    }

    static Status TellCancelled(const Job& job, Stage stage)
    {
        if (stage == Stage::InCPU) return job.request->CancelDecode();
        // Whatever the request answers, its CPU stage won't run.
        if (stage == Stage::InIO)
            job.request->CancelIO();
        else
            job.request->Cancel();
        return Status::Ok;
    }

    // False for a cancelled job.
    bool Enter(Job& job, Stage stage)
    {
        const std::scoped_lock lock(mMutex);
        job.stage = stage;
        return !job.cancelledIn;
    }

    void StartIO(const JobPtr& job)
    {
        // The request keeps its completion, which therefore mustn't keep the request.
        const auto completion = [weak = std::weak_ptr(job)](Status status) {
            if (const JobPtr alive = weak.lock()) alive->queue->EndIO(*alive, status);
        };
        Status status = Status::Cancelled;
        if (Enter(*job, Stage::InIO))
            status = RunGuarded([&] { return job->request->InitiateIO(completion); });
        if (status != Status::Ok) EndIO(*job, status);
    }

    void EndIO(Job& job, Status status)
    {
        const std::scoped_lock lock(mMutex);
        if (job.stage != Stage::InIO) return;
        job.stage = Stage::AwaitingTurn;
        job.ioStatus = status;

        size_t ready = 0;
        for (const JobPtr& next : mJobs) {
            if (mKeepsOrder && next->stage < Stage::AwaitingTurn) break;
            if (next->stage == Stage::AwaitingTurn) next->stage = Stage::AwaitingCPU;
            if (next->stage == Stage::AwaitingCPU && !next->isTaken) ++ready;
        }
        for (; mRunners < mExecutor->ThreadCount() && static_cast<size_t>(mRunners) < ready; ++mRunners)
            mExecutor->Post([queue = shared_from_this()] { queue->RunCPUStages(); });
    }

    // A turn runs the CPU stages that are ready, in the order added, until none is: handing each to the
    // executor on its own would leave the decoder idle between two requests until a thread woke for the next.
    void RunCPUStages()
    {
        for (JobPtr job = TakeReady(); job; job = TakeReady())
            Finish(job);
    }

    JobPtr TakeReady()
    {
        const std::scoped_lock lock(mMutex);
        const auto ready = std::ranges::find_if(
            mJobs, [](const JobPtr& job) { return job->stage == Stage::AwaitingCPU && !job->isTaken; });
        if (ready == mJobs.end()) {
            --mRunners;
            return nullptr;
        }
        (*ready)->isTaken = true;
        return *ready;
    }

    void Finish(const JobPtr& job)
    {
        const bool runs = Enter(*job, Stage::InCPU) && !Failed(job->ioStatus);
        const Status status =
            runs ? RunGuarded([&] { return job->request->DoCPUProcessing(); }) : job->ioStatus;

        std::unique_lock lock(mMutex);
        mJobs.remove(job);
        const std::optional<Stage> cancelledIn = job->cancelledIn;
        lock.unlock();

        const bool wasTold = cancelledIn && cancelledIn != Stage::InIO && cancelledIn != Stage::InCPU;
        if (!runs && !wasTold) job->request->Cancel();
        if (!cancelledIn) ReportOutcome(*job, runs ? DecodeStage::CPU : DecodeStage::IO, status);
    }

    static void ReportOutcome(const Job& job, DecodeStage stage, Status status)
    {
        if (!Failed(status) || status == Status::AlreadyCached || status == Status::Cancelled) return;
        Host::DecodeFailures().Send({job.identifier, stage, status});
        Host::NotifyProgress();
    }

    const ExecutorPtr mExecutor;
    const bool mKeepsOrder = mExecutor->ThreadCount() == 1;
    const ExecutorPtr mStarter = CreateStarter();

    std::mutex mMutex;
    std::condition_variable mReleased;
    std::list<JobPtr> mJobs; // those that haven't ended, in the order added
    int mUnreleased = 0;
    int mRunners = 0; // turns posted to the executor that haven't ended
};

} // namespace

std::shared_ptr<IdentifiedDecodeQueue> CreateIdentifiedDecodeQueue(ExecutorPtr executor, int32_t, int32_t,
                                                                   bool)
{
    return std::make_shared<TwoStageQueue>(
        executor ? std::move(executor)
                 : zebcore::threads::CreateSubExecutor(zebcore::threads::GetCPUBoundExecutor(), 1));
}

} // namespace Ost
