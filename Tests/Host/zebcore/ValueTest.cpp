/*
 * Checks text conversion, GUID parsing and hashing, and the recycled memory blocks. The hash is
 * compared with the reference MurmurHash3 function, fed whole and in pieces. The memory tests look
 * at contents, the zero bytes kept behind them, and whether a freed block is handed out again.
 */
#include <zebcore/Guid.h>
#include <zebcore/RecycledMemory.h>
#include <zebcore/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <murmurhash.h>
#include <numeric>

using namespace zebcore;

TEST(Strings, AnyFileNameSurvivesTheRoundTrip)
{
    EXPECT_EQ(string::UTF8to16("été 東京 🎬"), u"été 東京 🎬");
    // Besides valid text these are a lone Latin-1 byte, a sequence cut short, an overlong NUL and
    // an encoded surrogate. Each must come back byte for byte, so the conversion can't replace bad
    // bytes with a common mark.
    for (const std::string name :
         {"été 東京 🎬", "latin \xe9t\xe9", "cut \xe6\x9d", "\xc0\x80", "\xed\xb2\x80"})
        EXPECT_EQ(string::UTF16to8(string::UTF8to16(name)), name);
    // The other way, a high surrogate without its partner becomes U+FFFD and the letter after it
    // is kept.
    EXPECT_EQ(string::UTF16to8(std::u16string{0xd83c, u'a'}), "\uFFFDa");
}

TEST(Guid, ParsesOnlyWellFormedText)
{
    const auto guid = utility::Guid::Parse("1E2AB699-96c2-4D8B-B6D9-A1478CF30598");
    ASSERT_TRUE(guid);
    // The first byte is the first pair of digits, with no byte swapping of the leading group.
    EXPECT_EQ(guid->GuidToBytes().front(), 0x1e);
    EXPECT_EQ(guid->AsUTF8String(), "1e2ab699-96c2-4d8b-b6d9-a1478cf30598");

    // The faults are an empty text, a letter in place of the first hyphen, and a last digit that
    // isn't hexadecimal.
    for (const char* text :
         {"", "1E2AB699x96c2-4D8B-B6D9-A1478CF30598", "1E2AB699-96c2-4D8B-B6D9-A1478CF3059g"})
        EXPECT_FALSE(utility::Guid::Parse(text)) << text;
}

// Identifiers and index checksums that were stored before must come out the same.
TEST(Guid, HashesAsMurmur3DoesOverTheWholeHoweverItIsFed)
{
    std::vector<uint8_t> bytes(1000);
    std::iota(bytes.begin(), bytes.end(), uint8_t{7});
    // The lengths lie around the hash's 16-byte blocks and their 8-byte halves. Pieces of 3 and 23
    // make blocks straddle calls, so the state has to carry leftover bytes over.
    for (const size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1000}) {
        std::array<uint64_t, 2> whole{};
        lmmh_x64_128(bytes.data(), static_cast<unsigned>(length), 0, whole.data());
        const utility::Guid expected(std::bit_cast<utility::Guid::Bytes>(whole));

        for (const size_t piece : {1, 3, 16, 23, 1000}) {
            utility::Murmur3MixerState state;
            for (size_t start = 0; start < length; start += piece)
                utility::UpdateHashState(state, bytes.data() + start, std::min(piece, length - start));
            EXPECT_EQ(utility::GetHashResult(state), expected) << length << " by " << piece;
        }
    }
}

TEST(RecycledMemory, KeepsItsContentsAndAZeroSlackAsItIsResized)
{
    using allocator::RecycledMemory;
    const std::vector<uint8_t> contents(5000, 0xab);
    const auto block = RecycledMemory::Create(contents);

    // Growing keeps all 5000 bytes and shrinking keeps 100. After the shrink the slack lies where
    // 0xab stood, so it must be cleared anew.
    for (const size_t size : {size_t{3'000'000}, size_t{100}}) {
        block->Resize(size);
        const size_t kept = std::min(size, contents.size());
        EXPECT_EQ(std::count(block->Data(), block->Data() + kept, 0xab), kept);
        EXPECT_EQ(std::count(block->Data() + size, block->Data() + size + RecycledMemory::kSlack, 0),
                  RecycledMemory::kSlack);
    }
    // Adding the slack to this size would wrap round to a small one, so it has to be refused and
    // not allocated.
    EXPECT_THROW(block->Resize(SIZE_MAX), std::bad_alloc);
}

// A block taken for a smaller size than it was made for keeps its own capacity, and is used to the full.
TEST(RecycledMemory, LendsAFreedBlockToASomewhatSmallerOneWithAllItsRoom)
{
#ifdef TARQUIL_SANITIZED
    GTEST_SKIP() << "sanitized builds free every block";
#else
    using allocator::RecycledMemory;
    for (const size_t size : {size_t{1'200'000}, size_t{3'000'000}}) {
        SCOPED_TRACE(size);
        // Kept only to compare addresses; the block is given back at the end of the inner scope.
        const uint8_t* freed = nullptr;
        size_t capacity = 0;
        {
            const RecycledMemory larger(size);
            freed = larger.Data();
            capacity = larger.Capacity();
        }
        // Asks for 1'000'000 bytes after 1'200'000, and for 2'500'000 after 3'000'000.
        RecycledMemory smaller(size * 5 / 6);
        EXPECT_EQ(smaller.Data(), freed);
        EXPECT_EQ(smaller.Capacity(), capacity);
        // The capacity includes the slack, so this is the largest size that fits without moving.
        smaller.Resize(capacity - RecycledMemory::kSlack);
        EXPECT_EQ(smaller.Data(), freed) << "grown within its room";
    }
#endif
}
