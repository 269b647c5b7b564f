// A doubly linked list, which can be walked in either direction. A position stays valid until its own item is
// removed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>

template <class Item>
class CQelList {
public:
    using Position = typename std::list<Item>::const_iterator;

    Position AddTail(Item item) { return CreateNode(end(), std::move(item)); }
    // Links a new node in front of `next`.
    Position CreateNode(Position next, Item item) { return mItems.insert(next, std::move(item)); }

    // Answers the position after the removed one.
    Position RemoveAt(Position position) { return mItems.erase(position); }

    // Removes the first node that holds the item.
    bool Remove(const Item& item)
    {
        const auto position = std::find(begin(), end(), item);
        if (position == end()) return false;
        RemoveAt(position);
        return true;
    }

    void RemoveAll() { mItems.clear(); }

    uint32_t GetCount() const { return static_cast<uint32_t>(mItems.size()); }
    bool IsEmpty() const { return mItems.empty(); }
    Position begin() const { return mItems.begin(); }
    Position end() const { return mItems.end(); }

private:
    std::list<Item> mItems;
};

template <class Item>
using CQelDeletingList = CQelList<std::unique_ptr<Item>>;
