/*
 * Digests input into the chaining words of mState, one block of 64 bytes at a time. Update gathers
 * bytes in mBlock or hands blocks straight on, and Flush takes in what is pending. Both lead to
 * the Transform of the derived class, which runs the block's sixteen words through its rounds from
 * a copy of mState and then adds the outcome to the old state. Bytes still pending show in the
 * result only after Flush.
 */
#include "CQelBlockCheckSum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr uint32_t kBlockWords = CQelBlockCheckSum::kBlockSize / sizeof(uint32_t);

using BlockWords = std::array<uint32_t, kBlockWords>;
using FiveWords = std::array<uint32_t, 5>;
using MixFunction = uint32_t (*)(uint32_t, uint32_t, uint32_t);

// Copies the bytes, because a caller's data need not be aligned for words.
BlockWords WordsOf(const uint8_t* block)
{
    BlockWords words;
    std::memcpy(words.data(), block, sizeof words);
    return words;
}

// The bitwise functions from which all three digests draw their rounds.
// clang-format off
uint32_t MixParity(uint32_t x, uint32_t y, uint32_t z)     { return x ^ y ^ z; }
uint32_t MixMajority(uint32_t x, uint32_t y, uint32_t z)   { return (x & y) | (x & z) | (y & z); }
// Where x has a one bit the result takes the bit of y, elsewhere that of z.
uint32_t MixChosenByX(uint32_t x, uint32_t y, uint32_t z)  { return (x & y) | (~x & z); }
uint32_t MixChosenByZ(uint32_t x, uint32_t y, uint32_t z)  { return (x & z) | (y & ~z); }
uint32_t MixFlippedByX(uint32_t x, uint32_t y, uint32_t z) { return x ^ (y | ~z); }
uint32_t MixFlippedByY(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
uint32_t MixFlippedByZ(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x | ~y); }
// clang-format on

// ---- MD5 (RFC 1321)

struct MD5Round {
    MixFunction mix;
    uint32_t firstWord;
    uint32_t wordStride;
    std::array<int, 4> rotations;
};

constexpr std::array kMD5Rounds{
    MD5Round{MixChosenByX, 0, 1, {7, 12, 17, 22}},
    MD5Round{MixChosenByZ, 1, 5, {5, 9, 14, 20}},
    MD5Round{MixParity, 5, 3, {4, 11, 16, 23}},
    MD5Round{MixFlippedByY, 0, 7, {6, 10, 15, 21}},
};

using MD5Constants = std::array<uint32_t, kMD5Rounds.size() * kBlockWords>;

// The constant of a step is the whole part of 2^32 * |sin(step + 1)|, in radians, so the first is
// 0xD76AA478.
MD5Constants MakeMD5Constants()
{
    constexpr double kWordRange = 0x1p32;
    MD5Constants constants;
    for (uint32_t step = 0; step < constants.size(); ++step)
        constants[step] = static_cast<uint32_t>(kWordRange * std::fabs(std::sin(step + 1.0)));
    return constants;
}

// ---- SHA-1 (FIPS 180-4) and RIPEMD-160

struct DigestRound {
    MixFunction mix;
    uint32_t constant;
};

constexpr uint32_t kSHA1StepsPerRound = 20;
constexpr std::array kSHA1Rounds{DigestRound{MixChosenByX, 0x5A827999}, DigestRound{MixParity, 0x6ED9EBA1},
                                 DigestRound{MixMajority, 0x8F1BBCDC}, DigestRound{MixParity, 0xCA62C1D6}};

constexpr int kSHA1SumRotation = 5;
constexpr int kSHA1CarryRotation = 30;
constexpr int kRIPEMDCarryRotation = 10;

struct RIPEMDLine {
    // The order of the words in the first round; each later round permutes the order of the one before.
    uint32_t firstWord;
    uint32_t wordStride;
    std::array<DigestRound, 5> rounds;
};

// clang-format off
constexpr RIPEMDLine kRIPEMDLeft{0, 1, {{{MixParity, 0}, {MixChosenByX, 0x5A827999},
    {MixFlippedByZ, 0x6ED9EBA1}, {MixChosenByZ, 0x8F1BBCDC}, {MixFlippedByX, 0xA953FD4E}}}};
constexpr RIPEMDLine kRIPEMDRight{5, 9, {{{MixFlippedByX, 0x50A28BE6}, {MixChosenByZ, 0x5C4DD124},
    {MixFlippedByZ, 0x6D703EF3}, {MixChosenByX, 0x7A6D76E9}, {MixParity, 0}}}};

constexpr BlockWords kRIPEMDPermutation{7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};

