#include "Heap.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Far longer than warming the heap for full HD takes, even on a machine that is busy.
constexpr auto kWarmingTime = std::chrono::seconds(2);

} // namespace

// A trim that is asked for gives the heap's free end back to the system at once, even while it is warmed.
// The warming threads must touch nothing that it gave back, and once they are done, the heap gives back what
// it no longer uses by itself again.
TEST(Heap, IsWarmedWithoutTouchingWhatItGivesBack)
{
    Driver::PutHeapOnHugePages();
    Driver::WarmHeap(1920 * 1080);
    malloc_trim(0);
    std::this_thread::sleep_for(kWarmingTime);

    const auto* const end = static_cast<char*>(sbrk(0));
    constexpr size_t kBlockBytes = 16 << 20;
    std::vector<void*> blocks(48);
    for (void*& block : blocks)
        block = malloc(kBlockBytes);
    for (void* block : blocks)
        free(block);
    constexpr ptrdiff_t kSlack = 1 << 20;
    EXPECT_LT(static_cast<char*>(sbrk(0)) - end, kSlack);
}
