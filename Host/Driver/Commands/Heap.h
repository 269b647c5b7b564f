// How this process's heap gets its memory, which is for the program to decide and not for a library.
#pragma once

#include <cstdint>

namespace Driver {

// Sample tables and decoders' pictures are megabytes that are written as soon as they are allocated, and
// faulting them in by the small page can cost more than filling them. Call it before any thread starts.
// Where the allocator or the system can't do it, nothing changes.
void PutHeapOnHugePages();

// The system clears the memory that a process touches for the first time, at about a gigabyte a second on
// each thread. In the heap that first touch mostly falls to the allocator, as it writes a block's header
// under the one lock that all threads share, so the first pictures of a movie would be decoded one fault at a
// time. The first call has threads of their own touch the first part of the heap meanwhile, in the order that
// the allocator hands it out, as much as decoding pictures of that many pixels on every core takes, and keeps
// the heap from giving memory back to the system until they end, when they are done. Later calls do nothing.
void WarmHeap(int64_t pixels);

} // namespace Driver