// By round and word.
constexpr int kRIPEMDRotations[][kBlockWords]{
    {11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
    {12, 13, 11, 15, 6, 9, 9, 7, 12, 15, 11, 13, 7, 8, 7, 7},
    {13, 15, 14, 11, 7, 7, 6, 8, 13, 14, 13, 12, 5, 5, 6, 9},
    {14, 11, 12, 14, 8, 6, 5, 5, 15, 12, 15, 14, 9, 9, 8, 6},
    {15, 12, 13, 13, 9, 5, 8, 6, 14, 11, 12, 11, 8, 6, 5, 5},
};
// clang-format on

FiveWords RunRIPEMDLine(const RIPEMDLine& line, FiveWords state, const BlockWords& words)
{
    // The left line begins with words 0, 1, 2 and the right one, stepping by 9 from 5, with 5, 14,
    // 7.
    BlockWords order;
    for (uint32_t step = 0; step < kBlockWords; ++step)
        order[step] = (line.firstWord + step * line.wordStride) % kBlockWords;

    for (size_t round = 0; round < line.rounds.size(); ++round) {
        const auto [mix, constant] = line.rounds[round];
        for (uint32_t& word : order) {
            const auto [a, b, c, d, e] = state;
            const uint32_t sum = a + mix(b, c, d) + words[word] + constant;
            // The rotation is looked up by word and not by step, so both lines can share one table
            // though they read the words in different orders.
            state = {e, std::rotl(sum, kRIPEMDRotations[round][word]) + e, b,
                     std::rotl(c, kRIPEMDCarryRotation), d};
            // Advanced only after its use above, so that the next round finds its order ready: the
            // left line's second round begins with words 7, 4, 13.
            word = kRIPEMDPermutation[word];
        }
    }
    return state;
}

} // namespace

void CQelBlockCheckSum::Reset()
{
    mState = kStartState;
    mBlock = {};
    mFill = 0;
}

// Holds the last block back even when it is full: from an empty start, 128 bytes leave 64 pending,
// while 130 send two blocks straight to Transform and leave 2.
void CQelBlockCheckSum::Update(const void* data, uint32_t count)
{
    const auto* next = static_cast<const uint8_t*>(data);
    while (count > 0) {
        if (mFill == kBlockSize) Flush();
        const uint32_t taken = std::min(count, kBlockSize - mFill);
        // A count of exactly one block must go to the buffer, or nothing would stay pending for
        // Flush.
        if (mFill == 0 && count > kBlockSize) {
            Transform(next);
        } else {
            std::copy_n(next, taken, mBlock.begin() + mFill);
            mFill += taken;
        }
        next += taken;
        count -= taken;
    }
}

void CQelBlockCheckSum::Flush()
{
    // Without this, a call with nothing pending would digest a block of zeros and change the
    // result.
    if (mFill == 0) return;
    Transform(mBlock.data());
    // Update overwrites just the front of the block, so the zeros behind a short last block come
    // from here.
    mBlock = {};
    mFill = 0;
}

void CQelMD5CheckSum::Transform(const uint8_t* block)
{
    static const MD5Constants kConstants = MakeMD5Constants();
    const BlockWords words = WordsOf(block);
    // MD5 has four words. The sum at the end stops with the shorter range, so the fifth word of
    // mState keeps its start value.
    std::array state{mState[0], mState[1], mState[2], mState[3]};
    for (uint32_t step = 0; step < kConstants.size(); ++step) {
        const MD5Round& round = kMD5Rounds[step / kBlockWords];
        // Sixteen strides are a multiple of sixteen, so counting steps through all rounds still
        // starts each round at its firstWord: step 17 reads word (1 + 17 * 5) % 16 = 6.
        const uint32_t word = words[(round.firstWord + step * round.wordStride) % kBlockWords];
        const auto [a, b, c, d] = state;
        const uint32_t sum = a + round.mix(b, c, d) + word + kConstants[step];
        state = {d, b + std::rotl(sum, round.rotations[step % round.rotations.size()]), b, c};
    }
    std::ranges::transform(state, mState, mState.begin(), std::plus());
}

void CQelSHA1CheckSum::Transform(const uint8_t* block)
{
    std::array<uint32_t, kSHA1Rounds.size() * kSHA1StepsPerRound> schedule;
    std::memcpy(schedule.data(), block, kBlockSize);
    // Each further word is made from four earlier ones, so they must be filled in ascending order.
    for (size_t t = kBlockWords; t < schedule.size(); ++t)
        schedule[t] = std::rotl(schedule[t - 3] ^ schedule[t - 8] ^ schedule[t - 14] ^ schedule[t - 16], 1);

    State state = mState;
    for (size_t t = 0; t < schedule.size(); ++t) {
        const auto [mix, constant] = kSHA1Rounds[t / kSHA1StepsPerRound];
        const auto [a, b, c, d, e] = state;
        const uint32_t sum = std::rotl(a, kSHA1SumRotation) + mix(b, c, d) + e + constant + schedule[t];
        state = {sum, a, std::rotl(b, kSHA1CarryRotation), c, d};
    }
    std::ranges::transform(state, mState, mState.begin(), std::plus());
}

void CQelRIPEMD160CheckSum::Transform(const uint8_t* block)
{
    const BlockWords words = WordsOf(block);
    // Both lines start from this copy, and the sums below still need its old words while mState is
    // overwritten. Word 0 becomes start[1] + left[2] + right[3].
    const State start = mState;
    const State left = RunRIPEMDLine(kRIPEMDLeft, start, words);
    const State right = RunRIPEMDLine(kRIPEMDRight, start, words);
    const size_t count = mState.size();
    for (size_t i = 0; i < count; ++i)
        mState[i] = start[(i + 1) % count] + left[(i + 2) % count] + right[(i + 3) % count];
}
