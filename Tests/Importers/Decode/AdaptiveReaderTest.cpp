/*
 * Checks a file reader that works in whole sectors and fills either frames of the frame cache or
 * plain memory. The fixture writes a file of 5000 known bytes, and ReadSample turns the reader's
 * completion into a blocking call. The tests run with and without the setting that forces
 * synchronous reads, and they open the reader before reading from it.
 */
#include "AdaptiveReader.h"
#include "AwaitedResult.h"
#include "FrameCache.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "ScopedSetting.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>

#include <numeric>

namespace {

using namespace Importer;
using namespace Testing;

constexpr PoolID kReaderPool = 9;

class AdaptiveReaderTest : public ImporterTest, public testing::WithParamInterface<bool> {
protected:
    AdaptiveReaderTest()
    {
        SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
        if (GetParam()) mSynchronous.emplace("Tarquil.ForceThreadedSynchronousVideoReads", true);
        std::iota(mContents.begin(), mContents.end(), 1);
        WriteBytes(mScratch / "media", mContents);
    }

    Status ReadSample(uint64_t offset, size_t size, uint32_t key)
    {
        // The range begins on a sector boundary at or before the offset. With sectors of 512 or
        // 4096 bytes that boundary is 4096, so a sample at 4500 has a lead of 404.
        const SectorRange range(offset, size, mReader.GetSectorSize());
        const auto buffer = std::make_shared<Frame>(Frame::CreateRaw(range.length, mReader.GetSectorSize()));
        const AwaitedResult<Status> completed;
        mReader.ReadIntoFrameBuffer(range, {buffer, key, completed.Completion()});
        return completed.Wait().value();
    }

    std::optional<ScopedSetting> mSynchronous;
    Bytes mContents = Bytes(5000);
    AdaptiveReader mReader{(mScratch / "media").u16string(), kReaderPool};
};

TEST_P(AdaptiveReaderTest, CachesASampleOnlyWhenTheFileHoldsAllOfIt)
{
    ASSERT_EQ(mReader.Open(), Status::Ok);
    EXPECT_EQ(ReadSample(4500, 500, 1), Status::Ok);
    const SectorRange range(4500, 500, mReader.GetSectorSize());
    EXPECT_THAT(FrameCache::FindRaw(kReaderPool, 1, range.length).Bytes().subspan(range.lead, 500),
                testing::ElementsAreArray(std::span(mContents).last(500)));

    // 4500 + 501 is 5001, one byte beyond the file's end, so the read fails and leaves nothing
    // under key 2.
    EXPECT_TRUE(Failed(ReadSample(4500, 501, 2)));
    EXPECT_FALSE(FrameCache::FindRaw(kReaderPool, 2, 1));
}

TEST_P(AdaptiveReaderTest, ReadsIntoPlainMemoryOnlyWhileOpen)
{
    Bytes bytes(8192);
    ASSERT_EQ(mReader.Open(), Status::Ok);
    // The buffer is larger than the file, so a whole read here means 5000 bytes, not 8192.
    ASSERT_TRUE(mReader.Read(0, bytes).IsWhole(mContents.size()));
    EXPECT_THAT(std::span(bytes).first(mContents.size()), testing::ElementsAreArray(mContents));

    mReader.Close();
    EXPECT_EQ(mReader.GetSectorSize(), 0U);
    EXPECT_TRUE(Failed(mReader.Read(0, bytes).status));
}

INSTANTIATE_TEST_SUITE_P(OnTheCallersThread, AdaptiveReaderTest, testing::Bool());

} // namespace
