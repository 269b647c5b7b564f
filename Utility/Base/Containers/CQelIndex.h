// A map from texts to items, kept in the order of the keys' hashes. That order shows in stored files.
#pragma once

#include "CQelString.h"
#include "QelGrowth.h"
#include "QelSortedSearch.h"

#include <memory>
#include <utility>

// `Pointer` is a plain pointer, or an owning one (see CQelDeletingIndex).
template <class Pointer, QelCase kCase = QelCase::Ignore>
class CQelIndex {
public:
    using Item = typename std::pointer_traits<Pointer>::element_type;

    struct Entry {
        CQelString key;
        Pointer value;
        uint32_t hash;
    };

    CQelIndex() { mEntries.reserve(kQelGrowthStep); }

    std::optional<uint32_t> Search(uint32_t hash, QelSearchMode mode) const
    {
        return QelSearch(mEntries, &Entry::hash, hash, mode);
    }

    Item* FindKey(const CQelString& key) const
    {
        const auto position = PositionOf(key, key.GetHash(kCase));
        return position ? std::to_address(mEntries[*position].value) : nullptr;
    }

    // Inserts, replaces, or with a null value removes. Hands back what the key held before.
    Pointer Insert(const CQelString& key, Pointer value)
    {
        const uint32_t hash = key.GetHash(kCase);
        if (const auto position = PositionOf(key, hash))
            return value ? std::exchange(mEntries[*position].value, std::move(value)) : RemoveAt(*position);
        if (value) {
            Entry entry{key, std::move(value), hash};
            const uint32_t position = Search(hash, QelSearchMode::FirstNotLess).value_or(GetCount());
            QelMakeRoomForOne(mEntries, kQelGrowthStep);
            mEntries.insert(mEntries.begin() + position, std::move(entry));
        }
        return nullptr;
    }

    Pointer Remove(const CQelString& key) { return Insert(key, nullptr); }

    Pointer RemoveAt(uint32_t position)
    {
        Pointer value = std::move(mEntries[position].value);
        mEntries.erase(mEntries.begin() + position);
        return value;
    }

    template <class Predicate>
    void RemoveIf(Predicate entryGoes)
    {
        std::erase_if(mEntries, entryGoes);
    }

    void RemoveAll() { mEntries.clear(); }

    uint32_t GetCount() const { return static_cast<uint32_t>(mEntries.size()); }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(mEntries.capacity()); }
    bool IsEmpty() const { return mEntries.empty(); }
    const Entry& operator[](uint32_t position) const { return mEntries[position]; }
    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }

private:
    std::optional<uint32_t> PositionOf(const CQelString& key, uint32_t hash) const
    {
        const uint32_t first = Search(hash, QelSearchMode::Exact).value_or(GetCount());
        for (uint32_t position = first; position < GetCount() && mEntries[position].hash == hash; ++position)
            if (QelCharacters::Equal(mEntries[position].key, key, kCase)) return position;
        return std::nullopt;
    }

    std::vector<Entry> mEntries;
};

template <class Item, QelCase kCase = QelCase::Ignore>
using CQelDeletingIndex = CQelIndex<std::unique_ptr<Item>, kCase>;
