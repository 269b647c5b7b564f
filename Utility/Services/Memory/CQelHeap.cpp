#include "CQelHeap.h"

#include <Windows/SystemInfo.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

uint64_t GetProcessWorkingSet()
{
    return Windows::WorkingSetSize();
}

namespace Tessel {
namespace {

constexpr uint64_t kSizeClassWidth = 8192;

[[maybe_unused]] const CQelHeap& gHeapBuiltAtLoad = CQelHeap::GetInstance();

constexpr uint64_t SizeClassOf(uint64_t rawSize)
{
    return rawSize / kSizeClassWidth;
}

// Byte counts stop at the ends of their range.
constexpr uint64_t PlusBytes(uint64_t a, uint64_t b)
{
    return a + std::min(b, UINT64_MAX - a);
}

constexpr uint64_t MinusBytes(uint64_t a, uint64_t b)
{
    return a - std::min(a, b);
}

} // namespace

CQelHeap& CQelHeap::GetInstance()
{
    static CQelHeap instance;
    return instance;
}

CQelHeap::~CQelHeap()
{
    for (auto& [address, block] : mBlocksInUse)
        std::ignore = block.data.release();
}

void* CQelHeap::Reallocate(void* data, uint64_t size, bool keepContent)
{
    const CQelMutexLock lock(mLock);
    if (size > kQelLargestBlock || (data && !mBlocksInUse.contains(data))) return nullptr;
    if (size == 0 || !keepContent) ReleaseBlock(std::exchange(data, nullptr));
    if (size == 0) return nullptr;

    CBlock block = ObtainBlock(size);
    void* const address = block.data.get();
    if (!address) return nullptr;
    mAccounts.inUse += mBlocksInUse.emplace(address, std::move(block)).first->second.rawSize;

    if (const auto old = mBlocksInUse.find(data); old != mBlocksInUse.end()) {
        std::memcpy(address, data, std::min(size, old->second.rawSize - kQelBlockOverhead));
        ReleaseBlock(data);
    }
    return address;
}

CQelHeap::CBlock CQelHeap::ObtainBlock(uint64_t size)
{
    const uint64_t rawSize = size + kQelBlockOverhead;
    if (CBlockList* cached = GetSizeClass(rawSize, false)) {
        const auto fit =
            std::ranges::find_if(*cached, [&](const CBlock& block) { return block.rawSize >= rawSize; });
        if (fit != cached->end()) {
            CBlock block = std::move(*fit);
            cached->erase(fit);
            if (cached->empty()) mSizeClasses.erase(SizeClassOf(rawSize));
            mAccounts.cached -= block.rawSize;
            return block;
        }
    }
    Trim(rawSize, false);
    return {Allocate(size, false), rawSize};
}

bool CQelHeap::ReleaseBlock(void* data)
{
    const CQelMutexLock lock(mLock);
    auto entry = mBlocksInUse.extract(data);
    if (!entry) return false;

    const uint64_t rawSize = entry.mapped().rawSize;
    mAccounts.inUse -= rawSize;
    GetSizeClass(rawSize, true)->push_back(std::move(entry.mapped()));
    mAccounts.cached += rawSize;
    if (mAutoTrim) Trim(0, false);
    return true;
}

CQelHeap::CBlockList* CQelHeap::GetSizeClass(uint64_t rawSize, bool create)
{
    const uint64_t key = SizeClassOf(rawSize);
    return create || mSizeClasses.contains(key) ? &mSizeClasses[key] : nullptr;
}

void CQelHeap::SetLimit(uint64_t limit)
{
    const CQelMutexLock lock(mLock);
    if (limit < std::exchange(mAccounts.limit, limit)) Trim(0, false);
}

bool CQelHeap::Trim(uint64_t request, bool setLimitFromUsage)
{
    const CQelMutexLock lock(mLock);
    const uint64_t used = MeasureUsage();
    if (setLimitFromUsage) mAccounts.limit = used;
    const bool gaveBack = request != 0 && AskLargeAllocators(GetExcess(request));
    FreeCachedBlocks(request);
    return gaveBack;
}

QelAlignedBlock CQelHeap::Allocate(uint64_t size, bool skipFirstAttempt)
{
    if (size > kQelLargestBlock) return nullptr;
    const CQelMutexLock lock(mLock);
    void* block = skipFirstAttempt ? nullptr : AlignedAlloc(size);
    while (!block && Trim(size + kQelBlockOverhead, true))
        block = AlignedAlloc(size);
    return QelAlignedBlock(static_cast<uint8_t*>(block));
}

CQelHeap::Accounts CQelHeap::GetAccounts()
{
    const CQelMutexLock lock(mLock);
    return mAccounts;
}

uint64_t CQelHeap::MeasureUsage()
{
    const uint64_t accounted = mAccounts.inUse + mAccounts.large + mAccounts.cached;
    const uint64_t used = std::max(GetProcessWorkingSet(), accounted);
    mAccounts.othersPeak = std::max(mAccounts.othersPeak, used - accounted);

    const CQelMutexLock lock(mProbeLock);
    if (mProbes.IsEmpty()) return used;
    uint64_t base = used;
    for (const CLargeAllocator* allocator : mLargeAllocators)
        base = MinusBytes(base, allocator->GetHeldBytes());
    for (CProbe* probe : mProbes)
        probe->peak = std::max(probe->peak.load(), base);
    return used;
}

// By how much the request would overrun the limit, even with nothing cached.
uint64_t CQelHeap::GetExcess(uint64_t request) const
{
    const uint64_t committed = mAccounts.othersPeak + mAccounts.inUse + mAccounts.large;
    return MinusBytes(PlusBytes(committed, request), mAccounts.limit);
}

bool CQelHeap::AskLargeAllocators(uint64_t excess)
{
    const bool autoTrim = std::exchange(mAutoTrim, false);
    uint64_t givenBack = 0;
    // By position, since an allocator may register or leave while it is asked.
    for (size_t i = 0; i < mLargeAllocators.size() && givenBack < excess; ++i) {
        const uint64_t before = mAccounts.inUse + mAccounts.large;
        mLargeAllocators[i]->ReleaseMemory(excess - givenBack);
        givenBack += MinusBytes(before, mAccounts.inUse + mAccounts.large);
    }
    mAutoTrim = autoTrim;
    return givenBack != 0;
}

void CQelHeap::FreeCachedBlocks(uint64_t request)
{
    while (!mSizeClasses.empty() && GetExcess(PlusBytes(request, mAccounts.cached)) != 0) {
        CBlockList& smallest = mSizeClasses.begin()->second;
        mAccounts.cached -= smallest.front().rawSize;
        smallest.pop_front();
        if (smallest.empty()) mSizeClasses.erase(mSizeClasses.begin());
    }
}

void CQelHeap::AddLargeAllocator(CLargeAllocator& allocator)
{
    const CQelMutexLock lock(mLock);
    const auto place = std::ranges::upper_bound(mLargeAllocators, allocator.GetPriority(), std::greater(),
                                                &CLargeAllocator::GetPriority);
    mLargeAllocators.insert(place, &allocator);
}

void CQelHeap::RemoveLargeAllocator(CLargeAllocator& allocator)
{
    const CQelMutexLock lock(mLock);
    std::erase(mLargeAllocators, &allocator);
}

void CQelHeap::AdjustLargeBytes(int64_t change)
{
    const CQelMutexLock lock(mLock);
    mAccounts.large += change;
}

void CQelHeap::AddProbe(CProbe& probe)
{
    const CQelMutexLock lock(mProbeLock);
    mProbes.AddTail(&probe);
}

void CQelHeap::RemoveProbe(CProbe& probe)
{
    const CQelMutexLock lock(mProbeLock);
    mProbes.Remove(&probe);
}

} // namespace Tessel
