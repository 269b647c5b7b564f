#include "DecoderPool.h"

#include <algorithm>
#include <map>

namespace Brasque {

namespace {

struct PoolRegistry {
    zebcore::threads::RecursiveMutex mutex{"Brasque::SharedDecoderPools"};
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
}

DecoderLoan BrasqueDecoderPool::Borrow(InstanceAllowance& allowance, TicketSlot* ticket,
                                       std::chrono::nanoseconds timeout)
{
    std::unique_lock lock(mMutex);
    if (!mIdle.empty()) {
        DecoderLoan loan{DecoderLoan::Outcome::Lent, std::move(mIdle.front())};
        mIdle.pop_front();
        return loan;
    }
    if (allowance.IsLimited() && allowance.made >= allowance.limit)
        return WaitForDecoder(lock, allowance, ticket, timeout);
    ++allowance.made;
    return {DecoderLoan::Outcome::MakeOne};
}

DecoderLoan BrasqueDecoderPool::WaitForDecoder(std::unique_lock<std::mutex>& lock,
                                               const InstanceAllowance& allowance, TicketSlot* ticket,
                                               std::chrono::nanoseconds timeout)
{
    WaitingDecodeItem item{ticket ? ++mLastTicket : 0, &allowance};
    mWaiting.push_back(&item);
    if (ticket) *ticket = item.ticket;

    lock.unlock();
    item.gate.Wait(timeout);
    lock.lock();
    // Still listed only after a time-out. An answer that came just then counts.
    mWaiting.remove(&item);
    return std::move(item.answer);
}

bool BrasqueDecoderPool::Answer(WaitingList::iterator waiter, DecoderLoan answer)
{
    if (waiter == mWaiting.end()) return false;
    (*waiter)->answer = std::move(answer);
    (*waiter)->gate.Open();
    mWaiting.erase(waiter);
    return true;
}

void BrasqueDecoderPool::GiveUpMaking(InstanceAllowance& allowance)
{
    // Whoever waits for the decompressor that never came gets to try in turn.
    const std::scoped_lock lock(mMutex);
    const auto next = std::ranges::find(mWaiting, &allowance, &WaitingDecodeItem::allowance);
    if (!Answer(next, {DecoderLoan::Outcome::MakeOne})) --allowance.made;
}

void BrasqueDecoderPool::Return(DecompressorPtr decompressor)
{
    const std::scoped_lock lock(mMutex);
    if (mWaiting.empty())
        mIdle.push_back(std::move(decompressor));
    else
        Answer(mWaiting.begin(), {DecoderLoan::Outcome::Lent, std::move(decompressor)});
}

bool BrasqueDecoderPool::Withdraw(int64_t ticket)
{
    if (ticket == 0) return false;
    const std::scoped_lock lock(mMutex);
    return Answer(std::ranges::find(mWaiting, ticket, &WaitingDecodeItem::ticket),
                  {DecoderLoan::Outcome::Withdrawn});
}

DecoderPoolPtr GetSharedDecoderPool(CodecType codec)
{
    PoolRegistry& registry = GetPoolRegistry();
    const std::scoped_lock lock(registry.mutex);
    DecoderPoolPtr& pool = registry.pools[codec];
    if (!pool) pool = std::make_shared<BrasqueDecoderPool>();
    return pool;
}

void ReleaseSharedDecoderPools()
{
    PoolRegistry& registry = GetPoolRegistry();
    const std::scoped_lock lock(registry.mutex);
    registry.pools.clear();
}

} // namespace Brasque
