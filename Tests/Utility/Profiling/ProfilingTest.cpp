/*
 * Tests the manager that queues profiling records from several threads and has a writer thread put
 * them into a file. Records are generated from a producer and a serial number, so the file can be
 * checked by generating them again. Destroying the manager writes whatever is still queued, which
 * is why tests reset it before they read the file.
 */
#include "CQelProfilingManager.h"
#include "Files.h"
#include "QelTesting.h"
#include "WindowsHooks.h"

namespace {

class Profiling : public testing::Test {
protected:
    Profiling() { mManager->SetBaseName(Testing::QelPath(mFolder / "замер")); }

    // Byte 0 tells the producer, and its serial number fixes all the rest.
    static Testing::Bytes Record(uint8_t producer, uint32_t serial)
    {
        // The count wraps at 256 and fixes the length: serial 40 gives 280 - 256 = 24 entries and
        // 28 + 12 * 24 = 316 bytes. Submit gets a bare pointer, so the length has to follow from
        // the record.
        const auto entries = uint8_t(serial * 7);
        Testing::Bytes record(28 + 12 * entries, uint8_t(serial / 3));
        record[0] = producer;
        record[1] = entries;
        return record;
    }

    Testing::Bytes Written() const { return Testing::ReadBytes(mFolder / "замер.intervals"); }

    // Declared before the manager and so destroyed after it: the manager may still write into the
    // folder while it goes.
    Testing::ScratchFolder mFolder;
    std::optional<CQelProfilingManager> mManager{std::in_place};
};

// Some 18 MiB, so producers meet the full queue, and nobody has started the writer.
TEST_F(Profiling, RecordsFromManyThreadsReachTheFileIntactAndInOrder)
{
    constexpr uint32_t kEach = 3000;
    Testing::OnThreads(4, [&](int producer) {
        for (uint32_t serial = 0; serial < kEach; ++serial)
            EXPECT_LT(mManager->Submit(Record(producer, serial).data()), 11 << 20);
    });
    mManager.reset();

    const Testing::Bytes file = Written();
    std::array<uint32_t, 4> next{};
    // Records of different producers may mix, but each producer's own must come in the order of
    // their serial numbers.
    for (auto at = file.begin(); at != file.end();) {
        const Testing::Bytes expected = Record(*at, next.at(*at)++);
        ASSERT_GE(file.end() - at, std::ssize(expected));
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), at)) << at - file.begin();
        at += std::ssize(expected);
    }
    EXPECT_THAT(next, testing::Each(kEach));
}

TEST_F(Profiling, ThePauseKeyWritesWhatIsQueuedAndEndsTheThread)
{
    EXPECT_EQ(mManager->Submit(Record(0, 0).data()), 28);
    mManager->Start();
    EXPECT_FALSE(mManager->Wait(10));
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));

    Host::GetWindowsHooks().pauseKeyActive = true;
    mManager->Wait();
    // The hooks are shared by the whole process, so the key must not stay down for later tests.
    Host::GetWindowsHooks().pauseKeyActive = false;
    EXPECT_EQ(Written(), Record(0, 0));
}

TEST_F(Profiling, DestructionWritesTheRestAndBeepsWhenAsked)
{
    const int beeps = Host::GetWindowsHooks().beepCount;
    mManager->Submit(Record(0, 1).data(), true);
    mManager.reset();
    EXPECT_EQ(Written(), Record(0, 1));
    EXPECT_EQ(Host::GetWindowsHooks().beepCount, beeps + 1);
}

TEST_F(Profiling, NumbersThreadsByNameAndLocationsThroughoutTheProcess)
{
    EXPECT_STREQ(mManager->GetThreadName(), "");
    int32_t index = 0;
    for (const auto& [name, shown] :
         {std::pair{"Read", "Read (1)"}, {"Read", "Read (2)"}, {"read", "read (1)"}})
        Testing::OnThreads(1, [&](int) {
            mManager->RegisterThread(name);
            EXPECT_STREQ(mManager->GetThreadName(), shown);
            EXPECT_EQ(mManager->GetThreadIndex(), index++);
        });
    // A thread that never registered also gets 0, the index of the first registered one.
    EXPECT_EQ(mManager->GetThreadIndex(), 0);

    const uint32_t id = mManager->RegisterCodeLocation(1, 2, 3)->id;
    // Another manager registers the same location anew, but both draw their ids from one counter.
    EXPECT_EQ(GetProfilingManager()->RegisterCodeLocation(1, 2, 3)->id, id + 1);
    EXPECT_FALSE(GetProfilingManager()->IsRunning());
}

} // namespace
