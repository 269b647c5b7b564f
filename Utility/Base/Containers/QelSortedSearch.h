// The search by halving that the index and the sparse array share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

enum class QelSearchMode { Exact, FirstGreater, FirstNotLess, LastLess, LastNotGreater };

// `entries` ascend by the member `keyOf`. Among equal keys, Exact answers the first.
template <class Entry, class Key>
std::optional<uint32_t> QelSearch(const std::vector<Entry>& entries, Key Entry::* keyOf, Key key,
                                  QelSearchMode mode)
{
    const auto keyIsLess = [&](const Entry& entry) { return entry.*keyOf < key; };
    const auto keyIsNotGreater = [&](const Entry& entry) { return entry.*keyOf <= key; };
    const bool passEqual = mode == QelSearchMode::FirstGreater || mode == QelSearchMode::LastNotGreater;
    const auto bound = passEqual ? std::partition_point(entries.begin(), entries.end(), keyIsNotGreater)
                                 : std::partition_point(entries.begin(), entries.end(), keyIsLess);
    const auto position = static_cast<uint32_t>(bound - entries.begin());

    if (mode == QelSearchMode::LastLess || mode == QelSearchMode::LastNotGreater)
        return position == 0 ? std::nullopt : std::optional(position - 1);
    if (bound == entries.end() || (mode == QelSearchMode::Exact && (*bound).*keyOf != key))
        return std::nullopt;
    return position;
}
