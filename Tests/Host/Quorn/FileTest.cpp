/*
 * Checks the library's file calls on real files: reads at a pointer and at given offsets,
 * creation, move, copy and queued asynchronous reads. Each test starts from a fresh file of ten
 * digits, so a byte read tells its own offset. Injected read faults show what a failed copy or
 * move leaves behind, and some expectations depend on whether the configuration is strict. The
 * last test holds completions on the library's threads until it releases them, which shows that
 * the reads overlap.
 */
#include "Activity.h"
#include "Files.h"
#include "HostConfiguration.h"
#include "ReadHooks.h"

#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Testing;
using Quorn::File;

class QuornFile : public testing::Test {
protected:
    QuornFile() { WriteText(mPath, "0123456789"); }

    Status OpenForReading(File& file) const { return OpenForReading(file, mPath); }
    static Status OpenForReading(File& file, const fs::path& path)
    {
        return file.Create(path.u16string(), Quorn::Access::Read, Quorn::Sharing::Read,
                           Quorn::Disposition::OpenExisting, Quorn::Buffering::Buffered, false);
    }

    // mPath is built from mScratch, so the folder must be declared first.
    ScratchFolder mScratch;
    const fs::path mPath = mScratch / "fïlm 一.mov";
};

TEST_F(QuornFile, ReadsAtItsPointerAndStopsAtTheEnd)
{
    File file;
    Bytes bytes(4);
    EXPECT_EQ(file.Read(bytes).status, Status::Failed);
    EXPECT_EQ(file.SetFilePointer(0), Status::Failed);
    ASSERT_EQ(OpenForReading(file), Status::Ok);

    EXPECT_TRUE(file.Read(bytes).IsWhole(4));
    ASSERT_EQ(file.SetFilePointer(4), Status::Ok);
    EXPECT_TRUE(file.Read(bytes).IsWhole(4));
    EXPECT_TRUE(file.Read(bytes).IsWhole(2));
    // Only two bytes were left to read, so the last two places still hold '6' and '7' from the
    // read before.
    EXPECT_EQ(bytes, (Bytes{'8', '9', '6', '7'}));
    ASSERT_EQ(file.SetFilePointer(1000), Status::Ok);
    EXPECT_TRUE(file.Read(bytes).IsWhole(0));
    EXPECT_EQ(file.Write(bytes).status, Status::Failed);
}

TEST_F(QuornFile, ASharedFileReadsAtAnyOffsetFromSeveralThreads)
{
    Quorn::SharedFile file;
    // Starts at a value other than 0 so that the check below shows that a failed read clears the
    // count.
    uint32_t bytesRead = 7;
    Bytes bytes(4);
    EXPECT_EQ(file.ReadAt(bytes.data(), 0, 4, bytesRead), Status::Failed);
    EXPECT_EQ(bytesRead, 0U);
    ASSERT_EQ(OpenForReading(file), Status::Ok);
    EXPECT_EQ(file.ReadAt(bytes.data(), -1, 4, bytesRead), Status::Failed);
    EXPECT_EQ(file.ReadAt(bytes.data(), 1000, 4, bytesRead), Status::Ok);
    EXPECT_EQ(bytesRead, 0U);

    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<Bytes> seen(kThreads, Bytes(2));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                uint32_t count = 0;
                // Each thread fills only its own entry, so no lock is needed: thread 2 reads at
                // offset 5 and expects '5' first. A wrong byte ends the thread, so that a later
                // round can't overwrite it before the final comparison.
                if (file.ReadAt(seen[thread].data(), 2 * thread + 1, 2, count) != Status::Ok || count != 2 ||
                    seen[thread][0] != '1' + 2 * thread)
                    return;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(seen, (std::vector<Bytes>{{'1', '2'}, {'3', '4'}, {'5', '6'}, {'7', '8'}}));

    // Strict: a positioned read moves the pointer, so a read at the pointer must seek first.
    ASSERT_EQ(file.SetFilePointer(0), Status::Ok);
    // When strict, the pointer ends at 6 + 2 = 8, where two bytes are left; otherwise it stays at
    // 0 and the next read gets all four.
    ASSERT_EQ(file.ReadAt(bytes.data(), 6, 2, bytesRead), Status::Ok);
    ASSERT_TRUE(file.Read(bytes).IsWhole(Host::GetConfiguration().Strict() ? 2 : 4));
    EXPECT_EQ(bytes[0], Host::GetConfiguration().Strict() ? '8' : '0');
}

