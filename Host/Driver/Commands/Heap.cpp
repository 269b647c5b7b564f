#include "Heap.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Driver {

namespace {

// Only addresses until they are used. A heap that outgrows them goes on in small pages.
constexpr int kHugePagedBytes = 256 << 20;
constexpr int kUsualGrowth = 128 << 10;
constexpr int kLargestHeapBlock = 32 << 20; // the most that glibc allows

// The heap grows by its padding as soon as it is asked for more than it has.
void GrowHeap(int bytes)
{
    mallopt(M_TOP_PAD, bytes);
    void* volatile block = std::malloc(kLargestHeapBlock / 2);
    std::free(block);
    mallopt(M_TOP_PAD, kUsualGrowth);
}

} // namespace

void PutHeapOnHugePages()
{
    // One heap for all threads and nearly all sizes, which keeps what it has been given.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kHugePagedBytes);
    // Small blocks in the fast bins are joined up only when the heap runs short, so the scraps of aligned
    // allocations would first spread over all of it.
    mallopt(M_MXFAST, 0);

    auto* start = static_cast<char*>(sbrk(0));
    start -= reinterpret_cast<uintptr_t>(start) % getpagesize();
    GrowHeap(kHugePagedBytes);
    madvise(start, static_cast<char*>(sbrk(0)) - start, MADV_HUGEPAGE);
}

} // namespace Driver
