// A map from texts to items, kept in the order of the keys' hashes. That order shows in stored files.
//
// Files load their keys in no particular order, and putting each one in its place at once would move half
// the entries every time. So a new key waits among the arrivals, found there by its hash, and the arrivals
// join the ordered entries in one merge when something next asks for positions or order. A removed key
// leaves a gap that the same merge closes. Reads may do that merge, so whoever shares an index between
// threads guards its reads as well as its writes, as its own lock does.
#pragma once

#include "CQelString.h"
#include "QelGrowth.h"
#include "QelSortedSearch.h"

#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

// `Pointer` is a plain pointer, or an owning one (see CQelDeletingIndex).
template <class Pointer, QelCase kCase = QelCase::Ignore>
class CQelIndex {
public:
    using Item = typename std::pointer_traits<Pointer>::element_type;

    struct Entry {
        CQelString key;
        Pointer value; // null in a gap
        uint32_t hash;
    };

    CQelIndex() { mEntries.reserve(kQelGrowthStep); }
    CQelIndex(const CQelIndex&) = default;
    CQelIndex& operator=(const CQelIndex&) = default;
    CQelIndex(CQelIndex&& other) noexcept { *this = std::move(other); }
    CQelIndex& operator=(CQelIndex&& other) noexcept
    {
        mEntries = std::move(other.mEntries);
        mArrivals = std::move(other.mArrivals);
        mArrivalsByHash = std::move(other.mArrivalsByHash);
        mGaps = std::exchange(other.mGaps, 0);
        other.RemoveAll();
        return *this;
    }
    ~CQelIndex() = default;

    std::optional<uint32_t> Search(uint32_t hash, QelSearchMode mode) const
    {
        Settle();
        return QelSearch(mEntries, &Entry::hash, hash, mode);
    }

    Item* FindKey(const CQelString& key) const
    {
        const Entry* entry = Find(key, key.GetHash(kCase));
        return entry ? std::to_address(entry->value) : nullptr;
    }

    // Inserts, replaces, or with a null value removes. Hands back what the key held before.
    Pointer Insert(const CQelString& key, Pointer value)
    {
        const uint32_t hash = key.GetHash(kCase);
        if (Entry* entry = const_cast<Entry*>(Find(key, hash))) {
            if (!entry->value != !value) mGaps += value ? -1 : 1;
            if (!entry->value) entry->key = key; // spelled as given again
            return std::exchange(entry->value, std::move(value));
        }
        if (value) {
            mArrivalsByHash.emplace(hash, mArrivals.size());
            mArrivals.push_back({key, std::move(value), hash});
        }
        return nullptr;
    }

    Pointer Remove(const CQelString& key) { return Insert(key, nullptr); }

    Pointer RemoveAt(uint32_t position)
    {
        Settle();
        Pointer value = std::move(mEntries[position].value);
        mEntries.erase(mEntries.begin() + position);
        return value;
    }

    template <class Predicate>
    void RemoveIf(Predicate entryGoes)
    {
        Settle();
        std::erase_if(mEntries, entryGoes);
    }

    void RemoveAll()
    {
        mEntries.clear();
        mArrivals.clear();
        mArrivalsByHash.clear();
        mGaps = 0;
    }

    uint32_t GetCount() const { return static_cast<uint32_t>(mEntries.size() + mArrivals.size() - mGaps); }
    uint32_t GetCapacity() const
    {
        Settle();
        return static_cast<uint32_t>(mEntries.capacity());
    }
    bool IsEmpty() const { return GetCount() == 0; }
    const Entry& operator[](uint32_t position) const
    {
        Settle();
        return mEntries[position];
    }
    auto begin() const
    {
        Settle();
        return mEntries.begin();
    }
    auto end() const
    {
        Settle();
        return mEntries.end();
    }

private:
    // Gaps included, so that a key removed and given again fills its gap.
    const Entry* Find(const CQelString& key, uint32_t hash) const
    {
        const auto matches = [&](const Entry& entry) { return QelCharacters::Equal(entry.key, key, kCase); };
        const uint32_t first = QelSearch(mEntries, &Entry::hash, hash, QelSearchMode::Exact).value_or(Size());
        for (uint32_t position = first; position < Size() && mEntries[position].hash == hash; ++position)
            if (matches(mEntries[position])) return &mEntries[position];
        for (auto [arrival, last] = mArrivalsByHash.equal_range(hash); arrival != last; ++arrival)
            if (matches(mArrivals[arrival->second])) return &mArrivals[arrival->second];
        return nullptr;
    }

    uint32_t Size() const { return static_cast<uint32_t>(mEntries.size()); }

    // Equal hashes stand in no particular order.
    void Settle() const
    {
        if (mArrivals.empty() && mGaps == 0) return;
        const auto isGap = [](const Entry& entry) { return !entry.value; };
        std::erase_if(mEntries, isGap);
        std::erase_if(mArrivals, isGap);
        std::ranges::sort(mArrivals, {}, &Entry::hash);

        std::vector<Entry> merged;
        merged.reserve(
            QelGrownCapacity(mEntries.capacity(), mEntries.size() + mArrivals.size(), kQelGrowthStep));
        std::ranges::merge(std::make_move_iterator(mArrivals.begin()),
                           std::make_move_iterator(mArrivals.end()),
                           std::make_move_iterator(mEntries.begin()), std::make_move_iterator(mEntries.end()),
                           std::back_inserter(merged), {}, &Entry::hash, &Entry::hash);
        mEntries = std::move(merged);
        mArrivals.clear();
        mArrivalsByHash.clear();
        mGaps = 0;
    }

    mutable std::vector<Entry> mEntries;  // in the order of their hashes
    mutable std::vector<Entry> mArrivals; // in the order they came
    mutable std::unordered_multimap<uint32_t, size_t> mArrivalsByHash;
    mutable size_t mGaps = 0;
};

template <class Item, QelCase kCase = QelCase::Ignore>
using CQelDeletingIndex = CQelIndex<std::unique_ptr<Item>, kCase>;
