// Holds one of the host's recursive mutexes for its scope, taken with the host's usual time-out.
#pragma once

#include <zebcore/Threads.h>

#include <mutex>
#include <utility>

namespace Importer {

inline constexpr uint32_t kLockTimeoutMilliseconds = 60'000;

class RecursiveLock {
public:
    // The site text, or null for none, names the caller if the time-out passes; the constructor then throws.
    explicit RecursiveLock(zebcore::threads::RecursiveMutex& mutex, const char* site = nullptr)
        : mMutex(&mutex)
    {
        mMutex->lock(kLockTimeoutMilliseconds, site);
    }
    // Takes the mutex only if no other thread holds it.
    RecursiveLock(zebcore::threads::RecursiveMutex& mutex, std::try_to_lock_t)
        : mMutex(mutex.try_lock() ? &mutex : nullptr)
    {}
    ~RecursiveLock() { Unlock(); }
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Lets go before the scope ends.
    void Unlock()
    {
        if (mMutex) std::exchange(mMutex, nullptr)->unlock();
    }

    bool OwnsLock() const { return mMutex != nullptr; }

private:
    zebcore::threads::RecursiveMutex* mMutex;
};

} // namespace Importer
