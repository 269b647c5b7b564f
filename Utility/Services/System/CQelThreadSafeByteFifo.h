// A queue of bytes between threads. Writers and readers hold its lock around their calls, so that a reader
// can look at a whole message and then take it.
#pragma once

#include "CQelMutex.h"

#include <cstdlib>
#include <span>

class CQelThreadSafeByteFifo {
public:
    CQelThreadSafeByteFifo();

    CQelMutex& GetLock() { return mLock; }

    // False, with nothing added, when the queue can't grow that far.
    bool Append(const void* data, uint32_t count);
    // Moves the rest to the front, so take whole messages rather than single bytes.
    void Consume(uint32_t count);

    // Little-endian values at an offset from the front; 0 unless all their bytes are queued.
    uint8_t PeekU8(uint32_t offset) const;
    uint16_t PeekU16(uint32_t offset) const;
    uint32_t PeekU32(uint32_t offset) const;

    std::span<const uint8_t> GetBytes() const { return {mBuffer.get(), mUsed}; }
    uint32_t GetCapacity() const { return mCapacity; }
    // Whether anything was appended since this was last asked.
    bool TakeDataArrived();

private:
    struct Free {
        void operator()(uint8_t* buffer) const { std::free(buffer); }
    };

    bool GrowTo(uint64_t capacity);

    CQelMutex mLock;
    std::unique_ptr<uint8_t, Free> mBuffer; // realloc can often grow it where it lies
    uint32_t mCapacity = 0;
    uint32_t mUsed = 0;
    bool mDataArrived = false;
};
