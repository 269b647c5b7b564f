// The blocks behind RecycledMemory, for the host's own libraries that hand memory to another library's
// allocator hooks and so can't hold a RecycledMemory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zebcore::allocator {

struct RecycledBlock {
    uint8_t* memory = nullptr;
    size_t capacity = 0; // what it occupies, to be given back with it
};

// At least `size` bytes, reading as zeros as fresh memory does. Only a block that was used before is cleared
// here; one that the system maps afresh is left for its first writer to fault in. Throws std::bad_alloc.
RecycledBlock TakeClearedBlock(size_t size);
void GiveBlock(const RecycledBlock& block);

} // namespace zebcore::allocator
