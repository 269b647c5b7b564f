/*
 * Lends decompressors, grants leave to make new ones within a borrower's allowance, and keeps a
 * line of those who must wait. TryBorrow decides under the lock; a borrower it cannot serve joins
 * the line and either blocks on a gate or leaves a handler. Return, GiveUpMaking and Withdraw each
 * take a waiter out through Answer, unlock, and then run its handler through Deliver. Nothing is
 * idle while anyone waits, since waiters join only when no decompressor is idle and Return serves
 * them first.
 */
#include "DecoderPool.h"

#include "RecursiveLock.h"

#include <algorithm>
#include <map>

namespace Brasque {

namespace {

struct PoolRegistry {
    zebcore::threads::RecursiveMutex mutex;
    std::map<CodecType, DecoderPoolPtr> pools;
};

PoolRegistry& GetPoolRegistry()
{
    static PoolRegistry registry;
    return registry;
}

} // namespace

BrasqueDecoderPool::~BrasqueDecoderPool()
{
    for (const DecompressorPtr& decompressor : mIdle)
        decompressor->EndDecompression();
    for (const WaitingItemPtr& waiter : mWaiting)
        if (waiter->handler) waiter->handler({DecoderLoan::Outcome::Unavailable});
}

// Needs the lock held. An idle decompressor is lent even to a borrower at its limit, as it adds
// none. With a limit of 2 and nothing idle, the first two calls raise `made` to 1 and 2 and the
// third answers Queued, though the caller has yet to put it in line.
DecoderLoan BrasqueDecoderPool::TryBorrow(InstanceAllowance& allowance)
{
    if (!mIdle.empty()) {
        DecoderLoan loan{DecoderLoan::Outcome::Lent, std::move(mIdle.front())};
        mIdle.pop_front();
        return loan;
    }
    if (allowance.IsLimited() && allowance.made >= allowance.limit) return {DecoderLoan::Outcome::Queued};
    ++allowance.made;
    return {DecoderLoan::Outcome::MakeOne};
}

DecoderLoan BrasqueDecoderPool::Borrow(InstanceAllowance& allowance, TicketSlot* ticket,
                                       std::chrono::nanoseconds timeout)
{
    std::unique_lock lock(mMutex);
    DecoderLoan loan = TryBorrow(allowance);
    return loan.outcome == DecoderLoan::Outcome::Queued ? WaitForDecoder(lock, allowance, ticket, timeout)
                                                        : loan;
}

DecoderLoan BrasqueDecoderPool::BorrowOrQueue(InstanceAllowance& allowance, TicketSlot* ticket,
                                              LoanHandler whenAnswered)
{
    const std::scoped_lock lock(mMutex);
    DecoderLoan loan = TryBorrow(allowance);
    if (loan.outcome == DecoderLoan::Outcome::Queued) StandInLine(allowance, ticket, std::move(whenAnswered));
    return loan;
}

BrasqueDecoderPool::WaitingItemPtr BrasqueDecoderPool::StandInLine(const InstanceAllowance& allowance,
                                                                   TicketSlot* ticket, LoanHandler handler)
{
    // Tickets start at 2, as the counter is raised from 1 first, so 0 can stand for a waiter
    // without one.
    const auto item = std::make_shared<WaitingDecodeItem>(ticket ? ++mLastTicket : 0, &allowance);
    item->handler = std::move(handler);
    mWaiting.push_back(item);
    if (ticket) *ticket = item->ticket;
    return item;
}

DecoderLoan BrasqueDecoderPool::WaitForDecoder(std::unique_lock<std::mutex>& lock,
                                               const InstanceAllowance& allowance, TicketSlot* ticket,
                                               std::chrono::nanoseconds timeout)
{
    const WaitingItemPtr item = StandInLine(allowance, ticket, {});
    // Return and Withdraw need the lock to answer. After a time-out the answer is still the
    // default, Unavailable.
    lock.unlock();
    item->gate.Wait(timeout);
    lock.lock();
    // Still listed only after a time-out. An answer that came just then counts.
    mWaiting.remove(item);
    return std::move(item->answer);
}

// Needs the lock held. Accepts the end iterator, so callers can pass a search result unchecked.
BrasqueDecoderPool::WaitingItemPtr BrasqueDecoderPool::Answer(WaitingList::iterator waiter,
                                                              DecoderLoan answer)
{
    if (waiter == mWaiting.end()) return nullptr;
    WaitingItemPtr served = std::move(*waiter);
    mWaiting.erase(waiter);
    served->answer = std::move(answer);
    if (!served->handler) served->gate.Open();
    return served;
}

void BrasqueDecoderPool::Deliver(const WaitingItemPtr& served)
{
    // Must run unlocked: the mutex is not recursive, so a handler that called the pool again would
    // deadlock.
    if (served && served->handler) served->handler(std::move(served->answer));
}

void BrasqueDecoderPool::GiveUpMaking(InstanceAllowance& allowance)
{
    // Whoever waits for the decompressor that never came gets to try in turn.
    std::unique_lock lock(mMutex);
    const auto next = std::ranges::find(mWaiting, &allowance, &WaitingDecodeItem::allowance);
    const WaitingItemPtr served = Answer(next, {DecoderLoan::Outcome::MakeOne});
    // With a waiter the count stays, as the place passes to it: at a limit of 1, `made` remains 1.
    // Without one it drops to 0.
    if (!served) --allowance.made;
    lock.unlock();
    Deliver(served);
}

void BrasqueDecoderPool::Return(DecompressorPtr decompressor)
{
    std::unique_lock lock(mMutex);
    if (mWaiting.empty()) {
        mIdle.push_back(std::move(decompressor));
        return;
    }
    const WaitingItemPtr served =
        Answer(mWaiting.begin(), {DecoderLoan::Outcome::Lent, std::move(decompressor)});
    lock.unlock();
    Deliver(served);
}

bool BrasqueDecoderPool::Withdraw(int64_t ticket)
{
    // Waiters without a ticket carry 0 and would otherwise match.
    if (ticket == 0) return false;
    std::unique_lock lock(mMutex);
    const WaitingItemPtr served = Answer(std::ranges::find(mWaiting, ticket, &WaitingDecodeItem::ticket),
                                         {DecoderLoan::Outcome::Withdrawn});
    lock.unlock();
    Deliver(served);
    return served != nullptr;
}

DecoderPoolPtr GetSharedDecoderPool(CodecType codec)
{
    PoolRegistry& registry = GetPoolRegistry();
    const Importer::RecursiveLock lock(registry.mutex);
    // The first request for a codec inserts a null pointer, which is filled in under the same
    // lock, so all callers get one pool.
    DecoderPoolPtr& pool = registry.pools[codec];
    if (!pool) pool = std::make_shared<BrasqueDecoderPool>();
    return pool;
}

void ReleaseSharedDecoderPools()
{
    PoolRegistry& registry = GetPoolRegistry();
    const Importer::RecursiveLock lock(registry.mutex);
    registry.pools.clear();
}

} // namespace Brasque
