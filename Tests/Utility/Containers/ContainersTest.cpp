#include "CQelCompactArray.h"
#include "CQelDeque.h"
#include "CQelIndex.h"
#include "CQelSparseArray.h"

#include <gtest/gtest.h>

namespace {

TEST(Containers, SparseArraySearchesInEveryMode)
{
    CQelSparseArray<int> array;
    for (const int key : {9, -5, 8, 7})
        array.Set(key, 1);
    array.Set(7, 2);
    array.Set(8, 0);
    array.Set(42, 0);
    ASSERT_EQ(array.GetCount(), 3U); // -5, 7, 9
    EXPECT_EQ(array.Get(7), 2);

    using enum QelSearchMode;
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
    EXPECT_EQ(*index.Insert("Alpha", std::make_unique<int>(2)), 1);
    EXPECT_EQ(index[0].key, "ALPHA");
    EXPECT_EQ(*index.Insert("alpha", nullptr), 2);
    EXPECT_TRUE(index.IsEmpty());
}

TEST(Containers, IndexTellsKeysOfOneHashApart)
{
    ASSERT_EQ(CQelString("plumless").GetHash(QelCase::Sensitive),
              CQelString("buckeroo").GetHash(QelCase::Sensitive));
    int first = 0;
    int second = 0;
    CQelIndex<int*, QelCase::Sensitive> index;
    index.Insert("plumless", &first);
    EXPECT_EQ(index.FindKey("buckeroo"), nullptr);
    index.Insert("buckeroo", &second);
    EXPECT_EQ(index.FindKey("plumless"), &first);
    EXPECT_EQ(index.FindKey("buckeroo"), &second);
    EXPECT_EQ(index.FindKey("Plumless"), nullptr);
}

TEST(Containers, ArraysGrowInStepsAndKeepTheirOrder)
{
    CQelDeletingIndex<int> index;
    CQelCompactArray<int> array;
    for (int i = 0; i < 257; ++i) {
        index.Insert(CQelString::ToString(i), std::make_unique<int>(i));
        array.Add(i);
    }
    EXPECT_EQ(index.GetCapacity(), 384U);
    EXPECT_EQ(array.GetCapacity(), 384U);
    EXPECT_TRUE(std::ranges::is_sorted(index, {}, [](const auto& entry) { return entry.hash; }));
    for (const int i : array)
        EXPECT_EQ(*index.FindKey(CQelString::ToString(i)), i);
}

TEST(Containers, DequeGrowsAtBothEndsAndKeepsItsItems)
{
    CQelDeletingDeque<uint32_t> deque;
    EXPECT_EQ(deque.GetAt(0), nullptr);
    const uint32_t steps[][3] = {{205, 205, 128}, {400, 205, 256}, {200, 77, 384}, {2, 0, 512}};
    for (const auto& [index, base, size] : steps) {
        deque.SetAt(index, std::make_unique<uint32_t>(index));
        EXPECT_EQ(deque.GetBase(), base);
        EXPECT_EQ(deque.GetWindowSize(), size);
    }
    for (const auto& step : steps)
        EXPECT_EQ(*deque.GetAt(step[0]), step[0]);
    EXPECT_EQ(std::pair(deque.GetUsedRange()->low, deque.GetUsedRange()->high), std::pair(2U, 400U));
    EXPECT_EQ(deque.GetAt(3), nullptr);
    EXPECT_EQ(deque.GetAt(512), nullptr);
}

} // namespace
