// A byte sink in memory, which can also take in a stretch of a file. For one thread at a time.
#pragma once

#include "CQelByteSink.h"
#include "QelAlignedMemory.h"

class CQelFile;

namespace Tessel {

class CQelHeapBuffer : public CQelByteSink {
public:
    static constexpr uint64_t kWholeFile = UINT64_MAX;
    static constexpr uint64_t kLargestSize = INT32_MAX;

    // Owns its memory, and grows as it is written to.
    explicit CQelHeapBuffer(uint64_t capacity = 0);
    // Works in the caller's memory, and never grows.
    CQelHeapBuffer(uint8_t* memory, uint64_t capacity, uint64_t size);

    // Writes everything or nothing. A gap left by seeking beyond the end reads as zeros.
    uint64_t Write(const void* data, uint64_t count) override;
    uint64_t Seek(uint64_t offset, QelSeekOrigin origin) override;
    uint64_t Tell() const override { return mPosition; }
    uint64_t GetSize() const override { return mSize; }

    uint8_t* GetData() { return mBlock + mDataOffset; }
    const uint8_t* GetData() const { return mBlock + mDataOffset; }
    // Of the whole block, of which alignment may leave the first bytes unused.
    uint64_t GetCapacity() const { return mCapacity; }

    bool Reserve(uint64_t capacity, bool keepContent);
    // These move the start of the data within the block, but not the bytes.
    void AlignData(uint32_t alignment);
    void AlignDataToSector(const CQelFile& file);

    // Replaces the content, leaving room for `extra` bytes after it. More than `cap` bytes are refused.
    bool LoadFile(CQelFile& file, uint64_t offset, uint64_t count, uint64_t extra, uint64_t cap);

private:
    void SetDataOffset(uint64_t offset);

    bool mOwnsBlock;
    QelAlignedBlock mOwnedBlock;
    uint8_t* mBlock = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mDataOffset = 0; // with mSize, never beyond mCapacity
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
};

} // namespace Tessel
