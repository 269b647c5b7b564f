/*
 * Drives a decode queue with requests whose reads and decodes the test controls, and checks order,
 * merging, cancelling, failure reports and stopping. A request leaves its completion in the
 * fixture, the test calls it to end the read, and the request logs the calls that the queue makes
 * on it. Since the queue works on other threads, the helpers wait for the host to become idle
 * before they touch the completions or the log.
 */
#include "Activity.h"
#include "DecodeFailures.h"
#include "Recorder.h"

#include <Ostrel/DecodeQueue.h>

#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zebcore::threads::Gate;
using zebcore::utility::Guid;

// The same letter gives an equal identifier, by which the queue merges requests and finds the one
// to cancel.
Guid IdentifierOf(char name)
{
    return Guid({static_cast<uint8_t>(name)});
}

std::shared_ptr<Ost::IdentifiedDecodeQueue> MakeQueue(zebcore::threads::ExecutorPtr executor)
{
    return Ost::CreateIdentifiedDecodeQueue(std::move(executor), -1, -2, false);
}

// Requests are named by a letter. Their I/O stage ends when the test says so.
class DecodeQueue : public testing::Test {
protected:
    // Refers back to the fixture, so no request may run after the fixture is gone.
    struct Request : Ost::IdentifiedDecodeRequest {
        Request(DecodeQueue& owner, char letter) : test(owner), name(letter) {}

        void GetIdentifier(Guid* identifier) const override { *identifier = IdentifierOf(name); }
        // Ok leaves the read pending until the stored completion is called; with NothingToRead the
        // request can decode without one. A later request of the same letter replaces the stored
        // completion.
        Status InitiateIO(Completion completion) override
        {
            const std::scoped_lock lock(test.mMutex);
            test.mCompletions[name] = std::move(completion);
            return ioAnswer;
        }
        Status DoCPUProcessing() override
        {
            Note("decode ");
            return decode();
        }
        Status Cancel() override { return Note("cancel "); }
        Status CancelIO() override { return Note("cancel I/O "); }
        Status CancelDecode() override { return Note("cancel decode "); }

        // Its result doubles as the answer of the three cancelling methods. DoCPUProcessing
        // ignores it and answers with what decode returns.
        Status Note(const std::string& what)
        {
            const std::scoped_lock lock(test.mMutex);
            test.mLog.push_back(what + name);
            return Status::Cancelled;
        }

        DecodeQueue& test;
        char name;
        Status ioAnswer = Status::Ok;
        std::function<Status()> decode = [] { return Status::Ok; };
    };

    // Work still under way uses the log, the mutex and the completions, so it has to end before
    // they are destroyed.
    ~DecodeQueue() override { Host::WaitUntilIdle(); }

    // Moves its only strong reference into the queue, so the returned pointer expires as soon as
    // the queue lets go of the request. The answer and the decode are set beforehand, because the
    // queue may start on the request at once.
    std::weak_ptr<Request> Add(char name, Status ioAnswer = Status::Ok, std::function<Status()> decode = {})
    {
        auto request = std::make_shared<Request>(*this, name);
        std::weak_ptr weak = request;
        request->ioAnswer = ioAnswer;
        if (decode) request->decode = std::move(decode);
        EXPECT_EQ(mQueue->Add(std::move(request)), Status::Ok);
        return weak;
    }

    void EndIO(char name, Status status = Status::Ok)
    {
        // InitiateIO may not have run yet, and at() throws if the completion is not there.
        Host::WaitUntilIdle();
        mCompletions.at(name)(status);
    }

    Status Cancel(char name) const
    {
        const Guid identifier = IdentifierOf(name);
        return mQueue->Cancel(&identifier);
    }

    // Empties the log as well, so the next call returns only what came after this one.
    std::vector<std::string> TakeLog()
    {
        Host::WaitUntilIdle();
        return std::exchange(mLog, {});
    }

    std::mutex mMutex;
    std::vector<std::string> mLog;
    std::map<char, Ost::DecodeRequest::Completion> mCompletions;
    // Declared last and so destroyed first, while the members that its requests use still exist.
    std::shared_ptr<Ost::IdentifiedDecodeQueue> mQueue =
        MakeQueue(zebcore::threads::CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1));
};

