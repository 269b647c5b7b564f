// Keeps decompressors between decodes, and queues the decodes that have to wait for one.
#pragma once

#include <Brasque/CodecFactory.h>
#include <zebcore/Threads.h>

#include <atomic>
#include <deque>
#include <functional>
#include <list>

namespace Brasque {

// Where a waiting decode leaves the number by which another thread can withdraw it. 0 before it waits.
using TicketSlot = std::atomic<int64_t>;

// How many decompressors one borrower may add to a pool. Only that pool changes it.
struct InstanceAllowance {
    int32_t limit = 0; // none unless positive
    int32_t made = 0;

    bool IsLimited() const { return limit > 0; }
};

struct DecoderLoan {
    enum class Outcome {
        Lent,
        MakeOne, // counted against the allowance already; call GiveUpMaking if that fails
        Withdrawn,
        Unavailable,
        Queued, // in line without waiting: the handler gets the answer
    };

    Outcome outcome = Outcome::Unavailable;
    DecompressorPtr decompressor{};
};

// Gets a queued borrower's answer once, on the thread that lent, withdrew or gave up, outside the pool's
// lock.
using LoanHandler = std::function<void(DecoderLoan)>;

class BrasqueDecoderPool {
public:
    BrasqueDecoderPool() = default;
    ~BrasqueDecoderPool();
    BrasqueDecoderPool(const BrasqueDecoderPool&) = delete;
    BrasqueDecoderPool& operator=(const BrasqueDecoderPool&) = delete;

    // The decompressor that has been idle longest, or leave to make one, or else a wait in line.
    DecoderLoan Borrow(InstanceAllowance& allowance, TicketSlot* ticket,
                       std::chrono::nanoseconds timeout = zebcore::threads::kGateTimeout);
    // The same, but a borrower that would wait takes its place in line and leaves the thread free.
    DecoderLoan BorrowOrQueue(InstanceAllowance& allowance, TicketSlot* ticket, LoanHandler whenAnswered);
    void GiveUpMaking(InstanceAllowance& allowance);
    void Return(DecompressorPtr decompressor);
    // False when no decode waits with this ticket.
    bool Withdraw(int64_t ticket);

private:
    // A waiter blocks on its gate unless it has a handler.
    struct WaitingDecodeItem {
        int64_t ticket = 0;
        const InstanceAllowance* allowance = nullptr;
        zebcore::threads::Gate gate{};
        DecoderLoan answer{};
        LoanHandler handler{};
    };
    using WaitingItemPtr = std::shared_ptr<WaitingDecodeItem>;
    using WaitingList = std::list<WaitingItemPtr>;

    DecoderLoan TryBorrow(InstanceAllowance& allowance);
    WaitingItemPtr StandInLine(const InstanceAllowance& allowance, TicketSlot* ticket, LoanHandler handler);
    DecoderLoan WaitForDecoder(std::unique_lock<std::mutex>& lock, const InstanceAllowance& allowance,
                               TicketSlot* ticket, std::chrono::nanoseconds timeout);
    // The waiter that was answered, whose handler the caller runs once it has let go of the lock.
    WaitingItemPtr Answer(WaitingList::iterator waiter, DecoderLoan answer);
    static void Deliver(const WaitingItemPtr& served);

    // One lock for both lists, so that nothing can turn idle between a decode's test and its wait.
    std::mutex mMutex;
    std::deque<DecompressorPtr> mIdle;
    WaitingList mWaiting; // oldest first
    int64_t mLastTicket = 1;
};

using DecoderPoolPtr = std::shared_ptr<BrasqueDecoderPool>;

// The pool that all clips of a codec share.
DecoderPoolPtr GetSharedDecoderPool(CodecType codec);
// Pools live on in whoever still holds them; later callers get new ones.
void ReleaseSharedDecoderPools();

} // namespace Brasque
