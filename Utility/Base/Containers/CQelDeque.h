// Items addressed by absolute index, through a window of slots that grows at either end.
// With Push and Pop it serves as a stack that starts at index 0.
#pragma once

#include "QelGrowth.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

// `Pointer` is a plain pointer, or an owning one (see CQelDeletingDeque).
template <class Pointer>
class CQelDeque {
public:
    using Item = typename std::pointer_traits<Pointer>::element_type;

    struct IndexRange {
        uint32_t low;
        uint32_t high;
    };

    void SetAt(uint32_t index, Pointer item)
    {
        if (!mUsed) {
            mSlots.resize(kQelGrowthStep);
            mBase = index;
        }
        Cover(index);
        const IndexRange used = mUsed.value_or(IndexRange{index, index});
        mUsed = IndexRange{std::min(used.low, index), std::max(used.high, index)};
        mSlots[index - mBase] = std::move(item);
    }

    Item* GetAt(uint32_t index) const
    {
        const bool covered = index >= mBase && index - mBase < mSlots.size();
        return covered ? std::to_address(mSlots[index - mBase]) : nullptr;
    }

    void Push(Pointer item)
    {
        SetAt(mCount, std::move(item));
        ++mCount;
    }

    void Pop() { SetAt(--mCount, nullptr); }
    Item* GetLast() const { return mCount == 0 ? nullptr : GetAt(mCount - 1); }
    uint32_t GetCount() const { return mCount; } // of pushed items
    std::span<const Pointer> GetPushed() const { return {mSlots.data(), mCount}; }

    uint32_t GetBase() const { return mBase; }
    size_t GetWindowSize() const { return mSlots.size(); }
    std::optional<IndexRange> GetUsedRange() const { return mUsed; }

private:
    static size_t StepsBeyond(size_t distance) { return (distance / kQelGrowthStep + 1) * kQelGrowthStep; }

    void Cover(uint32_t index)
    {
        const size_t top = mBase + mSlots.size() - 1;
        if (index > top) mSlots.resize(mSlots.size() + StepsBeyond(index - top));
        if (index >= mBase) return;

        // There is no index below 0: slots that don't fit there go to the top.
        const size_t extra = StepsBeyond(mBase - index);
        const auto below = static_cast<uint32_t>(std::min<size_t>(extra, mBase));
        std::vector<Pointer> slots(mSlots.size() + extra);
        std::move(mSlots.begin(), mSlots.end(), slots.begin() + below);
        mSlots = std::move(slots);
        mBase -= below;
    }

    std::vector<Pointer> mSlots;
    uint32_t mBase = 0;
    uint32_t mCount = 0;
    std::optional<IndexRange> mUsed;
};

template <class Item>
using CQelDeletingDeque = CQelDeque<std::unique_ptr<Item>>;
