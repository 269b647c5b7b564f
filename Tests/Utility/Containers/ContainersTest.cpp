/*
 * Checks the sparse array, the hash index, the compact array and the deque: what they find, what
 * they hand back and how their capacity grows. The index gets the closest look, with keys that
 * share a hash, keys that differ only in case, and a long random run compared with a std::map.
 */
#include "CQelCompactArray.h"
#include "CQelDeque.h"
#include "CQelIndex.h"
#include "CQelSparseArray.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

TEST(Containers, SparseArraySearchesInEveryMode)
{
    CQelSparseArray<int> array;
    for (const int key : {9, -5, 8, 7})
        array.Set(key, 1);
    array.Set(7, 2);
    // Zero is the empty value: setting it removes the existing key 8 and adds nothing for key 42.
    array.Set(8, 0);
    array.Set(42, 0);
    ASSERT_EQ(array.GetCount(), 3U); // -5, 7, 9
    EXPECT_EQ(array.Get(7), 2);

    using enum QelSearchMode;
    // The results are positions among the sorted keys, so FirstGreater for 7 gives 2, where 9
    // stands. An empty optional means that no key qualifies, as with LastLess for -5.
    const std::tuple<QelSearchMode, int, std::optional<uint32_t>> rows[] = {
        {Exact, 7, 1},         {Exact, 8, {}},         {FirstGreater, 7, 2},     {FirstGreater, 9, {}},
        {FirstGreater, -9, 0}, {FirstNotLess, 7, 1},   {FirstNotLess, 10, {}},   {LastLess, 7, 0},
        {LastLess, -5, {}},    {LastNotGreater, 7, 1}, {LastNotGreater, 100, 2}, {LastNotGreater, -6, {}},
    };
    for (const auto& [mode, key, position] : rows)
        EXPECT_EQ(array.Find(key, mode), position) << int(mode) << " " << key;
}

TEST(Containers, IndexKeepsTheFirstSpellingAndHandsBackWhatItReplaces)
{
    CQelDeletingIndex<int> index;
    index.Insert("ALPHA", std::make_unique<int>(1));
    // The two spellings are one key here, so the old value 1 comes back while the stored key stays
    // ALPHA.
    EXPECT_EQ(*index.Insert("Alpha", std::make_unique<int>(2)), 1);
    EXPECT_EQ(index[0].key, "ALPHA");
    // Inserting null removes the entry and hands back its value.
    EXPECT_EQ(*index.Insert("alpha", nullptr), 2);
    EXPECT_TRUE(index.IsEmpty());
}

TEST(Containers, IndexTellsKeysOfOneHashApart)
{
    // The rest proves something only if these two words really collide, hence the assertion.
    ASSERT_EQ(CQelString("plumless").GetHash(QelCase::Sensitive),
              CQelString("buckeroo").GetHash(QelCase::Sensitive));
    int first = 0;
    int second = 0;
    CQelIndex<int*, QelCase::Sensitive> index;
    index.Insert("plumless", &first);
    // Only the other word is stored, so a lookup that compared hashes alone would wrongly find it.
    EXPECT_EQ(index.FindKey("buckeroo"), nullptr);
    index.Insert("buckeroo", &second);
    EXPECT_EQ(index.FindKey("plumless"), &first);
    EXPECT_EQ(index.FindKey("buckeroo"), &second);
    EXPECT_EQ(index.FindKey("Plumless"), nullptr);
}

TEST(Containers, ArraysGrowInWholeStepsByWhatTheyHold)
{
    CQelDeletingIndex<int> index;
    CQelCompactArray<int> array;
    EXPECT_EQ(index.GetCapacity(), 128U);
    for (int i = 0; i < 1025; ++i) {
        index.Insert(CQelString::ToString(i), std::make_unique<int>(i));
        array.Add(i);
        // With i at 256 there are 257 items, one more than 256 places could hold.
        if (i == 256) EXPECT_EQ(index.GetCapacity(), 512U);
        if (i == 256) EXPECT_EQ(array.GetCapacity(), 512U);
    }
    EXPECT_EQ(index.GetCapacity(), 2048U);
    EXPECT_EQ(array.GetCapacity(), 2048U);
    // A capacity asked for at construction is taken as it is, without rounding to 128.
    EXPECT_EQ(CQelCompactArray<int>(100).GetCapacity(), 100U);
    EXPECT_EQ(QelGrownCapacity(100, 101, 100), 200U);
    // The step grows with the size: 301 items go from 300 places to 600, not to 400.
    EXPECT_EQ(QelGrownCapacity(300, 301, 100), 600U);
}

