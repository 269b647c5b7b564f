/*
 * Keeps the ring and its lead-in in one allocation, with indices that count from the start of the
 * lead-in. The writer standing below the reader means that the content wraps; equal indices mean
 * empty. Peek joins a wrapped region by moving its tail in front of mLead, while Reserve lends a
 * block that starts in the lead-in and Commit moves that part back to the tail. Each Commit
 * therefore needs its own Reserve just before it.
 */
#include "RingBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tovrin {
namespace {

// A block that wraps has at least one element past the wrap, so at most lookAhead - 1 lie in front
// of mLead. Zero is set apart because the subtraction would wrap round.
uint32_t LeadFor(uint32_t lookAhead)
{
    return lookAhead == 0 ? 0 : lookAhead - 1;
}

std::optional<size_t> RingBytes(uint32_t capacity, uint32_t lookAhead, size_t elementSize)
{
    // Summed in 64 bits so that it can't overflow; the limits below keep the product within 64
    // bits too.
    const uint64_t elements = uint64_t{capacity} + LeadFor(lookAhead);
    if (capacity < lookAhead || elements > UINT32_MAX || elementSize > UINT32_MAX) return std::nullopt;
    return elements * elementSize;
}

// In a form that the compiler vectorises.
void WidenSamples(const uint8_t* from, uint8_t* to, size_t count)
{
    constexpr int kSilence = 128;
    constexpr int kScale = 256;
    for (size_t i = 0; i < count; ++i) {
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        const auto sample = static_cast<int16_t>((from[i] - kSilence) * kScale);
        std::memcpy(to + i * sizeof sample, &sample, sizeof sample);
    }
}

} // namespace

std::optional<RingBuffer> RingBuffer::Create(uint32_t capacity, uint32_t lookAhead, size_t elementSize)
{
    const std::optional<size_t> bytes = RingBytes(capacity, lookAhead, elementSize);
    if (!bytes) return std::nullopt;
    RingBuffer ring;
    ring.mBuffer.reset(new (std::nothrow) uint8_t[*bytes]);
    ring.mByteSize = *bytes;
    if (!ring.mBuffer || !ring.Init(capacity, lookAhead, elementSize)) return std::nullopt;
    return ring;
}

bool RingBuffer::Init(uint32_t capacity, uint32_t lookAhead, size_t elementSize)
{
    const std::optional<size_t> bytes = RingBytes(capacity, lookAhead, elementSize);
    // Refuses before anything is changed, so the old layout and content survive a failure.
    if (!bytes || *bytes > mByteSize) return false;
    mElementSize = elementSize;
    mLead = mReadIndex = mWriteIndex = LeadFor(lookAhead);
    mEnd = capacity + mLead;
    mReservedIndex = 0;
    return true;
}

uint32_t RingBuffer::Count() const
{
    return IsWrapped() ? (mEnd - mReadIndex) + (mWriteIndex - mLead) : mWriteIndex - mReadIndex;
}

uint32_t RingBuffer::FreeSpace() const
{
    if (IsWrapped()) return mReadIndex - mWriteIndex;
    // Peek may have left the reader in the lead-in, where subtracting mLead without the max would
    // wrap round.
    return (std::max(mReadIndex, mLead) - mLead) + (mEnd - mWriteIndex);
}

// A writer that wraps stops one short of the reader, or a full ring would look empty.
uint32_t RingBuffer::SpaceBeforeReader() const
{
    const uint32_t from = IsWrapped() ? mWriteIndex : mLead;
    return mReadIndex > from ? mReadIndex - from - 1 : 0;
}

// With mLead 3, mEnd 11, reader 9 and writer 5, Peek(4) moves elements 9 and 10 to 1 and 2 and
// answers the block from 1 to 4. The reader stays at 1, so the content no longer wraps.
uint8_t* RingBuffer::Peek(uint32_t count)
{
    const uint32_t tail = mEnd - mReadIndex;
    if (IsWrapped() && count > tail) {
        // Reached only for a count above lookAhead, as the tail alone is then at least that long.
        if (tail > mLead) return nullptr;
        Move(mReadIndex, mLead - tail, tail);
        mReadIndex = mLead - tail;
    }
    return count <= Count() ? At(mReadIndex) : nullptr;
}

uint32_t RingBuffer::Skip(uint32_t count)
{
    count = std::min(count, Count());
    const uint32_t tail = mEnd - mReadIndex;
    // Skipping exactly the tail lands on mLead, not on mEnd.
    mReadIndex = IsWrapped() && count >= tail ? mLead + (count - tail) : mReadIndex + count;
    return count;
}

// With mLead 3, mEnd 11, writer 9 and reader 8, Reserve(4) finds a tail of 2 and lends the block
// from 1 to 4. The lead-in is free then, since room before the reader means that it stands beyond
// mLead.
uint8_t* RingBuffer::Reserve(uint32_t count)
{
    const uint32_t tail = mEnd - mWriteIndex;
    mReservedIndex = 0;
    if (count <= (IsWrapped() ? SpaceBeforeReader() : tail))
        mReservedIndex = mWriteIndex;
    else if (!IsWrapped() && count - tail <= SpaceBeforeReader() && tail <= mLead)
        mReservedIndex = mLead - tail;
    else
        return nullptr;
    return At(mReservedIndex);
}

uint32_t RingBuffer::Commit(uint32_t count)
{
    if (mReservedIndex == mWriteIndex) {
        mWriteIndex += count;
        return count;
    }
    // In that example 1 and 2 move to 9 and 10 and the writer goes to 5. Committing only 1 moves
    // one element and leaves the writer at 10, still unwrapped.
    const uint32_t inLeadIn = std::min(count, mLead - mReservedIndex);
    Move(mReservedIndex, mWriteIndex, inLeadIn);
    mWriteIndex = count > inLeadIn ? mReservedIndex + count : mWriteIndex + count;
    return count;
}

uint32_t RingBuffer::Write(const uint8_t* elements, uint32_t count)
{
    // Needs no lead-in, as it copies in two parts. With mLead 3, mEnd 11, writer 9 and reader 6, a
    // count of 5 puts 2 at the tail and 2 at mLead, and answers 4.
    const uint32_t here = std::min(count, IsWrapped() ? SpaceBeforeReader() : mEnd - mWriteIndex);
    const uint32_t wrapped = IsWrapped() ? 0 : std::min(count - here, SpaceBeforeReader());
    std::copy_n(elements, here * mElementSize, At(mWriteIndex));
    std::copy_n(elements + here * mElementSize, wrapped * mElementSize, At(mLead));
    mWriteIndex = wrapped > 0 ? mLead + wrapped : mWriteIndex + here;
    return here + wrapped;
}

uint32_t RingBuffer::WriteU8AsS16(const uint8_t* bytes, uint32_t count)
{
    const size_t samplesPerElement = mElementSize / sizeof(int16_t);
    uint32_t written = 0;
    while (written < count) {
        const uint32_t rest = count - written;
        // When the rest can't be had in one block, it goes on in pieces of at most mLead + 1, the
        // longest that the lead-in can always join across the end.
        const uint32_t chunk = Reserve(rest) ? rest : std::min(rest, mLead + 1);
        uint8_t* block = Reserve(chunk);
        if (!block) break;
        WidenSamples(bytes + written * samplesPerElement, block, chunk * samplesPerElement);
        written += Commit(chunk);
    }
    return written;
}

void RingBuffer::Move(uint32_t from, uint32_t to, uint32_t count)
{
    std::memmove(At(to), At(from), count * mElementSize);
}

} // namespace tovrin
