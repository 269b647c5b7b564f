// The library's own run-time types: an object lists the ids of the classes in its chain.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

class CQelRunTimeTypeInfo {
public:
    virtual ~CQelRunTimeTypeInfo() = default;

    // Drawn on first use, so ids differ from run to run and must never be stored.
    template <class Class>
    static uint32_t GetClassId()
    {
        static const uint32_t kId = DrawClassId();
        return kId;
    }

    // The root's first.
    std::span<const uint32_t> GetClassIds() const { return std::span(mClassIds).first(mClassIdCount); }

    template <class Class>
    bool IsKindOf() const
    {
        return std::ranges::count(GetClassIds(), GetClassId<Class>()) != 0;
    }

protected:
    CQelRunTimeTypeInfo() { AddClassId<CQelRunTimeTypeInfo>(); }

    // Each constructor in a chain calls this with its own class.
    template <class Class>
    void AddClassId()
    {
        mClassIds.at(mClassIdCount++) = GetClassId<Class>();
    }

private:
    static constexpr size_t kLongestChain = 8;

    static uint32_t DrawClassId()
    {
        static std::atomic<uint32_t> next = 1;
        return next++;
    }

    std::array<uint32_t, kLongestChain> mClassIds{};
    uint32_t mClassIdCount = 0;
};
