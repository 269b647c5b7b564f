// The buffers that collect compressed bytes. Each is for one thread at a time.
#pragma once

#include <HostSDK/Results.h>
#include <zebcore/RecycledMemory.h>

#include <vector>

namespace tovrin {

// Whole samples, one after the other, in the host's recycled memory. It grows by doubling.
class GrowableSampleBuffer {
public:
    // Null when memory is short.
    static std::shared_ptr<GrowableSampleBuffer> Create(size_t capacity);

    // A failure leaves the buffer as it was.
    Status Append(std::span<const uint8_t> bytes);
    // Moves to a new block with room for that many more bytes, and answers whether it got one.
    bool Reserve(size_t count);
    void Clear() { mSize = 0; }

    std::span<const uint8_t> Bytes() const { return {mMemory ? mMemory->Data() : nullptr, mSize}; }
    size_t Capacity() const { return mMemory ? mMemory->Size() : 0; }

private:
    bool MoveToBlock(size_t capacity);

    zebcore::allocator::RecycledMemoryPtr mMemory;
    size_t mSize = 0;
};
using CompressedEncodedSamplesRequest = GrowableSampleBuffer;
using SampleBufferPtr = std::shared_ptr<GrowableSampleBuffer>;

// Collects a byte stream up to each start code, also one that is split between two calls.
class StartCodeBuffer {
public:
    struct Scan {
        size_t consumed = 0; // the start code included
        uint32_t state = 0;  // the last four bytes

        bool EndsInStartCode() const { return (state & 0xffffff) == 1; }
    };

    // Throws when memory is short.
    Scan FindAnnexBStartCode(std::span<const uint8_t> bytes);
    // False when memory is short.
    bool Reserve(size_t capacity);
    void Compact();
    void Consume(size_t count);

    std::span<const uint8_t> Data() const { return std::span(mBytes).subspan(mReadOffset); }
    size_t DataSize() const { return mBytes.size() - mReadOffset; }
    size_t ReadOffset() const { return mReadOffset; }
    size_t FreeSpace() const { return mBytes.capacity() - mBytes.size(); }

private:
    std::vector<uint8_t> mBytes;
    size_t mReadOffset = 0;
    uint32_t mState = 0xff; // so that no start code is seen before real data
};

} // namespace tovrin
