// Blocks of memory on 64-byte boundaries, which suits the vector kernels, from a replaceable allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr uint64_t kQelBlockAlignment = 64;
// Room to reach a boundary, and to keep the allocation's own address in front of the block.
inline constexpr uint64_t kQelBlockOverhead = kQelBlockAlignment + sizeof(void*);
inline constexpr uint64_t kQelLargestBlock = PTRDIFF_MAX - kQelBlockOverhead;

// Unless both are given, malloc and free come back. Call it while no block exists.
void SetHeapAllocator(void* (*allocate)(size_t), void (*release)(void*));

// Null when there is no such memory.
void* AlignedAlloc(uint64_t size);
void AlignedFree(void* block);

struct QelAlignedDeleter {
    void operator()(void* block) const { AlignedFree(block); }
};
using QelAlignedBlock = std::unique_ptr<uint8_t, QelAlignedDeleter>;

// Replaces the block by one of the new size (none for size 0), carrying over up to `bytesToKeep` of its
// bytes. When there is no such memory it answers false and leaves the block as it was.
bool AlignedRealloc(QelAlignedBlock& block, uint64_t size, uint64_t bytesToKeep);
