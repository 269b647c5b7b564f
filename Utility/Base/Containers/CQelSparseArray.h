// A map from 64-bit keys to small values, kept in key order. A value of zero (or null) means absent.
#pragma once

#include "QelGrowth.h"
#include "QelSortedSearch.h"

// Keeps its entries sorted by key in one vector, so that Find can search them and Set can insert
// in place. Get answers Value{} for a missing key, and Set with that value removes the key. Either
// change shifts the later entries, so positions hold only until the next Set.
template <class Value>
class CQelSparseArray {
public:
    struct Entry {
        int64_t key;
        Value value;
    };

    CQelSparseArray() { mEntries.reserve(kQelGrowthStep); }

    std::optional<uint32_t> Find(int64_t key, QelSearchMode mode = QelSearchMode::Exact) const
    {
        return QelSearch(mEntries, &Entry::key, key, mode);
    }

    Value Get(int64_t key) const
    {
        const auto position = Find(key);
        return position ? mEntries[*position].value : Value{};
    }

    void Set(int64_t key, Value value)
    {
        // The place found may hold a greater key, hence the comparison below. With keys 3 and 8,
        // setting 5 finds position 1 and inserts before 8, and setting 9 finds none and appends.
        const uint32_t position = Find(key, QelSearchMode::FirstNotLess).value_or(GetCount());
        const bool present = position < GetCount() && mEntries[position].key == key;
        if (value == Value{}) {
            if (present) mEntries.erase(mEntries.begin() + position);
        } else if (present) {
            mEntries[position].value = value;
        } else {
            QelMakeRoomForOne(mEntries, kQelGrowthStep);
            mEntries.insert(mEntries.begin() + position, {key, value});
        }
    }

    uint32_t GetCount() const { return static_cast<uint32_t>(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }
    const Entry& operator[](uint32_t position) const { return mEntries[position]; }
    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }

private:
    std::vector<Entry> mEntries;
};
