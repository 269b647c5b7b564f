// The recursive lock with which every stateful object of the library guards itself.
#pragma once

#include <Windows/Threading.h>

inline constexpr uint32_t kQelNoTimeLimit = Windows::kNoTimeLimit;

class CQelMutex {
public:
    // Also succeeds when the last holder's thread ended without unlocking.
    bool Lock(uint32_t timeoutMs = kQelNoTimeLimit) { return mMutex.Lock(timeoutMs); }
    void Unlock() { mMutex.Unlock(); }

private:
    Windows::Mutex mMutex;
};

// Holds a mutex for a scope.
class CQelMutexLock {
public:
    explicit CQelMutexLock(CQelMutex& mutex, uint32_t timeoutMs = kQelNoTimeLimit)
        : mMutex(mutex), mLocked(mutex.Lock(timeoutMs))
    {}
    CQelMutexLock(const CQelMutexLock&) = delete;
    CQelMutexLock& operator=(const CQelMutexLock&) = delete;

    ~CQelMutexLock()
    {
        if (mLocked) mMutex.Unlock();
    }

    bool IsLocked() const { return mLocked; }

private:
    CQelMutex& mMutex;
    bool mLocked;
};
