#include <zebcore/Config.h>
#include <zebcore/Threads.h>

namespace zebcore::threads {

void RecursiveMutex::lock(uint32_t timeoutMilliseconds, const char* site)
{
    if (mMutex.try_lock() || mMutex.try_lock_for(std::chrono::milliseconds(timeoutMilliseconds))) return;
    throw config::HostError(std::string("timed out waiting for the lock of ") + (site ? site : "a caller"));
}

void Gate::Open()
{
    // Notified under the lock, since the waiter may destroy the gate as soon as it gets through.
    const std::scoped_lock lock(mMutex);
    mIsOpen = true;
    mOpened.notify_all();
}

void Gate::Close()
{
    const std::scoped_lock lock(mMutex);
    mIsOpen = false;
}

bool Gate::Wait(std::chrono::nanoseconds timeout)
{
    std::unique_lock lock(mMutex);
    return mOpened.wait_for(lock, timeout, [this] { return mIsOpen; });
}

} // namespace zebcore::threads
