// How the library's arrays grow: in fixed steps, which suits their usual tens to hundreds of entries.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kQelGrowthStep = 128;

template <class Item>
void QelMakeRoomForOne(std::vector<Item>& items, uint32_t step)
{
    if (items.size() == items.capacity()) items.reserve(items.capacity() + step);
}
