/*
 * Exercises the byte queue, pipes on real descriptors and the launching of real programs such as
 * seq, cat and sh. Launch starts a child joined to a pipe, and Receive empties that pipe's queue
 * under its lock until enough has come or the other side closes. A child that keeps running, such
 * as cat, therefore needs a byte count, since waiting for its end would not finish.
 */
#include "CQelPipe.h"
#include "Files.h"
#include "QelPaths.h"
#include "QelProcess.h"
#include "QelTesting.h"

#include <fcntl.h>

namespace {

std::unique_ptr<CQelPipe> Launch(const CQelString& program, const CQelString& arguments)
{
    std::unique_ptr<CQelPipe> pipe;
    EXPECT_TRUE(RunProcess(program, arguments, "", false, &pipe, false));
    return pipe;
}

// Until `count` bytes have come, or the other side has closed.
std::string Receive(CQelPipe& pipe, size_t count = SIZE_MAX)
{
    std::string received;
    CQelThreadSafeByteFifo& fifo = *pipe.GetFifo();
    Testing::WaitUntil([&] {
        // Asked before the queue is emptied. Asked afterwards, bytes that arrived between the
        // emptying and the close would be left behind; this way a last pass still collects them.
        const bool wasOpen = pipe.IsOpen();
        const CQelMutexLock lock(fifo.GetLock());
        received.append(reinterpret_cast<const char*>(fifo.GetBytes().data()), fifo.GetBytes().size());
        fifo.Consume(UINT32_MAX);
        return !wasOpen || received.size() >= count;
    });
    return received;
}

TEST(ByteFifo, PeeksOnlyWholeValuesAndGrowsInSteps)
{
    CQelThreadSafeByteFifo fifo;
    EXPECT_FALSE(fifo.TakeDataArrived());
    fifo.Append("\1\2\3\4\5", 5);
    EXPECT_TRUE(fifo.TakeDataArrived());
    fifo.Consume(1);
    // The first byte is consumed, leaving 2 3 4 5, which read in little-endian order give
    // 0x05040302.
    EXPECT_EQ(fifo.PeekU32(0), 0x05040302);
    EXPECT_EQ(fifo.PeekU16(2), 0x0504);
    // Each of these reaches past the four bytes left and reads as 0. The last offset would wrap
    // round to a small number if the width were added to it in 32 bits.
    EXPECT_EQ(fifo.PeekU32(1) + fifo.PeekU16(3) + fifo.PeekU8(4) + fifo.PeekU32(UINT32_MAX - 1), 0);

    // Four bytes are held already, so the total would not fit in 32 bits. The queue has to refuse
    // before touching the source, which is far shorter than the length given.
    EXPECT_FALSE(fifo.Append("", UINT32_MAX - 2));
    EXPECT_TRUE(fifo.Append(std::string(4996, 'x').data(), 4996));
    // 4 + 4996 bytes make 5000, and the capacity is rounded up to 5120.
    EXPECT_EQ(fifo.GetCapacity(), 5120);
    EXPECT_EQ(fifo.PeekU8(0), 2);
}

TEST(Pipe, CarriesMegabytesOfAChildsOutput)
{
    std::string expected;
    for (int number = 1; number <= 400'000; ++number)
        expected += std::to_string(number) + "\n";
    // Compared inside EXPECT_TRUE so that a failure does not print some 2.7 MB of text twice.
    EXPECT_TRUE(Receive(*Launch("seq", "400000")) == expected);
}

TEST(Pipe, TalksBothWaysAndIsTornDownWhileItsThreadWaits)
{
    // With its input open, cat does not end by itself, so the pipe is destroyed while its thread
    // is still waiting for data.
    const auto pipe = Launch("cat", "");
    EXPECT_TRUE(pipe->Write("ping", 4));
    EXPECT_EQ(Receive(*pipe, 4), "ping");
    EXPECT_TRUE(pipe->IsOpen() && pipe->IsRunning());
}

TEST(Pipe, ReadsOnDemandAndClosesOnAFailedWrite)
{
    auto ends = Windows::Pipe::Create();
    CQelPipe writer({}, std::move(ends->writeEnd), true);
    EXPECT_EQ(writer.GetFifo(), nullptr);
    {
        // The inner scope destroys the reader and with it the only read end, which is what makes
        // the later write fail and close the writer.
        CQelPipe reader(std::move(ends->readEnd), {}, false);
        EXPECT_FALSE(reader.IsRunning() || writer.IsRunning() || reader.Write("x", 1));
        writer.Write("abc", 3);
        EXPECT_EQ(Receive(reader, 3), "abc");
    }
    EXPECT_FALSE(writer.Write("x", 1));
    EXPECT_FALSE(writer.IsOpen());
}

TEST(Pipe, LeavesTheStandardStreamsOpen)
{
    testing::internal::CaptureStdout();
    // The temporary pipe is gone by the end of this statement, so the descriptor check that
    // follows tells whether its destructor closed standard output.
    CQelPipe::CreateForStandardHandles(false)->Write("out", 3);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "out");
}

TEST(RunProcess, PassesArgumentsWithoutAShellAndJoinsErrorsToTheOutput)
{
    // The printf program repeats its format for each argument, so the brackets show where
    // arguments were split. Without a shell, $HOME and * arrive as written.
    EXPECT_EQ(Receive(*Launch("printf", R"([%s] "два слова" $HOME; *)")), "[два слова][$HOME;][*]");
    EXPECT_EQ(Receive(*Launch("sh", R"(-c "echo out; echo error >&2")")), "out\nerror\n");

    std::unique_ptr<CQelPipe> pipe;
    EXPECT_FALSE(RunProcess("no such program", "", "", false, &pipe, false));
    EXPECT_EQ(pipe, nullptr);
}

TEST(RunProcess, WaitsForAProgramInItsWorkingFolder)
{
    const Testing::ScratchFolder folder;
    // The result is written to a relative path after a short sleep, so it is found only if the
    // working folder was set and the call waited for the script to end.
    Testing::WriteText(folder / "моя программа", "#!/bin/sh\nsleep 0.02\necho $1 > result\n");
    std::filesystem::permissions(folder / "моя программа", std::filesystem::perms::owner_all);
    const CQelString program = Testing::QelPath(folder / "моя программа");
    for (const auto& [spelling, word] : {std::pair{program, "bare"}, {"\"" + program + "\"", "quoted"}}) {
        ASSERT_TRUE(RunProcess(spelling, word, Testing::QelPath(folder.Path()), true, nullptr, true));
        EXPECT_EQ(Testing::ReadText(folder / "result"), word + std::string("\n"));
    }
}

TEST(ProcessFacts, ComeAsAbsolutePaths)
{
    // Joining the two without a separator works only because the folder ends in one; the working
    // folder below has none.
    EXPECT_EQ(GetApplicationFolder() + GetApplicationName(),
              Testing::QelPath(std::filesystem::read_symlink("/proc/self/exe")));
    EXPECT_EQ(GetWorkingFolder(), Testing::QelPath(std::filesystem::current_path()));
    EXPECT_TRUE(IsAbsolutePath(GetApplicationFolder()));
    EXPECT_EQ(GetEnvironmentText("NO SUCH VARIABLE"), "");
}

} // namespace