// So does a queue without an executor of its own.
TEST_F(DecodeQueue, OneThreadDecodesInTheOrderAddedHoweverReadsEnd)
{
    for (zebcore::threads::ExecutorPtr executor :
         {zebcore::threads::CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1),
          zebcore::threads::ExecutorPtr{}}) {
        mQueue = MakeQueue(std::move(executor));
        Add('a');
        Add('b');
        Add('c', Status::NothingToRead);
        // Both 'b' and 'c' are now ready to decode, but they must wait behind 'a', whose read is
        // still open.
        EndIO('b');
        EXPECT_THAT(TakeLog(), IsEmpty());
        EndIO('a');
        EXPECT_THAT(TakeLog(), ElementsAre("decode a", "decode b", "decode c"));
        mQueue->Stop();
    }
}

// Hands its tasks to another executor, and counts them.
struct CountingExecutor : zebcore::threads::Executor {
    void Post(Task task) override
    {
        ++posted;
        threads->Post(std::move(task));
    }
    void Stop() override { threads->Stop(); }
    int ThreadCount() const override { return threads->ThreadCount(); }

    zebcore::threads::ExecutorPtr threads =
        zebcore::threads::CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1);
    // Atomic, since tasks may be posted from the test's thread and from a decoding one.
    std::atomic<int> posted = 0;
};

// The CPU stages that are ready when one ends run on the same turn, without waiting for the executor to give
// the queue another: those ready at once, and one whose read ends while another decodes.
TEST_F(DecodeQueue, RunsTheReadyDecodesOfOneThreadOnOneTurn)
{
    const auto executor = std::make_shared<CountingExecutor>();
    mQueue = MakeQueue(executor);
    std::set<std::thread::id> threads;
    const auto decode = [&] {
        threads.insert(std::this_thread::get_id());
        return Status::Ok;
    };
    Add('a', Status::Ok, [&] {
        Ost::DecodeRequest::Completion endRead;
        {
            // The completion is copied under the lock but called after it is released: the mutex
            // is not recursive, and the queue may call a request that logs under it.
            const std::scoped_lock lock(mMutex);
            endRead = mCompletions.at('d');
        }
        endRead(Status::Ok);
        return decode();
    });
    Add('b', Status::Ok, decode);
    Add('c', Status::Ok, decode);
    Add('d', Status::Ok, decode);
    EndIO('c');
    EndIO('b');
    EndIO('a');
    EXPECT_THAT(TakeLog(), ElementsAre("decode a", "decode b", "decode c", "decode d"));
    // The count covers the whole test, so neither adding the requests nor ending the reads of 'c'
    // and 'b' out of turn may post a task.
    EXPECT_EQ(executor->posted, 1);
    EXPECT_EQ(threads.size(), 1);
    mQueue->Stop();
}

TEST_F(DecodeQueue, WithManyThreadsNoRequestWaitsForAnothersRead)
{
    mQueue = MakeQueue(zebcore::threads::CreateIOBoundExecutor());
    Add('a');
    Add('b');
    EndIO('b');
    EXPECT_THAT(TakeLog(), ElementsAre("decode b"));
    // Giving up the queue with a read open must not lose the request: it still decodes once the
    // read ends.
    mQueue.reset();
    EndIO('a');
    EXPECT_THAT(TakeLog(), ElementsAre("decode a"));
}

TEST_F(DecodeQueue, MergesOnlyIntoARequestThatIsStillToDeliver)
{
    Add('a');
    // The second request is dropped in favor of the waiting one, so it expires at once and a
    // single decode follows.
    EXPECT_TRUE(Add('a').expired());
    EndIO('a');
    EXPECT_THAT(TakeLog(), ElementsAre("decode a"));

    Add('a');
    Host::WaitUntilIdle();
    // Kept aside because the next request named 'a' overwrites the stored completion.
    const auto endCancelledIO = mCompletions['a'];
    Cancel('a');
    Add('a');
    EndIO('a');
    // The cancelled read ends late, and must neither decode its own request nor disturb the new
    // one.
    endCancelledIO(Status::Ok);
    EXPECT_THAT(TakeLog(), ElementsAre("cancel I/O a", "cancel a", "decode a"));
}

