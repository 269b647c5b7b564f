/*
 * Lets threads read together by counting the entries of each, and lets one thread write by
 * shutting out newcomers. A reader holds mWriterMutex only while it registers; a writer keeps that
 * mutex and polls until the table lists no thread but its own. Leaving as a reader takes
 * mStateMutex alone, so readers can go while a writer waits for them.
 */
#include "CQelReadWriteMutex.h"

#include "CQelThread.h"
#include "CQelTimer.h"

namespace {

constexpr uint32_t kReaderPollMs = 1;

// One time limit, shared by several waits.
class Deadline {
public:
    explicit Deadline(uint32_t timeoutMs) : mTimeoutMs(timeoutMs) {}

    uint32_t GetRemainingMs() const
    {
        if (mTimeoutMs == kQelNoTimeLimit) return kQelNoTimeLimit;
        const uint64_t elapsedMs = (GetLibraryTimer().GetTime() - mStart) / kQelNanosecondsPerMillisecond;
        // The clamp keeps a late call from wrapping: 130 ms into a limit of 100 ms, 0 remains.
        return mTimeoutMs - static_cast<uint32_t>(std::min<uint64_t>(elapsedMs, mTimeoutMs));
    }

private:
    uint32_t mTimeoutMs;
    uint64_t mStart = GetLibraryTimer().GetTime();
};

} // namespace

bool CQelReadWriteMutex::LockRead(uint32_t timeoutMs)
{
    const Deadline deadline(timeoutMs);
    const CQelMutexLock noWriter(mWriterMutex, timeoutMs);
    if (!noWriter.IsLocked()) return false;
    const CQelMutexLock state(mStateMutex, deadline.GetRemainingMs());
    if (!state.IsLocked()) return false;

    const uint32_t thread = GetCurrentThreadIdValue();
    mReadCountOfThread.Set(thread, mReadCountOfThread.Get(thread) + 1);
    return true;
}

void CQelReadWriteMutex::UnlockRead()
{
    const CQelMutexLock state(mStateMutex);
    const uint32_t thread = GetCurrentThreadIdValue();
    // An unlock without a matching lock finds a count of 0 and changes nothing.
    if (const uint64_t count = mReadCountOfThread.Get(thread)) mReadCountOfThread.Set(thread, count - 1);
}

bool CQelReadWriteMutex::LockWrite(uint32_t timeoutMs)
{
    if (!mWriterMutex.Lock(timeoutMs)) return false;
    const Deadline deadline(timeoutMs);
    while (HasOtherReaders()) {
        if (deadline.GetRemainingMs() == 0) {
            // Without this, the failed attempt would go on shutting out new readers.
            mWriterMutex.Unlock();
            return false;
        }
        Windows::SleepFor(kReaderPollMs);
    }
    return true;
}

bool CQelReadWriteMutex::HasOtherReaders()
{
    const CQelMutexLock state(mStateMutex);
    const uint32_t ownEntries = mReadCountOfThread.Find(GetCurrentThreadIdValue()) ? 1 : 0;
    return mReadCountOfThread.GetCount() > ownEntries;
}
