// Blocks from the host's recycling allocator, which keeps freed memory mapped for the next block of its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zebcore::allocator {

// A new block holds stale bytes. It is followed by kSlack zero bytes that a decoder may read.
class RecycledMemory {
public:
    static constexpr size_t kAlignment = 4096;
    static constexpr size_t kSlack = 64;

    // These throw std::bad_alloc, also for a size that no frame or sample can have.
    explicit RecycledMemory(size_t size = 0);
    static std::shared_ptr<RecycledMemory> Create(size_t size);
    static std::shared_ptr<RecycledMemory> Create(std::span<const uint8_t> contents);
    void Resize(size_t size); // keeps the contents

    ~RecycledMemory();
    RecycledMemory(const RecycledMemory&) = delete;
    RecycledMemory& operator=(const RecycledMemory&) = delete;

    uint8_t* Data() { return mData; }
    const uint8_t* Data() const { return mData; }
    size_t Size() const { return mSize; }
    size_t Capacity() const { return mCapacity; } // what the block really occupies
    std::span<uint8_t> Bytes() { return {mData, mSize}; }
    std::span<const uint8_t> Bytes() const { return {mData, mSize}; }

private:
    uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

using RecycledMemoryPtr = std::shared_ptr<RecycledMemory>;

} // namespace zebcore::allocator
