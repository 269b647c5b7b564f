/*
 * Runs the asynchronous frame reader against a real file of 40,000 known bytes and records what it
 * tells its client. Start initialises and opens a reader and installs a client that copies each
 * answer into a list under a lock. The tests queue reads, wait for the pending ones, and then
 * compare the list with the file's contents or with the expected error. Without the wait, the
 * answers could still be on their way.
 */
#include "AsyncFileFrameReader.h"
#include "FrameCache.h"
#include "HostDiagnostics.h"
#include "HostFrames.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "ReadHooks.h"
#include "SuiteCache.h"

#include <zebcore/Debug.h>

#include <gmock/gmock.h>

#include <latch>
#include <numeric>
#include <thread>

namespace {

using namespace Importer;
using namespace Testing;

constexpr PoolID kBlockReaderPool = 11;
// Two rows make 16 bytes, the size that most requests below ask for.
constexpr FrameFormat kSmallFrame{4, 2, Pixels::kUYVY8_601}; // 8 bytes a row

struct Answer {
    int32_t frame = 0;
    HostResult result = HostResult::Ok;
    Bytes bytes;
    std::string context; // what a crash report would have said while the client ran
};

class AsyncFileFrameReaderTest : public ImporterTest {
protected:
    AsyncFileFrameReaderTest()
    {
        SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
        std::iota(mContents.begin(), mContents.end(), 1);
        WriteBytes(mPath, mContents);
    }

    // The order is Init, Open, SetClient, and the client is in place before a test queues its
    // first read. A failed assertion ends this helper but not the test that called it.
    void Start(AsyncFileFrameReader& reader, uint32_t blockSize = 0)
    {
        ASSERT_EQ(reader.Init(mPath.u16string(), Host::GetHostParams()->GetBasicSuite(), kBlockReaderPool,
                              blockSize),
                  HostResult::Ok);
        ASSERT_EQ(reader.Open(), HostResult::Ok);
        reader.SetClient(
            [this](const AsyncFileFrameReader::ReadParams& params, const Frame& frame, HostResult result) {
                // The bytes are copied because the frame is lent for the call, while the answers
                // are compared later. The crash contexts are likewise taken here, since they
                // describe the moment at which the client runs.
                const auto bytes = frame.Bytes();
                const std::scoped_lock lock(mMutex);
                mAnswers.push_back(
                    {params.frame, result, {bytes.begin(), bytes.end()}, Host::DescribeCrashContexts()});
            });
    }

    static AsyncFileFrameReader::ReadParams Params(uint64_t offset, uint32_t size, int32_t frame,
                                                   FrameFormat format = kSmallFrame)
    {
        return {offset, size, frame, 0, format, {1, 1}};
    }

    Bytes Contents(uint64_t offset, size_t size) const
    {
        return {mContents.begin() + static_cast<ptrdiff_t>(offset),
                mContents.begin() + static_cast<ptrdiff_t>(offset + size)};
    }

    std::vector<Answer> Answers()
    {
        const std::scoped_lock lock(mMutex);
        return mAnswers;
    }

    const std::filesystem::path mPath = mScratch / "media";
    Bytes mContents = Bytes(40'000);
    std::mutex mMutex;
    std::vector<Answer> mAnswers;
};

TEST_F(AsyncFileFrameReaderTest, RefusesRequestsUntilInitAndOpensOnlyAFile)
{
    AsyncFileFrameReader reader;
    EXPECT_EQ(reader.GetPoolID(), AsyncFileFrameReader::kNoPool);
    EXPECT_EQ(reader.QueueRead(Params(0, 16, 0)), HostResult::BadFile);
    // Before Init even waiting is an error. After Init it succeeds although the file could not be
    // opened, because nothing is pending.
    EXPECT_EQ(reader.WaitForPendingReads(), HostResult::BadFile);
    EXPECT_EQ(reader.Open(), HostResult::ReadFailed);

    reader.Init((mScratch / "missing").u16string(), nullptr, kBlockReaderPool, 0);
    EXPECT_EQ(reader.Open(), HostResult::ReadFailed);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.WaitForPendingReads(), HostResult::Ok);

