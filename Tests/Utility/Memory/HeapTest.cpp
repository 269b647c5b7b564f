/*
 * Exercises a heap that keeps released blocks for reuse within a memory limit and turns to
 * registered large allocators when that is not enough. The tests steer it through the limit,
 * through a counting allocator that can be told to fail, and through Holder, which stands for a
 * cache that can give its memory up. They then read the heap's accounts or compare block
 * addresses. Raising the limit from its initial state is what switches caching on.
 */
#include "CQelHeap.h"
#include "QelTesting.h"

#include <cstring>

namespace {

using Tessel::CQelHeap;

// Blocks this large, never touched, dwarf whatever the rest of the process uses meanwhile.
constexpr uint64_t kLarge = 64 << 20;
// Far above what these tests reach, so the heap caches blocks without having to trim them.
constexpr uint64_t kNoBudget = 1ULL << 40;

// Globals, because the allocator lambda below captures nothing.
int gAllocations = 0;
int gFailuresToCome = 0;

class Heap : public testing::Test {
protected:
    ~Heap() override { SetHeapAllocator(nullptr, nullptr); }

    // The first calls, as many as failures says, return null and still count; later ones reach
    // malloc.
    static void CountAllocations(int failures = 0)
    {
        gAllocations = 0;
        gFailuresToCome = failures;
        SetHeapAllocator(
            [](size_t size) { return ++gAllocations, gFailuresToCome-- > 0 ? nullptr : malloc(size); }, free);
    }

    void* Get(uint64_t size) { return mHeap.Reallocate(nullptr, size, false); }
    // Whatever the rest of the process was seen to use is added on top, which leaves about this
    // many bytes to the heap itself.
    void AllowBeyondOthers(uint64_t bytes) { mHeap.SetLimit(mHeap.GetAccounts().othersPeak + bytes); }

    CQelHeap mHeap;
};

// Holds one block of the heap, and gives it back when asked.
struct Holder : CQelHeap::CLargeAllocator {
    Holder(CQelHeap& from, int32_t priority)
        : CLargeAllocator(priority), heap(from), block(from.Reallocate(nullptr, kLarge, false))
    {
        heap.AddLargeAllocator(*this);
    }

    ~Holder() override
    {
        // Signed off first, so that the heap cannot ask for the block while it is being given
        // back.
        heap.RemoveLargeAllocator(*this);
        heap.ReleaseBlock(block);
    }

    uint64_t GetHeldBytes() const override { return block ? kLarge : 0; }
    // The exchange clears the member before the heap is called, so GetHeldBytes already reports 0
    // during the release.
    void ReleaseMemory(uint64_t) override { heap.ReleaseBlock(std::exchange(block, nullptr)); }

