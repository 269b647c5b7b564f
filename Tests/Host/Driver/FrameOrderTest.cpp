/*
 * Checks that a frame list parses into runs popped in written order, and that malformed lists give
 * no order.
 */
#include "FrameOrder.h"

#include <gtest/gtest.h>

namespace {

using Client::FrameOrder;

TEST(FrameOrder, ReadsRunsUpAndDown)
{
    FrameOrder order = FrameOrder::Parse("0-2,20,7-5,5").value();
    // 3 + 1 + 3 + 1 frames: the repeated 5 counts twice.
    EXPECT_EQ(order.Count(), 8);
    EXPECT_EQ(order.Highest(), 20);
    std::vector<int32_t> frames;
    while (!order.IsEmpty())
        frames.push_back(order.Pop());
    EXPECT_EQ(frames, (std::vector{0, 1, 2, 20, 7, 6, 5, 5}));
    // One more than int32_t holds, so the count needs 64 bits.
    EXPECT_EQ(FrameOrder::Parse("0-2147483647")->Count(), int64_t{1} << 31);
}

TEST(FrameOrder, RefusesAnythingElse)
{
    for (const char* list : {"", "-1", "1-", "1,", "1,,2", "1--2", "1-2-3", "1 2", "x", "2147483648"})
        EXPECT_FALSE(FrameOrder::Parse(list)) << list;
}

} // namespace
