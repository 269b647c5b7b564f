/*
 * Creates, reads and writes GUIDs, kept as 16 bytes in the order of their text, and computes a
 * 128-bit Murmur3 hash that is returned as a Guid. Data goes to UpdateHashState in pieces of any
 * length, with the same outcome as in one piece. GetHashResult then finishes the hash on a copy of
 * the state.
 */
#include <zebcore/Guid.h>

#include <zebcore/Strings.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <random>

namespace zebcore::utility {

namespace {

constexpr size_t kGuidTextLength = 36;
constexpr int kHexadecimal = 16;

bool DashComesBefore(size_t byteIndex)
{
    // Groups of 4, 2, 2, 2 and 6 bytes put the dashes at positions 8, 13, 18 and 23 of the text.
    return byteIndex == 4 || byteIndex == 6 || byteIndex == 8 || byteIndex == 10;
}

} // namespace

Guid Guid::CreateUnique()
{
    std::random_device random;
    return Guid(std::bit_cast<Bytes>(std::array{random(), random(), random(), random()}));
}

std::optional<Guid> Guid::Parse(std::string_view text)
{
    // The loop reads exactly 32 digits and 4 dashes, so this test is what keeps it inside the
    // text.
    if (text.size() != kGuidTextLength) return std::nullopt;

    Bytes bytes;
    const char* next = text.data();
    for (size_t index = 0; index < bytes.size(); ++index, next += 2) {
        // The pointer moves past a dash only where one is due, as the second test is skipped
        // elsewhere.
        if (DashComesBefore(index) && *next++ != '-') return std::nullopt;
        // Both characters must be digits: for "4g" the parser stops after one, and the text is
        // refused. Capitals are accepted, though AsUTF8String writes small letters.
        if (std::from_chars(next, next + 2, bytes[index], kHexadecimal).ptr != next + 2) return std::nullopt;
    }
    return Guid(bytes);
}

std::string Guid::AsUTF8String() const
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (size_t index = 0; index < mBytes.size(); ++index) {
        if (DashComesBefore(index)) text += '-';
        // The high digit comes first: 0xA7 is 167, which gives 167 / 16 = 10, "a", and then the
        // remainder 7.
        text += kDigits[mBytes[index] / kHexadecimal];
        text += kDigits[mBytes[index] % kHexadecimal];
    }
    return text;
}

std::u16string Guid::AsString() const
{
    return string::UTF8to16(AsUTF8String());
}

namespace {

using Halves = std::array<uint64_t, 2>;
constexpr uint64_t kFirstMultiplier = 0x87c37b91114253d5;
constexpr uint64_t kSecondMultiplier = 0x4cf5ad432745937f;

// The constants are Murmur3's own. Each half of a block is scrambled before it joins its half of the hash.
uint64_t ScrambleFirst(uint64_t half)
{
    return std::rotl(half * kFirstMultiplier, 31) * kSecondMultiplier;
}

uint64_t ScrambleSecond(uint64_t half)
{
    return std::rotl(half * kSecondMultiplier, 33) * kFirstMultiplier;
}

void MixBlock(Halves& hash, const uint8_t* block)
{
    constexpr uint64_t kStretch = 5;
    Halves halves;
    std::memcpy(halves.data(), block, sizeof halves); // the hash reads its blocks in little-endian order
    auto& [first, second] = hash;
    // The order matters: the second half below adds the first one's new value, not its old one.
    first = (std::rotl(first ^ ScrambleFirst(halves[0]), 27) + second) * kStretch + 0x52dce729;
    second = (std::rotl(second ^ ScrambleSecond(halves[1]), 31) + first) * kStretch + 0x38495ab5;
}

// Each step can be undone, so two different values never end up the same.
uint64_t FinalMix(uint64_t value)
{
    constexpr int kShift = 33;
    value ^= value >> kShift;
    value *= 0xff51afd7ed558ccd;
    value ^= value >> kShift;
    value *= 0xc4ceb9fe1a85ec53;
    return value ^ (value >> kShift);
}

} // namespace

void UpdateHashState(Murmur3MixerState& state, const void* bytes, size_t count)
{
    constexpr size_t kBlock = Murmur3MixerState::kBlockBytes;
    const auto* next = static_cast<const uint8_t*>(bytes);
    // The number of bytes left in pending by earlier calls, so it must be taken before the count
    // grows. With 10 bytes fed and 20 more coming, 6 complete the block and 14 are left to wait,
    // which is 30 % 16.
    size_t waiting = state.fedCount % kBlock;
    state.fedCount += count;
    if (waiting > 0) {
        const size_t taken = std::min(count, kBlock - waiting);
        std::copy_n(next, taken, state.pending.begin() + static_cast<ptrdiff_t>(waiting));
        next += taken;
        count -= taken;
        // The block is still not full. Going on would copy to the front of pending, over the bytes
        // that wait there.
        if (waiting + taken < kBlock) return;
        MixBlock(state.mixed, state.pending.data());
    }
    for (; count >= kBlock; next += kBlock, count -= kBlock)
        MixBlock(state.mixed, next);
    // Fewer than 16 bytes remain, and pending is free from its start, since any block begun
    // earlier has been mixed.
    std::copy_n(next, count, state.pending.begin());
}

// The state is left as it was, so that more may be fed after a result was read.
Guid GetHashResult(const Murmur3MixerState& state)
{
    constexpr size_t kHalfBytes = sizeof(uint64_t);
    Halves hash = state.mixed;
    const size_t waiting = state.fedCount % Murmur3MixerState::kBlockBytes;
    // The bytes of the last block mix into each half that they reach, as zero-padded halves.
    std::array<uint8_t, Murmur3MixerState::kBlockBytes> last{};
    // Only the waiting bytes are taken, because those behind them in pending may be left over from
    // an earlier block.
    std::copy_n(state.pending.begin(), waiting, last.begin());
    const auto halves = std::bit_cast<Halves>(last);
    if (waiting > kHalfBytes) hash[1] ^= ScrambleSecond(halves[1]);
    if (waiting > 0) hash[0] ^= ScrambleFirst(halves[0]);
    // Without the length, three bytes and the same three followed by a zero would give the same
    // hash, as the padding is zeros too.
    for (uint64_t& half : hash)
        half ^= state.fedCount;
    hash[0] += hash[1];
    // Adds the sum just made, so the second half becomes the old first plus twice the old second,
    // modulo 2^64.
    hash[1] += hash[0];
    for (uint64_t& half : hash)
        half = FinalMix(half);
    hash[0] += hash[1];
    hash[1] += hash[0];
    return Guid(std::bit_cast<Guid::Bytes>(hash));
}

} // namespace zebcore::utility