TEST_F(QuornFile, OpensOnlyRegularFilesAndCreatesOnlyNewOnes)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // the refusal must come without waiting for one.
    ASSERT_EQ(mkfifo((mScratch / "pipe").c_str(), 0600), 0);
    File file;
    for (const fs::path& path :
         {mScratch / "pipe", mScratch.Path(), mScratch / "missing", fs::path("/dev/zero")})
        EXPECT_EQ(OpenForReading(file, path), Status::Failed) << path;
    const auto createNew = [&file](const fs::path& path) {
        return file.Create(path.u16string(), Quorn::Access::Write, Quorn::Sharing::None,
                           Quorn::Disposition::CreateNew, Quorn::Buffering::Buffered, false);
    };
    EXPECT_EQ(createNew(mPath), Status::Failed);

    ASSERT_EQ(createNew(mScratch / "new"), Status::Ok);
    EXPECT_TRUE(file.Write(Bytes{'a', 'b'}).IsWhole(2));
    EXPECT_TRUE(file.Write(Bytes{'c'}).IsWhole(1));
    // The file is still open here, so what was written must be visible without a close.
    EXPECT_EQ(ReadText(mScratch / "new"), "abc");
}

TEST_F(QuornFile, NeitherMoveNorCopyTouchesAnExistingDestination)
{
    const fs::path taken = mScratch / "taken";
    WriteText(taken, "precious");
    for (const auto transfer : {File::Move, File::Copy}) {
        EXPECT_EQ(transfer(mPath.u16string(), taken.u16string()), Status::Failed);
        EXPECT_EQ(transfer(mPath.u16string(), mPath.u16string()), Status::Failed);
        EXPECT_EQ(ReadText(taken), "precious");
        EXPECT_EQ(ReadText(mPath), "0123456789");
    }
}

TEST_F(QuornFile, CopyIsWholeOrAbsent)
{
    const std::string contents = std::string(2'500'000, 'x') + "end";
    WriteText(mPath, contents);
    const fs::path copy = mScratch / "copy";

    // The first read succeeds, so part of the data may already be written when the second one
    // fails; no unfinished copy may stay behind.
    Host::ReadFault().FailNth(2);
    EXPECT_EQ(File::Copy(mPath.u16string(), copy.u16string()), Status::Failed);
    EXPECT_FALSE(exists(copy));

    ASSERT_EQ(File::Copy(mPath.u16string(), copy.u16string()), Status::Ok);
    // Comparing inside EXPECT_TRUE keeps a failure from printing millions of characters.
    EXPECT_TRUE(ReadText(copy) == contents);
    EXPECT_EQ(File::GetLastModificationTime(copy.u16string()),
              File::GetLastModificationTime(mPath.u16string()));
}