    AsyncFileFrameReader opened;
    Start(opened);
    EXPECT_TRUE(opened.IsOpen());
    EXPECT_EQ(opened.QueueRead(Params(100, 16, 3)), HostResult::Ok);
    EXPECT_EQ(opened.WaitForPendingReads(), HostResult::Ok);
    EXPECT_THAT(Answers(), testing::ElementsAre(testing::Field(&Answer::bytes, Contents(100, 16))));
    EXPECT_EQ(opened.Close(), HostResult::Ok);
    EXPECT_FALSE(opened.IsOpen());
}

// Errors of a queued read reach the client as its result, so the cases look at the recorded
// answers and not at what QueueRead returns.
TEST_F(AsyncFileFrameReaderTest, TellsItsClientWhyAFrameDidNotCome)
{
    const FrameFormat dv{720, 480, Pixels::kDV25NTSC};
    struct Case {
        const char* name;
        uint32_t blockSize;
        AsyncFileFrameReader::ReadParams params;
        HostResult expected;
    };
    // The small frame needs 16 bytes and gets 15, an NTSC DV25 frame takes 120,000 bytes and gets
    // 1000, and a frame of 0 by 0 cannot be made.
    const Case cases[] = {
        {"too short for the frame", 0, Params(0, 15, 0), HostResult::BadFile},
        {"a DV frame of another size", 1 << 20, Params(0, 1000, 0, dv), AsyncFileFrameReader::kNoRowStride},
        {"no frame", 0, Params(0, 16, 0, {0, 0, Pixels::kUYVY8_601}), HostResult::OutOfMemory},
    };
    for (const auto& [name, blockSize, params, expected] : cases) {
        AsyncFileFrameReader reader;
        Start(reader, blockSize);
        reader.QueueRead(params);
        reader.WaitForPendingReads();
        EXPECT_THAT(Answers(), testing::ElementsAre(testing::Field(&Answer::result, expected))) << name;
        // The list is shared by the cases, so it is emptied once the reads of this one have been
        // waited for.
        mAnswers.clear();
    }

    AsyncFileFrameReader reader;
    Start(reader);
    // The first request meets the injected fault, and the second comes after Close. Waiting
    // between them fixes the order of the two answers, and shows that a closed reader still
    // answers its client.
    Host::ReadFault().FailNth(1);
    reader.QueueRead(Params(0, 16, 1));
    reader.WaitForPendingReads();
    reader.Close();
    reader.QueueRead(Params(0, 16, 2));
    reader.WaitForPendingReads();
    EXPECT_THAT(Answers(), testing::ElementsAre(testing::Field(&Answer::result, HostResult::ReadFailed),
                                                testing::Field(&Answer::result, HostResult::CreationFailed)));
}

// A sample of many blocks is read whole, its blocks are kept, and every read goes back to the idle pool.
TEST_F(AsyncFileFrameReaderTest, ReadsASampleOfManyBlocksAndReusesItsItems)
{
    AsyncFileFrameReader reader;
    Start(reader, 1);
    const uint32_t block = reader.GetSectorSize();
    ASSERT_GT(block, 0U);
    ASSERT_LT(4 * block, mContents.size());
    // UYVY takes two bytes a pixel, so a width of half a block makes a row of exactly one block.
    // With blocks of 512 bytes the frame is 256 pixels wide and its three rows hold 1536 bytes.
    const FrameFormat wide{static_cast<int32_t>(block / 2), 3, Pixels::kUYVY8_601};

    for (int32_t frame = 0; frame < 3; ++frame) {
        reader.QueueRead(Params(frame * block, block, frame, {wide.width, 1, wide.pixelFormat}));
        reader.WaitForPendingReads();
    }
    // Each read was waited for before the next was queued, so one item has served all three.
    EXPECT_EQ(reader.IdleItemCount(), 1U);

    // The first three blocks come from the cache.
    reader.QueueRead(Params(100, 3 * block, 7, wide));
    reader.WaitForPendingReads();
    const auto answers = Answers();
    ASSERT_EQ(answers.size(), 4U);
    EXPECT_EQ(answers[3].result, HostResult::Ok);
    EXPECT_TRUE(answers[3].bytes == Contents(100, 3 * block));
    EXPECT_EQ(reader.IdleItemCount(), 4U);
    EXPECT_TRUE(FrameCache::FindRaw(kBlockReaderPool, 3, block));
}

TEST_F(AsyncFileFrameReaderTest, ASecondRequestForAFrameInFlightIsAnsweredAsItsDependent)
{
    AsyncFileFrameReader reader;
    Start(reader);
    std::latch joined(1);
    // Holds the file read until the latch opens, so that the first request is still in flight when
    // the second arrives.
    const auto listener = Host::FileReads().Listen([&](const Host::FileRead&) { joined.wait(); });

    // The second request has joined the first soon after it has made its frame.
    const int framesBefore = Host::LiveFrameCount();
    reader.QueueRead(Params(32, 16, 1));
    reader.QueueRead(Params(32, 16, 1));
    // Two new frames show that both requests have got that far. Joining comes after that and
    // cannot be observed from here, hence the pause before the read is let go.
    while (Host::LiveFrameCount() < framesBefore + 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    joined.count_down();
    reader.WaitForPendingReads();

    const auto frameOne = [this](const testing::Matcher<std::string>& context) {
        return AllOf(testing::Field(&Answer::frame, 1), testing::Field(&Answer::bytes, Contents(32, 16)),
                     testing::Field(&Answer::context, context));
    };
    // The two answers may come in either order. They are told apart by the crash context, which is
    // empty for the request that read the file and names NotifyDependent for the one that joined
    // it.
    EXPECT_THAT(Answers(),
                testing::UnorderedElementsAre(
                    frameOne(testing::IsEmpty()),
                    frameOne(testing::AllOf(testing::HasSubstr("Crashed with context (error, crash)"),
                                            testing::HasSubstr("AsyncFileFrameReader::NotifyDependent")))));
}

} // namespace
