/*
 * Checks files, the file pool and the heap buffer, mostly at their edges: odd offsets, sizes that
 * overflow, locks held elsewhere and unbuffered access. The file tests share a fixture with one
 * scratch path and one file object, which they open as they need. Expected content is read back or
 * built separately, not taken from the object under test.
 */
#include "CQelFile.h"
#include "CQelFilePool.h"
#include "CQelHeapBuffer.h"
#include "Files.h"
#include "QelTesting.h"

#include <fcntl.h>
#include <sys/mman.h>

namespace {

using enum CQelFile::Access;
using enum CQelFile::Disposition;
using enum QelSeekOrigin;
using Tessel::CQelHeapBuffer;

std::string_view ContentOf(const CQelHeapBuffer& buffer)
{
    // The view points into the buffer's own memory, so it must not outlive the next load or
    // growth.
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()};
}

class QelFile : public testing::Test {
protected:
    std::string Fill(size_t size)
    {
        std::string bytes(size, '\0');
        // A nonzero mark stands at every 61st byte. As 61 and 251 have no common factor, the marks
        // repeat only after 15311 bytes, so data read from a wrong offset shows.
        for (size_t i = 0; i < size; i += 61)
            bytes[i] = char(i % 251 + 1);
        Testing::WriteText(mPosixPath, bytes);
        return bytes;
    }

    // The order of these members matters: each path is made from the one before, and the file is
    // destroyed before its folder.
    Testing::ScratchFolder mFolder;
    const std::filesystem::path mPosixPath = mFolder / "素材 Ω.bin";
    const CQelString mPath = Testing::QelPath(mPosixPath);
    CQelFile mFile{1};
};

TEST_F(QelFile, AppendsToAnExistingFileAndRemembersItsFirstSize)
{
    EXPECT_FALSE(mFile.Open(mPath, ReadWrite));
    EXPECT_FALSE(mFile.GetTimes());
    Testing::WriteText(mPosixPath, "abc");
    ASSERT_TRUE(mFile.Open(mPath, ReadWrite));
    // Three bytes are there already; "d", a break, "e" and a break add six, so the end is at 9 and
    // a seek by 2 gives 11.
    EXPECT_TRUE(WriteText(mFile, "d\ne", true));
    EXPECT_EQ(mFile.GetSize(), 3);
    EXPECT_EQ(mFile.Seek(2, Current), 11);
    // An unknown origin leaves the position as it was.
    EXPECT_EQ(mFile.Seek(5, QelSeekOrigin{3}), 11);
    mFile.Write("!", 1);
    // The length is given because the gap left by the seek holds two zeros, which would end a
    // plain literal.
    EXPECT_EQ(Testing::ReadText(mPosixPath), std::string("abcd\r\ne\r\n\0\0!", 12));

    ASSERT_TRUE(mFile.GetTimes());
    EXPECT_NEAR(mFile.GetModificationTime().GetValue(), CQelTime::Now().GetValue(), 120);
    EXPECT_TRUE(mFile.Close());
    EXPECT_EQ(mFile.Write("!", 1), 0);
}

