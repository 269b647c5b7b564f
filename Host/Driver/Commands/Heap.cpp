#include "Heap.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace Driver {

namespace {

// Only addresses until they are used. A heap that outgrows them goes on in small pages.
constexpr int kHugePagedBytes = 256 << 20;
constexpr int kUsualGrowth = 128 << 10;
constexpr int kLargestHeapBlock = 32 << 20; // the most that glibc allows
constexpr int kTrimThreshold = 2 * kHugePagedBytes;
// Decoding full HD pictures on the 15 cores of the machine where this was measured used about 160 MiB of the
// heap. What a decode uses grows with its pictures and with how many are decoded at once, about one a core,
// and warming more only makes the process resident by memory that it never uses.
constexpr double kHeapBytesPerPixelOnEachCore = (160 << 20) / (1920.0 * 1080 * 15);
constexpr ptrdiff_t kHugePageBytes = 2 << 20;
constexpr int kWarmingThreads = 8;

// The part of the heap that is on huge pages.
char* gHugePagedStart = nullptr;
char* gHugePagedEnd = nullptr;

// The heap grows by its padding as soon as it is asked for more than it has.
void GrowHeap(int bytes)
{
    mallopt(M_TOP_PAD, bytes);
    void* volatile block = std::malloc(kLargestHeapBlock / 2);
    std::free(block);
    mallopt(M_TOP_PAD, kUsualGrowth);
}

// How many warming threads are still at work. While any is, the heap gives nothing back to the system: it
// would do so only from its free end, which may lie below the end of what they touch.
std::atomic<int> gWarmingThreads = 0;

void StopTrimming()
{
    mallopt(M_TRIM_THRESHOLD, -1);
}

void TrimAgain()
{
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

// A warming thread, or the one that starts them, is done; the last lets the heap give memory back again.
void LeaveWarming()
{
    if (gWarmingThreads.fetch_sub(1) == 1) TrimAgain();
}

// From the huge page at `from`, every kWarmingThreads-th up to `end`. A locked compare-and-swap writes even
// where it fails, so each page is faulted in for writing and keeps its bytes, which the allocator may be
// using by then. The heap gives nothing back by itself while any of these runs, and nothing in the process
// asks it to, so every page is still the heap's.
void TouchPages(char* from, char* end)
{
    const ptrdiff_t pageBytes = getpagesize();
    for (char* huge = from; huge < end; huge += kWarmingThreads * kHugePageBytes)
        for (char* page = huge; page < std::min(huge + kHugePageBytes, end); page += pageBytes) {
            char zero = 0;
            __atomic_compare_exchange_n(page, &zero, 0, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
        }
    LeaveWarming();
}

} // namespace

void PutHeapOnHugePages()
{
    // One heap for all threads and nearly all sizes, which keeps what it has been given.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    TrimAgain();
    // Small blocks in the fast bins are joined up only when the heap runs short, so the scraps of aligned
    // allocations would first spread over all of it.
    mallopt(M_MXFAST, 0);

    auto* start = static_cast<char*>(sbrk(0));
    start -= reinterpret_cast<uintptr_t>(start) % getpagesize();
    GrowHeap(kHugePagedBytes);
    char* const end = static_cast<char*>(sbrk(0));
    if (madvise(start, end - start, MADV_HUGEPAGE) != 0) return;
    gHugePagedStart = start;
    gHugePagedEnd = end;
}

void WarmHeap(int64_t pixels)
{
    static std::once_flag once;
    std::call_once(once, [pixels] {
        const double cores = std::max(1U, std::thread::hardware_concurrency());
        const auto wanted =
            static_cast<ptrdiff_t>(kHeapBytesPerPixelOnEachCore * cores * std::max<int64_t>(pixels, 0));
        char* const start = gHugePagedStart;
        char* const end = start + std::min(gHugePagedEnd - start, wanted);
        const auto threads =
            std::min<ptrdiff_t>(kWarmingThreads, (end - start + kHugePageBytes - 1) / kHugePageBytes);
        if (threads <= 0) return;
        StopTrimming();
        gWarmingThreads = 1; // held by this thread until it has started the others
        for (int first = 0; first < threads; ++first) {
            try {
                ++gWarmingThreads;
                std::thread([start, end, first] {
                    TouchPages(start + first * kHugePageBytes, end);
                }).detach();
            } catch (const std::system_error&) {
                // Warming only saves time, so a system that has no more threads to give leaves the rest cold
                // rather than fail the decoder that is opening.
                --gWarmingThreads;
                break;
            }
        }
        LeaveWarming();
    });
}

} // namespace Driver
