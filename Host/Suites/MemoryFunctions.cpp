/*
 * Implements the host's memory functions on realloc and free, with a header before each block that
 * records its size. A handle is a separately allocated pointer to such a block, so the block can
 * move when resized while the handle stays the same. All growth goes through ResizeBlock, and a
 * shared count follows the blocks that are alive.
 */
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "SuiteTables.h"

#include <cstdlib>
#include <utility>

namespace Host {

namespace {

// Stands in front of every block's bytes.
struct alignas(std::max_align_t) BlockHeader {
    int32_t size;
};

constinit std::atomic<int> gLiveBlocks = 0;

BlockHeader* HeaderOf(const void* block)
{
    // Null stays null, so realloc then allocates afresh and free does nothing.
    return block ? static_cast<BlockHeader*>(const_cast<void*>(block)) - 1 : nullptr;
}

// Null, with the block as it was, when that fails. The bytes that it gains are the allocator's, unless the
// friendly profile clears them.
void* ResizeBlock(void* block, uint32_t size, char fill)
{
    // The header stores a signed size, so anything above 2147483647 is refused, before the fault
    // countdown is asked.
    if (!std::in_range<int32_t>(size) || BlockAllocationFault().Strikes()) return nullptr;
    // Read now, because realloc may free the old header.
    const int32_t oldSize = block ? HeaderOf(block)->size : 0;
    auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = static_cast<int32_t>(size);
    // Resizing an existing block leaves the count alone.
    if (!block) ++gLiveBlocks;
    // Growing from 10 to 16 fills the 6 bytes from offset 10; shrinking fills none.
    if (std::cmp_greater(size, oldSize))
        std::fill_n(reinterpret_cast<char*>(header + 1) + oldSize, size - oldSize, fill);
    return header + 1;
}

// Strict: a real host's memory functions promise nothing of the bytes that they hand out.
char FreshByte()
{
    // Fresh bytes are overwritten either way, with kUnclearedByte when strict and with zeros
    // otherwise.
    return GetConfiguration().Strict() ? static_cast<char>(kUnclearedByte) : 0;
}

void* NewBlock(uint32_t size)
{
    return ResizeBlock(nullptr, size, FreshByte());
}

int32_t GetBlockSize(const void* block)
{
    return block ? HeaderOf(block)->size : 0;
}

void DisposeBlock(void* block)
{
    if (block) --gLiveBlocks;
    std::free(HeaderOf(block));
}

// Takes over the block: if no handle can be made for it, it is disposed of here.
HostHandle HandleOf(void* block)
{
    HostHandle handle = block ? new (std::nothrow) char*(static_cast<char*>(block)) : nullptr;
    if (!handle) DisposeBlock(block);
    return handle;
}

Status SetHandleSize(HostHandle handle, uint32_t size)
{
    void* block = handle ? ResizeBlock(*handle, size, FreshByte()) : nullptr;
    // The handle still points to its old, intact block.
    if (!block) return Status::Failed;
    *handle = static_cast<char*>(block);
    return Status::Ok;
}

void DisposeHandle(HostHandle handle)
{
    // The block goes first, as its address is kept in the handle.
    if (handle) DisposeBlock(*handle);
    delete handle;
}

} // namespace

constinit const HostMemory kHostMemory{
    .newBlock = NewBlock,
    .getBlockSize = GetBlockSize,
    .disposeBlock = DisposeBlock,
    .newHandle = [](uint32_t size) { return HandleOf(NewBlock(size)); },
    .setHandleSize = SetHandleSize,
    .getHandleSize = [](HostHandle handle) { return handle ? GetBlockSize(*handle) : 0; },
    .disposeHandle = DisposeHandle,
    .allocateBlock = NewBlock,
    .newSizedHandle = [](uint32_t size) { return HandleOf(NewBlock(size)); },
};

int LiveBlockCount()
{
    return gLiveBlocks;
}

FaultCountdown& BlockAllocationFault()
{
    static FaultCountdown fault;
    return fault;
}

} // namespace Host