TEST_F(QelFile, ReadsLines)
{
    Testing::WriteText(mPosixPath, "A\r\n\nB\nC");
    mFile.Open(mPath);
    CQelString line;
    // An empty line still counts as read, and so does a last line without a break; only the end of
    // the file gives false.
    for (const auto& [dropBreak, expected] :
         {std::pair{true, "A"}, {true, ""}, {false, "B\n"}, {false, "C"}}) {
        EXPECT_TRUE(mFile.ReadLine(line, dropBreak));
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(mFile.ReadLine(line, true));
}

TEST_F(QelFile, PadsFromTheRealEnd)
{
    const std::string bytes = Fill(8192);
    mFile.Open(mPath, ReadWrite);
    // The size is already a multiple of 8192, so nothing is added. After one more byte, 8191 zeros
    // are needed.
    EXPECT_TRUE(mFile.PadToSector());
    mFile.Write("x", 1);
    EXPECT_TRUE(mFile.PadToSector());
    EXPECT_TRUE(Testing::ReadText(mPosixPath) == bytes + "x" + std::string(8191, '\0'));
}

TEST_F(QelFile, ReadingEitherWayNeverEmptiesACreatedFile)
{
    // With Create, opening the file a second time to change the way of reading would empty it.
    ASSERT_TRUE(mFile.Open(mPath, ReadWrite, Create, true));
    mFile.Write("abcd", 4);
    mFile.Seek(0, Start);
    char bytes[5]{};
    EXPECT_EQ(mFile.ReadDirect(bytes, 2, false) + mFile.ReadDirect(bytes + 2, 2, true), 4);
    EXPECT_STREQ(bytes, "abcd");
}

TEST_F(QelFile, LoadsAnyStretchWithOrWithoutBuffering)
{
    const std::string bytes = Fill((17 << 20) + 123);
    for (const bool unbuffered : {false, true}) {
        ASSERT_TRUE(mFile.Open(mPath, Read, OpenExisting, unbuffered));
        CQelHeapBuffer buffer;
        ASSERT_TRUE(buffer.LoadFile(mFile, 0, CQelHeapBuffer::kWholeFile, 0, UINT64_MAX));
        EXPECT_TRUE(ContentOf(buffer) == bytes);
        // The fourth argument does not count towards the limit: 9000 bytes and 1 extra still pass
        // a limit of 9000.
        ASSERT_TRUE(buffer.LoadFile(mFile, 5001, 9000, 1, 9000));
        EXPECT_TRUE(ContentOf(buffer) == bytes.substr(5001, 9000));

        EXPECT_FALSE(buffer.LoadFile(mFile, 0, 9001, 0, 9000));
        EXPECT_FALSE(buffer.LoadFile(mFile, bytes.size() - 10, 11, 0, 9000));
        // The sum 100 + (UINT64_MAX - 50) wraps to 49, so a check made after adding would let it
        // through.
        EXPECT_FALSE(buffer.LoadFile(mFile, 0, 100, UINT64_MAX - 50, 9000));
    }
}

TEST_F(QelFile, AnUnbufferedFileSeeksBySectorsAndServesOddReadsToo)
{
    const std::string bytes = Fill(100'000);
    mFile.Open(mPath, Read, OpenExisting, true);
    if (!mFile.IsUnbuffered()) GTEST_SKIP() << "The scratch folder's file system has no direct reads";
    const uint32_t sector = mFile.GetSectorSize();
    // An offset of 100 is no multiple of the sector size, so the position is 0.
    EXPECT_EQ(mFile.Seek(100, Start), 0);
    EXPECT_EQ(mFile.Seek(sector, Start), sector);
    std::string odd(777, '\0');
    EXPECT_EQ(mFile.Read(odd.data(), odd.size()), odd.size());
    EXPECT_EQ(odd, bytes.substr(sector, odd.size()));
}

#ifndef TARQUIL_SANITIZED // which would check every byte that the null device never looks at
TEST_F(QelFile, WritesACountAbove32BitsWhole)
{
    // Cut to 32 bits, this count would be 5.
    constexpr uint64_t kCount = (1ULL << 32) + 5;
    // Untouched pages need no memory of their own, so more than 4 GiB can be mapped without having
    // it.
    void* const bytes = mmap(nullptr, kCount, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(bytes, MAP_FAILED);
    mFile.Open("/dev/null", ReadWrite);
    EXPECT_EQ(mFile.Write(bytes, kCount), kCount);
    munmap(bytes, kCount);
}
#endif

TEST_F(QelFile, AWriteWaitsOutAnothersLockOnlySoLong)
{
    Testing::WriteText(mPosixPath, "");
    const int other = open(mPosixPath.c_str(), O_RDWR);
    const flock everything{.l_type = F_WRLCK, .l_whence = SEEK_SET};
    // An ordinary POSIX lock never conflicts within one process. This kind belongs to the open
    // file description, so it holds against mFile too. A length of zero covers the whole file.
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &everything), 0);
    mFile.Open(mPath, ReadWrite);
    EXPECT_EQ(mFile.Write("abc", 3), 0);
    mFile.Close();

    CQelFile patient(1000);
    patient.Open(mPath, ReadWrite);
    // Closing the descriptor drops the lock while the write is waiting. The thread is declared
    // after the file and so is joined before the file goes.
    const std::jthread unlocker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(other);
    });
    EXPECT_EQ(patient.Write("abc", 3), 3);
}