    CQelHeap& heap;
    void* block;
};

TEST_F(Heap, CachesNothingUntilItHasABudgetAndThenReusesBlocksThatFit)
{
    CountAllocations();
    mHeap.ReleaseBlock(Get(10'000));
    EXPECT_EQ(mHeap.GetAccounts().cached, 0);

    mHeap.SetLimit(kNoBudget);
    void* const first = Get(10'000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0);
    EXPECT_EQ(mHeap.Reallocate(first, 0, false), nullptr);
    mHeap.ReleaseBlock(Get(10'001)); // of its class, but larger
    mHeap.ReleaseBlock(Get(100));    // smaller, but of another class
    EXPECT_EQ(gAllocations, 4);
    // Of the cached blocks of 10,000, 10,001 and 100 bytes, the smallest that fits is taken.
    EXPECT_EQ(Get(9000), first);
    EXPECT_EQ(gAllocations, 4);
    // The whole block of 10,000 bytes counts, not the 9000 asked for, plus 72 bytes of overhead.
    EXPECT_EQ(mHeap.GetAccounts().inUse, 10'072);
    mHeap.ReleaseBlock(first);
}

TEST_F(Heap, ALowerLimitFreesTheSmallestAndOldestFirst)
{
    mHeap.SetLimit(kNoBudget);
    // The list takes all three blocks before the first is released; otherwise a later request
    // could be served from an earlier block.
    for (void* block : {Get(2 * kLarge), Get(kLarge + 1), Get(kLarge + 2)})
        mHeap.ReleaseBlock(block);
    // About 4 kLarge are cached and 3.5 allowed. Freeing kLarge + 1 is enough: it is smaller than
    // the others and was released before kLarge + 2.
    AllowBeyondOthers(3 * kLarge + kLarge / 2);
    EXPECT_EQ(mHeap.GetAccounts().cached, 3 * kLarge + 2 + 2 * kQelBlockOverhead);

    // Neither cached block is big enough, and a new one of 3 kLarge leaves room for neither.
    void* const block = Get(3 * kLarge);
    EXPECT_EQ(mHeap.GetAccounts().cached, 0);
    mHeap.ReleaseBlock(block);
}

TEST_F(Heap, AsksLargeAllocatorsByPriorityAndOnlyAsManyAsItNeeds)
{
    mHeap.SetLimit(kNoBudget);
    const Holder low(mHeap, 1), high(mHeap, 9), middle(mHeap, 5);
    AllowBeyondOthers(3 * kLarge + kLarge / 2);
    EXPECT_FALSE(mHeap.Trim(1000, false));
    // The holders have 3 kLarge and 2 more are wanted, within 3.5. Priority 9 gives way first,
    // which leaves 4, then priority 5, which leaves 3, so priority 1 keeps its block.
    EXPECT_TRUE(mHeap.Trim(2 * kLarge, false));
    EXPECT_TRUE(low.block && !middle.block && !high.block);
    EXPECT_EQ(mHeap.GetAccounts().cached, 0);
}

TEST_F(Heap, WhenMemoryRunsOutItTriesAgainOnlyWhileSomeComesBack)
{
    mHeap.SetLimit(kNoBudget);
    const Holder holder(mHeap, 0);
    CountAllocations(1);
    // The first attempt fails, the holder gives its block back, and the second attempt succeeds.
    auto* const block = static_cast<char*>(Get(8));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(holder.block, nullptr);
    EXPECT_LT(mHeap.GetAccounts().limit, kNoBudget);

    std::strcpy(block, "content");
    CountAllocations(1);
    // The holder has nothing left to give, so there is no second attempt. The old block stays
    // valid with its content, as the next call shows.
    EXPECT_EQ(mHeap.Reallocate(block, 100, true), nullptr);
    void* const grown = mHeap.Reallocate(block, 100, true);
    EXPECT_STREQ(static_cast<char*>(grown), "content");
    mHeap.ReleaseBlock(grown);
}

TEST_F(Heap, RefusesOverflowingSizesAndASecondRelease)
{
    EXPECT_EQ(Get(UINT64_MAX - 10), nullptr);
    EXPECT_EQ(AlignedAlloc(UINT64_MAX - 10), nullptr);
    for (const uint64_t limit : {uint64_t{0}, kNoBudget}) {
        mHeap.SetLimit(limit);
        void* const block = Get(100);
        EXPECT_TRUE(mHeap.ReleaseBlock(block));
        EXPECT_FALSE(mHeap.ReleaseBlock(block));
        EXPECT_EQ(mHeap.Reallocate(block, 200, true), nullptr);
    }
    // 100 bytes and 72 of overhead, once: the refused second release added nothing.
    EXPECT_EQ(mHeap.GetAccounts().cached, 172);
    EXPECT_FALSE(mHeap.Trim(UINT64_MAX, false));
    EXPECT_EQ(mHeap.GetAccounts().cached, 0);
}

TEST_F(Heap, ProbesSeeThePeakWithoutWhatLargeAllocatorsHold)
{
    constexpr uint64_t kElsewhere = 1ULL << 36;
    mHeap.SetLimit(kNoBudget);
    const Holder holder(mHeap, 0);
    CQelHeap::CProbe probe;
    mHeap.AddProbe(probe);
    mHeap.AdjustLargeBytes(kElsewhere);
    mHeap.Trim(0, false);
    mHeap.AdjustLargeBytes(-int64_t(kElsewhere));
    mHeap.Trim(0, false);
    mHeap.RemoveProbe(probe);
    // The holder reports kLarge without the overhead of its block, so that overhead remains in the
    // peak.
    EXPECT_EQ(probe.peak, kElsewhere + kQelBlockOverhead);
    EXPECT_GT(GetProcessWorkingSet(), 100'000);
}

TEST_F(Heap, NeverLendsOneBlockToTwoThreads)
{
    mHeap.SetLimit(kNoBudget);
    Testing::OnThreads(4, [&](int thread) {
        for (int round = 0; round < 100; ++round) {
            auto* const mark = static_cast<int*>(Get(1000));
            *mark = thread;
            std::this_thread::yield();
            EXPECT_EQ(*mark, thread);
            mHeap.ReleaseBlock(mark);
        }
    });
    EXPECT_EQ(mHeap.GetAccounts().inUse, 0);
}

TEST_F(Heap, ABlockInUseOutlivesItsHeap)
{
    // The temporary heap is gone at the end of this statement, while its block lives on.
    QelAlignedBlock block(static_cast<uint8_t*>(CQelHeap().Reallocate(nullptr, 4, false)));
    std::memcpy(block.get(), "abc", 4);
    ASSERT_TRUE(AlignedRealloc(block, 5000, 4));
    EXPECT_STREQ(reinterpret_cast<char*>(block.get()), "abc");
}

} // namespace
