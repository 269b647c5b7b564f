// A ring of equal elements. Before the ring lies a lead-in, in which a reader or a writer sees a region that
// wraps as one block. Counts are in elements. For one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace tovrin {

class RingBuffer {
public:
    // A block of up to lookAhead elements can always be had in one piece. Nothing when that is more than the
    // capacity, or memory is short. The memory isn't touched until it is used.
    static std::optional<RingBuffer> Create(uint32_t capacity, uint32_t lookAhead, size_t elementSize);
    // Empties the ring and lays it out anew in the memory that it has. False when that is too little.
    bool Init(uint32_t capacity, uint32_t lookAhead, size_t elementSize);

    uint32_t Lead() const { return mLead; }
    uint32_t Count() const;
    uint32_t FreeSpace() const;

    // Null unless that many are there in one block. Nothing is consumed.
    uint8_t* Peek(uint32_t count);
    // Answers how many there were to skip.
    uint32_t Skip(uint32_t count);

    // Null unless there is room in one block. Commit at most what was reserved.
    uint8_t* Reserve(uint32_t count);
    uint32_t Commit(uint32_t count);

    // Both answer how many elements there was room for.
    uint32_t Write(const uint8_t* elements, uint32_t count);
    // Each unsigned byte becomes a signed 16-bit sample, of which an element holds one or more.
    uint32_t WriteU8AsS16(const uint8_t* bytes, uint32_t count);

private:
    RingBuffer() = default;

    bool IsWrapped() const { return mWriteIndex < mReadIndex; }
    uint32_t SpaceBeforeReader() const;
    uint8_t* At(uint32_t index) const { return mBuffer.get() + index * mElementSize; }
    void Move(uint32_t from, uint32_t to, uint32_t count);

    std::unique_ptr<uint8_t[]> mBuffer;
    size_t mByteSize = 0;
    size_t mElementSize = 0;
    uint32_t mLead = 0; // the ring is [mLead, mEnd)
    uint32_t mEnd = 0;
    uint32_t mReadIndex = 0;
    uint32_t mWriteIndex = 0;
    uint32_t mReservedIndex = 0;
};

} // namespace tovrin
