// Makes one chosen operation of a kind fail, so that a test can see what the importer does about it.
#pragma once

#include <atomic>

namespace Host {

class FaultCountdown {
public:
    // 1 is the next operation. Those after the failed one work again.
    void FailNth(int count) { mRemaining = count; }
    void Disarm() { mRemaining = 0; }
    // False once the fault has struck.
    bool IsArmed() const { return mRemaining > 0; }

    // Counts an operation, and answers whether it is the one to fail.
    bool Strikes()
    {
        int remaining = mRemaining;
        while (remaining > 0 && !mRemaining.compare_exchange_weak(remaining, remaining - 1)) {
        }
        return remaining == 1;
    }

private:
    std::atomic<int> mRemaining = 0;
};

} // namespace Host
