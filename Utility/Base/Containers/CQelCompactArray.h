// An array that keeps its items in the order they were added.
#pragma once

#include "QelGrowth.h"

#include <memory>

// Wraps a vector whose growth step the owner chooses: the step is reserved at the start and handed
// on with each Add. Items are moved in, so owning pointers work too. Positions aren't checked, and
// an Add may move the items, which ends references to them.
template <class Item>
class CQelCompactArray {
public:
    explicit CQelCompactArray(uint32_t growth = kQelGrowthStep) : mGrowth(growth) { mItems.reserve(growth); }

    void Add(Item item)
    {
        QelMakeRoomForOne(mItems, mGrowth);
        mItems.push_back(std::move(item));
    }

    // Owned items are destroyed, but the capacity stays.
    void RemoveAll() { mItems.clear(); }

    uint32_t GetCount() const { return static_cast<uint32_t>(mItems.size()); }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(mItems.capacity()); }
    bool IsEmpty() const { return mItems.empty(); }
    Item& operator[](uint32_t position) { return mItems[position]; }
    const Item& operator[](uint32_t position) const { return mItems[position]; }
    auto begin() { return mItems.begin(); }
    auto end() { return mItems.end(); }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::vector<Item> mItems;
    uint32_t mGrowth;
};

template <class Item>
using CQelDeletingCompactArray = CQelCompactArray<std::unique_ptr<Item>>;
