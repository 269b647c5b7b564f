/*
 * Checks the rule that a read which was refused does not run its completion, and that an accepted
 * one runs it once. The fixture's tests go through the test host in its friendly and strict
 * profiles, and one of them also uses the file library directly. A separate test replaces the
 * host's functions with EagerHost, which completes on the calling thread before it answers, to fix
 * the order that real hosts leave to chance.
 */
#include "AsyncFile.h"
#include "AwaitedResult.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>

namespace {

using namespace Importer;
using namespace Testing;

class AsyncFileTest : public ImporterTest, public testing::WithParamInterface<Host::Profile> {
protected:
    AsyncFileTest()
    {
        Host::GetConfiguration().profile = GetParam();
        SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
        WriteText(mScratch / "media", "0123456789");
    }

    std::shared_ptr<AsyncFile> OpenMedia() const
    {
        return AsyncFile::Open(CachedSuite<AsyncFileReaderSuite>(), CachedSuite<StringSuite>(),
                               (mScratch / "media").u16string());
    }

    // The host passes back an untyped context, so the counter's address travels through it and
    // Count casts it back.
    struct Completions {
        std::atomic<int> count = 0;
        static void Count(void* context, Status, uint32_t, uint32_t)
        {
            ++static_cast<Completions*>(context)->count;
        }
    };
};

// The strict host completes a refused read as well, before it answers; the context is still the caller's.
TEST_P(AsyncFileTest, ARefusedReadNeverCompletesAndABlockingOneFails)
{
    const auto file = OpenMedia();
    ASSERT_TRUE(file);
    Completions completions;
    // An empty destination makes the host refuse the read. The counter has to stay at 0 even under
    // the strict profile, where the host's own completion does arrive.
    EXPECT_NE(file->QueueRead(0, {}, Completions::Count, &completions), Status::Ok);
    EXPECT_EQ(completions.count, 0);

    EXPECT_NE(file->Read(0, {}, std::make_shared<int>()), HostResult::Ok);
    std::array<uint8_t, 4> bytes{};
    // The file holds ten characters, so four bytes from offset 6 are exactly its last ones.
    EXPECT_EQ(file->Read(6, bytes, std::make_shared<int>()), HostResult::Ok);
    EXPECT_THAT(bytes, testing::ElementsAre('6', '7', '8', '9'));
}

TEST_P(AsyncFileTest, AReadThatTheFileLibraryRefusesNeverCompletes)
{
    // A reader that has not been opened refuses the read. Once Open has filled it in, the same
    // call is accepted and completes.
    Quorn::AsyncFileReader reader;
    int completions = 0;
    std::array<uint8_t, 4> bytes{};
    EXPECT_NE(QueueReadOnce(reader, 0, bytes, [&](const Quorn::Transfer&) { ++completions; }), Status::Ok);
    EXPECT_EQ(completions, 0);

    ASSERT_EQ(Quorn::AsyncFileReader::Open((mScratch / "media").u16string(), reader), Status::Ok);
    const AwaitedResult<Quorn::Transfer> transfer;
    EXPECT_EQ(QueueReadOnce(reader, 2, bytes, transfer.Completion()), Status::Ok);
    EXPECT_TRUE(transfer.Wait().value().IsWhole(bytes.size()));
    EXPECT_THAT(bytes, testing::ElementsAre('2', '3', '4', '5'));
}

// A host that completes each read on the calling thread, before it answers, as often as it is told to.
struct EagerHost {
    // The suite holds plain function pointers, which carry no state, so the number of completions
    // and the answer are static and are set anew before each read.
    inline static int completions = 0;
    inline static Status answer = Status::Ok;

    static Status Close(AsyncFileHandle) { return Status::Ok; }
    static Status QueueRead(AsyncFileHandle, uint64_t, uint32_t size, void*,
                            AsyncFileReaderSuite::Completion* completion, void* context)
    {
        for (int sent = 0; sent < completions; ++sent)
            completion(context, Status::Ok, size, size);
        return answer;
    }
};

TEST(AsyncFileOrder, ACompletionBeforeTheAnswerWaitsForItAndRunsOnceIfTheReadWasAccepted)
{
    struct Case {
        int sent;
        Status answer;
        int expected;
    };
    // The first entry can stay null because the file is built on a ready handle and nothing is
    // opened through the suite.
    const AsyncFileReaderSuite suite{nullptr, EagerHost::Close, EagerHost::QueueRead};
    const AsyncFile file(suite, AsyncFileHandle{1});
    std::array<uint8_t, 4> bytes{};
    // Two completions of an accepted read count once. One completion of a refused read counts as
    // none, although it came before the refusal was known, so it has to be held back until the
    // answer.
    for (const auto [sent, answer, expected] : {Case{1, Status::Ok, 1}, Case{2, Status::Ok, 1},
                                                Case{1, Status::Failed, 0}, Case{0, Status::Failed, 0}}) {
        EagerHost::completions = sent;
        EagerHost::answer = answer;
        std::atomic<int> count = 0;
        const auto counting = [](void* context, Status, uint32_t, uint32_t) {
            ++*static_cast<std::atomic<int>*>(context);
        };
        EXPECT_EQ(file.QueueRead(0, bytes, counting, &count), answer);
        EXPECT_EQ(count, expected) << sent << " completions, answered " << static_cast<int>(answer);
    }
}

// The last argument names the instances, so a failure shows Strict or Friendly in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Profiles, AsyncFileTest,
                         testing::Values(Host::Profile::Friendly, Host::Profile::Strict),
                         [](const auto& info) {
                             return info.param == Host::Profile::Strict ? "Strict" : "Friendly";
                         });

} // namespace
