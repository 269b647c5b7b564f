#include "Activity.h"
#include "Files.h"
#include "HostConfiguration.h"
#include "ReadHooks.h"

#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <gtest/gtest.h>

#include <latch>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Testing;
using Quorn::File;

class QuornFile : public testing::Test {
protected:
    QuornFile() { WriteText(mPath, "0123456789"); }

    ScratchFolder mScratch;
    const fs::path mPath = mScratch / "fïlm 一.mov";
};

TEST_F(QuornFile, ReadsAtItsPointerOrAnywhereAndStopsAtTheEnd)
{
    File file;
    Bytes bytes(4);
    EXPECT_EQ(file.Read(bytes).status, Status::Failed);
    ASSERT_EQ(file.Open(mPath.u16string()), Status::Ok);

    ASSERT_EQ(file.SetFilePointer(4), Status::Ok);
    EXPECT_TRUE(file.ReadAt(1, bytes).IsWhole(4));
    EXPECT_EQ(bytes, (Bytes{'1', '2', '3', '4'}));
    EXPECT_TRUE(file.Read(bytes).IsWhole(4));
    EXPECT_TRUE(file.Read(bytes).IsWhole(2));
    EXPECT_EQ(bytes, (Bytes{'8', '9', '6', '7'}));
    EXPECT_TRUE(file.ReadAt(1000, bytes).IsWhole(0));
    EXPECT_EQ(file.Write(bytes).status, Status::Failed);
}

TEST_F(QuornFile, OpensOnlyRegularFilesAndCreatesOnlyNewOnes)
{
    ASSERT_EQ(mkfifo((mScratch / "pipe").c_str(), 0600), 0);
    File file;
    for (const fs::path& path :
         {mScratch / "pipe", mScratch.Path(), mScratch / "missing", fs::path("/dev/zero")})
        EXPECT_EQ(file.Open(path.u16string()), Status::Failed) << path;
    const auto createNew = [&file](const fs::path& path) {
        return file.Create(path.u16string(), Quorn::Access::Write, Quorn::Sharing::None,
                           Quorn::Disposition::CreateNew, Quorn::Buffering::Buffered, false);
    };
    EXPECT_EQ(createNew(mPath), Status::Failed);

    ASSERT_EQ(createNew(mScratch / "new"), Status::Ok);
    EXPECT_TRUE(file.Write(Bytes{'a', 'b'}).IsWhole(2));
    EXPECT_TRUE(file.Write(Bytes{'c'}).IsWhole(1));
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

    Host::ReadFault().FailNth(2);
    EXPECT_EQ(File::Copy(mPath.u16string(), copy.u16string()), Status::Failed);
    EXPECT_FALSE(exists(copy));

    ASSERT_EQ(File::Copy(mPath.u16string(), copy.u16string()), Status::Ok);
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

    Host::ReadFault().FailNth(1);
    EXPECT_EQ(File::Move(mPath.u16string(), away.u16string()), Status::Failed);
    EXPECT_FALSE(exists(away));

    ASSERT_EQ(File::Move(mPath.u16string(), away.u16string()), Status::Ok);
    EXPECT_FALSE(exists(mPath));
    EXPECT_EQ(ReadText(away), "0123456789");
    fs::remove(away);
}

TEST_F(QuornFile, SeveralReadsAreInFlightAndOutliveTheirReader)
{
    constexpr int kReads = 4;
    Bytes bytes(kReads);
    std::latch allInFlight(kReads + 1);
    {
        Quorn::AsyncFileReader reader;
        ASSERT_EQ(reader.Open(mPath.u16string()), Status::Ok);
        EXPECT_GT(reader.GetSectorSize(), 0U);
        for (int read = 0; read < kReads; ++read)
            reader.QueueReadRequest(2 * read, {&bytes[read], 1}, [&](const Quorn::Transfer& transfer) {
                EXPECT_TRUE(transfer.IsWhole(1));
                allInFlight.arrive_and_wait();
            });

        reader.Close();
        EXPECT_EQ(reader.GetSectorSize(), 0U);
        // The strict library completes the refusal too.
        int refusals = 0;
        EXPECT_EQ(reader.QueueReadRequest(0, bytes,
                                          [&](const Quorn::Transfer& transfer) {
                                              refusals += transfer.status == Status::Failed;
                                          }),
                  Status::Failed);
        EXPECT_EQ(refusals, Host::GetConfiguration().Strict() ? 1 : 0);
    }
    allInFlight.arrive_and_wait();
    Host::WaitUntilIdle();
    EXPECT_EQ(bytes, (Bytes{'0', '2', '4', '6'}));
}

} // namespace