TEST_F(QuornFile, MovesToAnotherFileSystem)
{
    const fs::path away = "/dev/shm/tarquil-move-" + std::to_string(getpid());
    struct stat here{}, there{};
    stat(mPath.c_str(), &here);
    if (stat("/dev/shm", &there) != 0 || access("/dev/shm", W_OK) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";

    // A rename can't cross file systems, so the move has to read and copy, which is why a read
    // fault makes it fail. The source must survive that failure, because the next move needs it.
    Host::ReadFault().FailNth(1);
    EXPECT_EQ(File::Move(mPath.u16string(), away.u16string()), Status::Failed);
    EXPECT_FALSE(exists(away));

    ASSERT_EQ(File::Move(mPath.u16string(), away.u16string()), Status::Ok);
    EXPECT_FALSE(exists(mPath));
    EXPECT_EQ(ReadText(away), "0123456789");
    fs::remove(away);
}

// What the library tells a read's completion. Reads of one byte that complete on the library's threads wait
// there until the test lets them go, so that they are all in flight at once.
struct ReadsSeen {
    using Read = std::tuple<uint64_t, uint32_t, uint32_t, Status>; // offset, length, bytes, status

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Read> reads;
    // Set on the thread that creates the object, which must be the one that queues the reads.
    const std::thread::id caller = std::this_thread::get_id();
    int onCaller = 0; // of one byte, completed before they were answered
    int waiting = 0;
    bool isReleased = false;

    static void OnRead(Quorn::AsyncFileReader*, uint64_t offset, uint32_t length, uint32_t bytesRead,
                       void* buffer, void* self, void* expectedBuffer, void* third, Status status)
    {
        auto& seen = *static_cast<ReadsSeen*>(self);
        EXPECT_EQ(buffer, expectedBuffer);
        EXPECT_EQ(third, &seen);
        std::unique_lock lock(seen.mutex);
        seen.reads.emplace_back(offset, length, bytesRead, status);
        // Refused reads and the read of two bytes are recorded but don't wait, and Release doesn't
        // count them.
        if (status != Status::Ok || length != 1) return;
        // Waiting here would deadlock, since this same thread has to call Release later.
        if (std::this_thread::get_id() == seen.caller) {
            ++seen.onCaller;
            return;
        }
        ++seen.waiting;
        seen.changed.notify_all();
        // The wait gives up the mutex, so other completions can record themselves meanwhile.
        seen.changed.wait(lock, [&seen] { return seen.isReleased; });
    }

    // Once the reads of one byte are all in flight or done.
    void Release(int oneByteReads)
    {
        std::unique_lock lock(mutex);
        // If the library completed its reads one after another on a single thread of its own, the
        // first would hold up the rest and this would wait forever.
        changed.wait(lock, [&] { return onCaller + waiting == oneByteReads; });
        isReleased = true;
        changed.notify_all();
    }
};

TEST_F(QuornFile, SeveralReadsAreInFlightAndOutliveTheirReader)
{
    constexpr int kReads = 4;
    Bytes bytes(kReads + 1);
    ReadsSeen seen;
    {
        Quorn::AsyncFileReader reader;
        ASSERT_EQ(Quorn::AsyncFileReader::Open(mPath.u16string(), reader), Status::Ok);
        EXPECT_GT(reader.GetSectorSize(), 0U);
        // The last read meets the end of the file.
        for (int read = 0; read <= kReads; ++read) {
            uint8_t* const buffer = &bytes[read];
            const uint32_t length = read < kReads ? 1 : 2;
            ASSERT_EQ(reader.QueueReadRequest(read < kReads ? 2 * read : 9, length, buffer, ReadsSeen::OnRead,
                                              &seen, buffer, &seen),
                      Status::Ok);
        }

        reader.Close();
        EXPECT_EQ(reader.GetSectorSize(), 0U);
        // The strict library completes the refusal too.
        EXPECT_EQ(reader.QueueReadRequest(0, 1, bytes.data(), ReadsSeen::OnRead, &seen, bytes.data(), &seen),
                  Status::Failed);
    }
    // The reader is closed and destroyed by now, while completions may still be waiting. Once they
    // are released, WaitUntilIdle lets the last of them end, so that bytes and reads can be
    // examined without the lock.
    seen.Release(kReads);
    Host::WaitUntilIdle();
    EXPECT_EQ(bytes, (Bytes{'0', '2', '4', '6', '9'}));
    std::vector<ReadsSeen::Read> expected{{0, 1, 1, Status::Ok},
                                          {2, 1, 1, Status::Ok},
                                          {4, 1, 1, Status::Ok},
                                          {6, 1, 1, Status::Ok},
                                          {9, 2, 1, Status::Ok}};
    if (Host::GetConfiguration().Strict())
        expected.emplace_back(0, 1, 0, Status::Failed);
    else
        EXPECT_EQ(seen.onCaller, 0);
    // Reads finish in no fixed order, so both lists are sorted before they are compared.
    std::ranges::sort(expected);
    std::ranges::sort(seen.reads);
    EXPECT_EQ(seen.reads, expected);
}

} // namespace
