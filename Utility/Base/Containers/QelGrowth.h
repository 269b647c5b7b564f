// How the library's arrays grow: from one step, by the larger of a step and what they hold, so that filling
// one costs linear time however large it gets, while the usual tens to hundreds of entries fit in one step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kQelGrowthStep = 128;

// A whole number of steps.
inline size_t QelGrownCapacity(size_t capacity, size_t needed, uint32_t step)
{
    while (capacity < needed)
        capacity += std::max<size_t>(step, capacity - capacity % step);
    return capacity;
}

template <class Item>
void QelMakeRoomFor(std::vector<Item>& items, size_t needed, uint32_t step)
{
    if (needed > items.capacity()) items.reserve(QelGrownCapacity(items.capacity(), needed, step));
}

template <class Item>
void QelMakeRoomForOne(std::vector<Item>& items, uint32_t step)
{
    QelMakeRoomFor(items, items.size() + 1, step);
}
