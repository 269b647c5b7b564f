#include "QelAlignedMemory.h"

#include "QelRounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct RawAllocator {
    void* (*allocate)(size_t) = std::malloc;
    void (*release)(void*) = std::free;
};

constinit RawAllocator gRawAllocator;

void*& RawAddressOf(void* block)
{
    return *(static_cast<void**>(block) - 1);
}

} // namespace

void SetHeapAllocator(void* (*allocate)(size_t), void (*release)(void*))
{
    gRawAllocator = allocate && release ? RawAllocator{allocate, release} : RawAllocator{};
}

void* AlignedAlloc(uint64_t size)
{
    if (size > kQelLargestBlock) return nullptr;
    auto* const raw = static_cast<uint8_t*>(gRawAllocator.allocate(size + kQelBlockOverhead));
    if (!raw) return nullptr;
    uint8_t* block = raw + sizeof(void*);
    block += QelPaddingTo(reinterpret_cast<uintptr_t>(block), kQelBlockAlignment);
    RawAddressOf(block) = raw;
    return block;
}

void AlignedFree(void* block)
{
    if (block) gRawAllocator.release(RawAddressOf(block));
}

bool AlignedRealloc(QelAlignedBlock& block, uint64_t size, uint64_t bytesToKeep)
{
    QelAlignedBlock replacement(size == 0 ? nullptr : static_cast<uint8_t*>(AlignedAlloc(size)));
    if (size != 0 && !replacement) return false;
    if (block) std::copy_n(block.get(), std::min(size, bytesToKeep), replacement.get());
    block = std::move(replacement);
    return true;
}