// Against a model, with reads between the changes: the order of hashes, every key's first spelling and value.
TEST(Containers, IndexKeepsOrderAndResultsThroughAnyMixOfChanges)
{
    std::map<std::string, std::pair<std::string, int>> model; // upper-cased key to spelling and value
    const auto upper = [](std::string key) {
        // toupper is undefined for negative values, which a plain char may have, so the characters
        // pass as unsigned.
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return std::toupper(c); });
        return key;
    };

    CQelDeletingIndex<int> index;
    // The fixed seed makes a failing step come back in the next run.
    std::mt19937 random(17);
    // Keys of one hash that differ, and spellings of one key in other cases.
    const std::vector<std::string> keys = {"plumless", "buckeroo", "Alpha", "ALPHA", "alpha", "beta"};
    for (int step = 0; step < 6'000; ++step) {
        const std::string key =
            random() % 4 == 0 ? keys[random() % keys.size()] : std::to_string(random() % 1000);
        // Zero stands for removal, so stored values are 1 to 3 and zero can mean "not found"
        // further down.
        const int value = static_cast<int>(random() % 4);
        if (value == 0) {
            model.erase(upper(key));
            index.Remove(CQelString(key));
        } else {
            // try_emplace leaves an existing entry alone, so the first spelling stays and only the
            // value changes. After a removal the next spelling counts as the first.
            model.try_emplace(upper(key), key, 0).first->second.second = value;
            index.Insert(CQelString(key), std::make_unique<int>(value));
        }
        ASSERT_EQ(index.GetCount(), model.size());

        const std::string probe = std::to_string(random() % 1000);
        const int* found = index.FindKey(CQelString(probe));
        // The probe is all digits, so it needs no upper-casing to match the model's keys.
        const auto modelled = model.find(probe);
        ASSERT_EQ(found ? *found : 0, modelled == model.end() ? 0 : modelled->second.second) << probe;

        if (step % 101 != 0) continue;
        std::vector<std::pair<std::string, int>> seen;
        std::vector<uint32_t> hashes;
        for (const auto& entry : index) {
            seen.emplace_back(entry.key.GetText(), *entry.value);
            hashes.push_back(entry.hash);
        }
        std::vector<std::pair<std::string, int>> expected;
        std::ranges::transform(model, std::back_inserter(expected),
                               [](const auto& kept) { return kept.second; });
        // The index runs in order of hash and the model in order of key, so the hashes are checked
        // first and both lists are then sorted for comparison.
        ASSERT_TRUE(std::ranges::is_sorted(hashes)) << step;
        std::ranges::sort(seen);
        std::ranges::sort(expected);
        ASSERT_EQ(seen, expected) << step;
    }
}

TEST(Containers, DequeGrowsAtBothEndsAndKeepsItsItems)
{
    CQelDeletingDeque<uint32_t> deque;
    EXPECT_EQ(deque.GetAt(0), nullptr);
    // The window grows by 128 at the end that needs it: 205 to 332, up to 460 for 400, then down
    // to 77 for 200. Another 128 below 77 would pass zero, so the base stops at 0 and the window
    // ends at 511.
    const uint32_t steps[][3] = {{205, 205, 128}, {400, 205, 256}, {200, 77, 384}, {2, 0, 512}};
    for (const auto& [index, base, size] : steps) {
        deque.SetAt(index, std::make_unique<uint32_t>(index));
        EXPECT_EQ(deque.GetBase(), base);
        EXPECT_EQ(deque.GetWindowSize(), size);
    }
    for (const auto& step : steps)
        EXPECT_EQ(*deque.GetAt(step[0]), step[0]);
    EXPECT_EQ(std::pair(deque.GetUsedRange()->low, deque.GetUsedRange()->high), std::pair(2U, 400U));
    // Index 3 lies inside the window but is empty, and 512 is the first beyond it; both read as
    // null.
    EXPECT_EQ(deque.GetAt(3), nullptr);
    EXPECT_EQ(deque.GetAt(512), nullptr);
}

} // namespace