TEST_F(QelFile, APoolLendsEachFileToOneUserAndReusesIt)
{
    CQelFilePool pool(mPath, true);
    // The file does not exist yet. The failure must not stick, as the same pool succeeds once it
    // does.
    EXPECT_EQ(pool.Acquire(), nullptr);
    Fill(10);
    CQelFile* first = pool.Acquire();
    CQelFile* second = pool.Acquire();
    ASSERT_TRUE(first && second && first != second);
    pool.Release(second);
    pool.Release(first);
    EXPECT_EQ(pool.Acquire(), first);
    EXPECT_EQ(pool.Acquire(), second);
}

TEST_F(QelFile, KnowsItsKind)
{
    const CQelByteSink& sink = mFile;
    EXPECT_EQ(sink.GetClassIds().size(), 3);
    EXPECT_TRUE(sink.IsKindOf<CQelFile>() && sink.IsKindOf<CQelByteSink>());
    EXPECT_FALSE(sink.IsKindOf<CQelHeapBuffer>());
}

TEST(HeapBuffer, GrowsInWholeMegabytesAndKeepsItsContent)
{
    CQelHeapBuffer buffer;
    EXPECT_EQ(buffer.Write("a", 1), 1);
    EXPECT_EQ(buffer.GetCapacity(), 1 << 20);
    // Writing at 1 MiB needs one byte more than the first megabyte, so a second is added and the
    // gap reads as zeros.
    buffer.Seek(1 << 20, Start);
    buffer.Write("b", 1);
    EXPECT_EQ(buffer.GetCapacity(), 2 << 20);
    EXPECT_TRUE(ContentOf(buffer) == "a" + std::string((1 << 20) - 1, '\0') + "b");

    EXPECT_EQ(buffer.Seek(1ULL << 40, End), INT32_MAX);
    EXPECT_EQ(buffer.Write("c", 1), 0);
    buffer.Seek(1, Start);
    // From position 1, this count makes the end wrap to 0, which would look as if it fitted.
    EXPECT_EQ(buffer.Write("c", UINT64_MAX), 0);
}

TEST(HeapBuffer, StaysInsideTheCallersMemoryAndZeroesAGap)
{
    alignas(16) uint8_t memory[17];
    std::ranges::fill(memory, '?');
    // The buffer starts one byte off alignment and takes the first byte as content, so the end is
    // at 1 and a seek by 2 leaves a gap of two.
    CQelHeapBuffer buffer(memory + 1, 16, 1);
    EXPECT_EQ(buffer.Write("0123456789abcdefg", 17), 0);
    EXPECT_FALSE(buffer.Reserve(32, true));
    buffer.Seek(2, End);
    buffer.Write("x", 1);
    EXPECT_EQ(ContentOf(buffer), std::string("?\0\0x", 4));

    buffer.Seek(0, Start);
    EXPECT_EQ(buffer.Write("0123456789abcdef", 16), 16);
    // Aligning moves the start from memory + 1 to memory + 8, which costs 7 of the 16 bytes and
    // leaves 9.
    buffer.AlignData(8);
    buffer.Seek(0, Start);
    EXPECT_EQ(buffer.Write("0123456789", 10), 0);
    EXPECT_EQ(buffer.Write("012345678", 9), 9);
}

} // namespace
