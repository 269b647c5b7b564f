// The memory cache: hands out large aligned blocks, keeps released ones for reuse, and holds the whole
// process under a budget by freeing them and by asking other large holders of memory to give some back.
#pragma once

#include "CQelList.h"
#include "CQelMutex.h"
#include "QelAlignedMemory.h"

#include <atomic>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

uint64_t GetProcessWorkingSet();

namespace Tessel {

// Any thread may call. Sizes in the accounts are raw ones: they include each block's overhead.
class CQelHeap {
public:
    // A holder of memory that it can give back. It is called with the heap locked, and may release blocks.
    class CLargeAllocator {
    public:
        explicit CLargeAllocator(int32_t priority) : mPriority(priority) {}
        virtual ~CLargeAllocator() = default;

        // Higher priorities are asked first.
        int32_t GetPriority() const { return mPriority; }
        virtual uint64_t GetHeldBytes() const = 0;
        virtual void ReleaseMemory(uint64_t wantedBytes) = 0;

    private:
        int32_t mPriority;
    };

    // The most memory that the process was seen to use beyond what the large allocators hold.
    struct CProbe {
        std::atomic<uint64_t> peak = 0;
    };

    struct CBlock {
        QelAlignedBlock data;
        uint64_t rawSize = 0;
    };
    // The cached blocks of one size class, the longest held first.
    using CBlockList = std::deque<CBlock>;

    struct Accounts {
        uint64_t limit = 0; // until one is set, nothing stays cached
        uint64_t inUse = 0;
        uint64_t cached = 0;
        uint64_t large = 0;
        uint64_t othersPeak = 0; // the most process memory ever seen outside the three above
    };

    static CQelHeap& GetInstance();

    // Blocks still in use outlive the heap as plain aligned blocks, which AlignedFree releases.
    ~CQelHeap();

    // Gets (from null), resizes or (to size 0) releases a block. Null when there is no memory, in which case
    // a block whose content was to be kept is still the caller's, and when `data` is no block in use.
    void* Reallocate(void* data, uint64_t size, bool keepContent);
    // False, and nothing happens, when `data` is no block in use.
    bool ReleaseBlock(void* data);

    void SetLimit(uint64_t limit);
    // Makes room for a request. True when a large allocator gave memory back.
    bool Trim(uint64_t request, bool setLimitFromUsage);
    // A block outside the accounts. Each failure lowers the limit to the present use, and the attempts go on
    // as long as large allocators give memory back.
    QelAlignedBlock Allocate(uint64_t size, bool skipFirstAttempt);
    Accounts GetAccounts();

    void AddLargeAllocator(CLargeAllocator& allocator);
    void RemoveLargeAllocator(CLargeAllocator& allocator);
    // How large allocators report the memory that they take and give back outside the heap.
    void AdjustLargeBytes(int64_t change);
    void AddProbe(CProbe& probe);
    void RemoveProbe(CProbe& probe);

private:
    CBlockList* GetSizeClass(uint64_t rawSize, bool create);
    CBlock ObtainBlock(uint64_t size);
    uint64_t MeasureUsage();
    uint64_t GetExcess(uint64_t request) const;
    bool AskLargeAllocators(uint64_t excess);
    void FreeCachedBlocks(uint64_t request);

    CQelMutex mLock;
    Accounts mAccounts;
    bool mAutoTrim = true; // off while large allocators are asked, since they release blocks in turn
    std::unordered_map<void*, CBlock> mBlocksInUse;
    std::map<uint64_t, CBlockList> mSizeClasses;
    std::vector<CLargeAllocator*> mLargeAllocators;

    CQelMutex mProbeLock; // taken inside the other
    CQelList<CProbe*> mProbes;
};

} // namespace Tessel
