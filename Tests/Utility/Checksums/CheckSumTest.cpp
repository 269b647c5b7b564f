/*
 * Checks the CRC and block digest classes against known values, with input cut in many ways. The
 * block digests add no message padding themselves, so Padded builds it; DigestOf then feeds the
 * result in pieces, flushes and reads the digest as hex.
 */
#include "CQelBlockCheckSum.h"
#include "CQelCRC32CheckSum.h"
#include "QelTesting.h"

#include <bit>

namespace {

TEST(CRC32, GivesTheCheckValueAtEveryAlignment)
{
    for (size_t alignment = 0; alignment < 8; ++alignment) {
        const std::string text = std::string(alignment, '-') + "123456789";
        CQelCRC32CheckSum crc;
        crc.Update(&text[alignment], 9);
        // The register is read before the final inversion: it is the complement of the usual check
        // value CBF43926.
        EXPECT_EQ(crc.GetRegister(), 0x340BC6D9) << alignment;
    }
}

TEST(CRC32, TakesWordsAndBytesInAnyMixAndStartsAgain)
{
    CQelCRC32CheckSum crc;
    // In little-endian memory this word is the text 1234, so the calls add up to the same nine
    // digits.
    crc.Update(uint32_t{0x34333231});
    crc.Update(uint8_t{'5'});
    crc.Update(nullptr, 0);
    crc.Update("6789", 4);
    EXPECT_EQ(crc.GetString(), "D9C60B34");
    crc.Reset();
    EXPECT_EQ(crc.GetString(), "FFFFFFFF");
}

const std::string kEightyDigits = "1234567890123456789012345678901234567890"
                                  "1234567890123456789012345678901234567890";

// For "abc", 3 bytes, the 0x80 byte, 52 zeros and an 8-byte bit count of 24 fill one block of 64.
// Eighty digits need two blocks.
std::string Padded(std::string message, std::endian lengthOrder = std::endian::little)
{
    const uint64_t bits = message.size() * 8;
    message += '\x80';
    while (message.size() % 64 != 56)
        message += '\0';
    for (int byte = 0; byte < 8; ++byte)
        message += char(bits >> 8 * (lengthOrder == std::endian::little ? byte : 7 - byte));
    return message;
}

template <class Digest>
CQelString DigestOf(std::string_view blocks, size_t pieceSize)
{
    Digest digest;
    // Nine bytes are left pending here, so a Reset that kept them would spoil the digest.
    digest.Update("left over", 9);
    digest.Reset();
    for (size_t at = 0; at < blocks.size(); at += pieceSize)
        digest.Update(&blocks[at], std::min(pieceSize, blocks.size() - at));
    // A full last block is still pending at this point and enters the digest only through Flush.
    digest.Flush();
    return digest.GetString();
}

TEST(BlockCheckSum, HandPaddedBlocksGiveThePublishedDigestsInPiecesOfAnySize)
{
    for (const size_t piece : {1, 7, 63, 64, 65, 128}) {
        EXPECT_EQ(DigestOf<CQelMD5CheckSum>(Padded("abc"), piece), "900150983CD24FB0D6963F7D28E17F72");
        EXPECT_EQ(DigestOf<CQelMD5CheckSum>(Padded(kEightyDigits), piece),
                  "57EDF4A22BE3C955AC49DA2E2107B67A");
        EXPECT_EQ(DigestOf<CQelRIPEMD160CheckSum>(Padded("abc"), piece),
                  "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC");
        EXPECT_EQ(DigestOf<CQelRIPEMD160CheckSum>(Padded(kEightyDigits), piece),
                  "9B752E45573D4B39F4DBD3323CAB82BF63326BFB");
    }
}

TEST(BlockCheckSum, SHA1IsTheStandardsWithEveryWordReversed)
{
    std::string block = Padded("abc", std::endian::big);
    // The class reads words lowest byte first, so the standard's block is reversed word by word,
    // and the digest comes out reversed likewise: A9993E36 as 363E99A9.
    for (auto word = block.begin(); word != block.end(); word += 4)
        std::reverse(word, word + 4);
    // Published as A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D.
    EXPECT_EQ(DigestOf<CQelSHA1CheckSum>(block, 64), "363E99A96A81064771253EBA6CC250789DD8D09C");
}

TEST(BlockCheckSum, TheLastBlockStaysPendingAndIsFlushedWithZeros)
{
    const std::string zeros(128, '\0');
    // A full block waits until more input comes: 64 bytes leave 64 pending, 65 leave 1.
    for (const auto [fed, pending] : {std::pair{64U, 64U}, {65, 1}, {128, 64}}) {
        CQelMD5CheckSum digest;
        digest.Update(zeros.data(), fed);
        EXPECT_EQ(digest.GetPendingCount(), pending);
    }
    // Flush fills the 16 bytes of the second block with 48 zeros, the same 48 that are fed openly
    // here.
    EXPECT_EQ(DigestOf<CQelMD5CheckSum>(kEightyDigits, 1),
              DigestOf<CQelMD5CheckSum>(kEightyDigits + zeros.substr(80), 128));
}

} // namespace
