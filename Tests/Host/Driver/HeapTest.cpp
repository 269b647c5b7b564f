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

// More than the threshold past which the heap gives its free end back, in blocks that it holds itself.
void AllocateAndFreeABurst()
{
    constexpr size_t kBlockBytes = 16 << 20;
    std::vector<void*> blocks(48);
    for (void*& block : blocks)
        block = malloc(kBlockBytes);
    for (void* block : blocks)
        free(block);
}

char* HeapEnd()
{
    return static_cast<char*>(sbrk(0));
}

} // namespace

// A burst of large blocks makes the heap give its free end back to the system, which may lie below the end of
// what is being warmed. So the heap gives nothing back while the warming threads run; that takes a
// millisecond or two, too short a time to catch them at it here. Once they are done, it gives back what it no
// longer uses again.
TEST(Heap, GivesBackWhatItDoesntUseOnceItIsWarmed)
{
    Driver::PutHeapOnHugePages();
    Driver::WarmHeap(1920 * 1080);
    std::this_thread::sleep_for(kWarmingTime);

    char* const end = HeapEnd();
    AllocateAndFreeABurst();
    constexpr ptrdiff_t kSlack = 1 << 20;
    EXPECT_LT(HeapEnd() - end, kSlack);
}