TEST_F(DecodeQueue, CancellingReachesTheStageThatRuns)
{
    Gate isDecoding;
    Gate mayFinish;
    Add('a', Status::NothingToRead, [&] {
        isDecoding.Open();
        mayFinish.Wait();
        return Status::Ok;
    });
    // Ensures that 'a' is in its decode when it is cancelled, and that 'b' has to queue behind it
    // on the single thread.
    isDecoding.Wait();
    Add('b', Status::NothingToRead);
    // A running decode is only told to stop, and the answer is Cancelled, as it is for the unknown
    // 'z'. For 'b', which has not begun to decode, it is Ok.
    EXPECT_EQ(Cancel('a'), Status::Cancelled);
    EXPECT_EQ(Cancel('b'), Status::Ok);
    EXPECT_EQ(Cancel('z'), Status::Cancelled);
    // Must come before TakeLog, which would otherwise wait for a decode that cannot end.
    mayFinish.Open();

    const std::vector<std::string> log = TakeLog();
    EXPECT_THAT(log, testing::IsSupersetOf({"decode a", "cancel decode a", "cancel b"}));
    EXPECT_THAT(log, testing::Not(testing::Contains("decode b")));
}

TEST_F(DecodeQueue, ReportsFailedStagesButNotRoutineOutcomes)
{
    const Testing::Recorder failures(Host::DecodeFailures());
    Add('a');
    Add('b', Status::NoFrameBuffer);
    Add('c', Status::NothingToRead, []() -> Status { throw std::bad_alloc(); });
    Add('d');
    EndIO('b', Status::NoFrameBuffer); // as a synchronous read does
    EndIO('a', Status::Failed);
    EndIO('d', Status::AlreadyCached);
    // All but 'c' are cancelled without decoding, and in the order added, although the read of 'b'
    // ended first.
    EXPECT_THAT(TakeLog(), ElementsAre("cancel a", "cancel b", "decode c", "cancel d"));

    using enum Host::DecodeStage;
    using testing::FieldsAre;
    // The failure of 'b' is reported once, though both InitiateIO and the completion gave it. The
    // exception from 'c' counts as Failed in the CPU stage, and AlreadyCached is not reported at
    // all.
    EXPECT_THAT(failures.Events(), ElementsAre(FieldsAre(IdentifierOf('a'), IO, Status::Failed),
                                               FieldsAre(IdentifierOf('b'), IO, Status::NoFrameBuffer),
                                               FieldsAre(IdentifierOf('c'), CPU, Status::Failed)));
}

TEST_F(DecodeQueue, StopWaitsForReadsInFlightAndTheQueueGoesOn)
{
    const std::weak_ptr request = Add('a');
    Host::WaitUntilIdle();
    mQueue->Flush();
    // Flushing cancels the read, but the request has to live until that read reports its end.
    EXPECT_FALSE(request.expired());
    const std::jthread reader([completion = mCompletions['a']] { completion(Status::Ok); });
    mQueue->Stop();
    // The completion still stored in the fixture must not keep the request alive once it has been
    // called.
    EXPECT_TRUE(request.expired());

    Add('b', Status::NothingToRead);
    EXPECT_THAT(TakeLog(), ElementsAre("cancel I/O a", "cancel a", "decode b"));
}

TEST_F(DecodeQueue, SurvivesAddingCancellingAndStoppingFromSeveralThreads)
{
    mQueue = MakeQueue(nullptr);
    const auto work = [this](int seed) {
        for (int step = 0; step < 300; ++step) {
            // Letters run from 'a' to 'g', so the threads keep meeting each other's requests. With
            // seed 3, step 5 adds 'b' (15 % 7 = 1), and a cancel at that step would name 'f'.
            // Nothing is read, so Stop has no completion to wait for that the test would have to
            // call.
            const std::weak_ptr request =
                Add(static_cast<char>('a' + step * seed % 7), Status::NothingToRead);
            if (step % 3 == 0) Cancel(static_cast<char>('a' + step % 7));
            if (step % 50 != 49) continue;
            mQueue->Flush();
            mQueue->Stop();
            // Holds although other threads go on adding while this one stops the queue.
            EXPECT_TRUE(request.expired());
        }
    };
    // The threads join at the end of the scope, before the fixture that they use is torn down.
    const std::jthread threads[] = {std::jthread(work, 1), std::jthread(work, 2), std::jthread(work, 3)};
}

} // namespace
