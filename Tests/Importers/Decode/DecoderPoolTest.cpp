/*
 * Checks how a pool with a limited number of decompressors shares them among borrowers who block,
 * queue a callback or give up. The fixture uses up the limit of one, so each test starts with the
 * sole decompressor out on loan and decides when to return it. A ticket slot that becomes nonzero
 * shows that a borrower is in the line, which lets the tests fix the order of waiting.
 */
#include "DecoderPool.h"
#include "RawDoubles.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace Brasque;
using Outcome = DecoderLoan::Outcome;

// A pool with a limit of one, which has been reached.
class LimitedPool : public testing::Test {
protected:
    LimitedPool()
    {
        // MakeOne means that the borrower has to make the decompressor itself. It then either
        // returns it or calls GiveUpMaking, which frees its place under the limit.
        EXPECT_EQ(mPool.Borrow(mAllowance, nullptr).outcome, Outcome::MakeOne);
        CodecFactory::MakeDecompressor("CRAW"_fourcc, mDecompressor, CodecVendor::Default);
    }

    // Returns once the borrower is in the line.
    std::future<DecoderLoan> Wait(TicketSlot& ticket)
    {
        auto loan = std::async(std::launch::async, [&] { return mPool.Borrow(mAllowance, &ticket); });
        while (ticket == 0)
            std::this_thread::yield();
        return loan;
    }

    Testing::InstalledCanonRaw mDecoder;
    BrasqueDecoderPool mPool;
    InstanceAllowance mAllowance{.limit = 1};
    DecompressorPtr mDecompressor;
    std::array<TicketSlot, 3> mTickets{};
};

TEST_F(LimitedPool, ServesItsWaitersOldestFirstExceptThoseWithdrawn)
{
    // Wait returns once its borrower is queued, so the three stand in the line in this order.
    auto first = Wait(mTickets[0]), second = Wait(mTickets[1]), third = Wait(mTickets[2]);
    EXPECT_EQ(mTickets[0], 2);

    EXPECT_TRUE(mPool.Withdraw(mTickets[1]));
    EXPECT_FALSE(mPool.Withdraw(mTickets[1]));
    EXPECT_EQ(second.get().outcome, Outcome::Withdrawn);

    // The first waiter gets the decompressor and hands it back. It then passes over the withdrawn
    // second and goes to the third.
    mPool.Return(mDecompressor);
    mPool.Return(first.get().decompressor);
    EXPECT_EQ(third.get().decompressor, mDecompressor);
}

// A queued borrower leaves its thread at once, and takes its turn among those that block.
TEST_F(LimitedPool, AQueuedBorrowerKeepsNoThreadAndIsServedInTurn)
{
    std::vector<DecoderLoan> answers;
    const auto queue = [&](TicketSlot& ticket) {
        return mPool.BorrowOrQueue(mAllowance, &ticket, [&](DecoderLoan loan) { answers.push_back(loan); });
    };
    EXPECT_EQ(queue(mTickets[0]).outcome, Outcome::Queued);
    auto blocked = Wait(mTickets[1]);
    EXPECT_EQ(queue(mTickets[2]).outcome, Outcome::Queued);
    EXPECT_TRUE(answers.empty());

    // Return runs the queued callback before it comes back, on this thread, so the answers can be
    // read at once and without a lock.
    mPool.Return(mDecompressor);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].decompressor, mDecompressor);
    mPool.Return(std::move(answers[0].decompressor));
    EXPECT_EQ(blocked.get().decompressor, mDecompressor);

    // Withdrawing answers the queued borrower as well, so its callback is not left without a call.
    EXPECT_TRUE(mPool.Withdraw(mTickets[2]));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].outcome, Outcome::Withdrawn);
    mPool.GiveUpMaking(mAllowance);
    EXPECT_EQ(mPool.BorrowOrQueue(mAllowance, nullptr, {}).outcome, Outcome::MakeOne);
}

TEST_F(LimitedPool, AWaiterThatTimedOutTakesNothingLater)
{
    // The empty duration allows no waiting at all. Had the borrower stayed in the line, the next
    // Return would have served it and the last Borrow would find nothing.
    EXPECT_EQ(mPool.Borrow(mAllowance, nullptr, {}).outcome, Outcome::Unavailable);
    mPool.Return(mDecompressor);
    EXPECT_EQ(mPool.Borrow(mAllowance, nullptr, {}).decompressor, mDecompressor);
}

TEST_F(LimitedPool, NobodyWaitsForADecompressorThatCouldNotBeMade)
{
    auto waiter = Wait(mTickets[0]);
    // Giving up passes the right to make one to the waiter, and giving up again leaves it to the
    // next borrower.
    mPool.GiveUpMaking(mAllowance);
    EXPECT_EQ(waiter.get().outcome, Outcome::MakeOne);
    mPool.GiveUpMaking(mAllowance);
    EXPECT_EQ(mPool.Borrow(mAllowance, nullptr, {}).outcome, Outcome::MakeOne);
}

TEST_F(LimitedPool, NoReturnIsMissedUnderContention)
{
    mPool.Return(mDecompressor);
    // Four threads take 500 loans each from a single decompressor. A wake-up that got lost would
    // show as a wait of a minute that ends without a loan. The threads are joined at the end of
    // the test, while the pool still exists.
    std::vector<std::jthread> borrowers(4);
    for (std::jthread& borrower : borrowers)
        borrower = std::jthread([&] {
            for (int i = 0; i < 500; ++i) {
                DecoderLoan loan = mPool.Borrow(mAllowance, nullptr, std::chrono::minutes(1));
                ASSERT_EQ(loan.outcome, Outcome::Lent);
                mPool.Return(std::move(loan.decompressor));
            }
        });
}

} // namespace
