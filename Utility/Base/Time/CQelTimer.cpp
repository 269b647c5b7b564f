/*
 * The plain clock scales the Windows performance counter to nanoseconds; the correctable one adds
 * an offset to it and remembers its last reading, both under a lock. Two function-local statics
 * provide the shared instances.
 */
#include "CQelTimer.h"

#include <Windows/Clocks.h>

#include <algorithm>

namespace {

constexpr uint64_t kNanosecondsPerMicrosecond = 1000;
constexpr uint64_t kMicrosecondsPerMillisecond = 1000;
constexpr uint64_t kMillisecondsPerSecond = 1000;

// Builds the global timer while this file's statics are initialised, instead of at its first use.
[[maybe_unused]] const CQelCorrectableTimer& gTimerBuiltAtLoad = GetGlobalCorrectableTimer();

} // namespace

uint64_t CQelTimer::GetTime()
{
    static const uint64_t kTicksPerMillisecond =
        Windows::PerformanceTicksPerSecond() / kMillisecondsPerSecond;
    return TicksToNanoseconds(Windows::PerformanceCounter(), kTicksPerMillisecond);
}

uint64_t CQelTimer::TicksToNanoseconds(uint64_t ticks, uint64_t ticksPerMillisecond)
{
    // In two parts, since scaling the whole count first would overflow after a few months of uptime.
    const uint64_t milliseconds = ticks / ticksPerMillisecond;
    // At 10,000 ticks per millisecond, 25,007 ticks give 2 ms and 5,007 * 1000 / 10,000 = 500
    // microseconds, so 2,500,000 ns.
    const uint64_t microseconds =
        ticks % ticksPerMillisecond * kMicrosecondsPerMillisecond / ticksPerMillisecond;
    return milliseconds * kQelNanosecondsPerMillisecond + microseconds * kNanosecondsPerMicrosecond;
}

uint64_t CQelCorrectableTimer::GetTime()
{
    const CQelMutexLock lock(mLock);
    // Readings within the same microsecond, or after a correction backwards, advance by 1 ns until
    // the clock overtakes them.
    mLastTime = std::max(GetCorrectedTime(), mLastTime + 1);
    return mLastTime;
}

void CQelCorrectableTimer::SetTime(uint64_t now)
{
    const CQelMutexLock lock(mLock);
    // May wrap below zero; adding it to the clock wraps back. The last reading stays as the floor.
    mOffset = now - CQelTimer::GetTime();
}

void CQelCorrectableTimer::SetOffset(int64_t offset)
{
    const CQelMutexLock lock(mLock);
    mOffset = static_cast<uint64_t>(offset);
}

void CQelCorrectableTimer::ResetFloor()
{
    const CQelMutexLock lock(mLock);
    mLastTime = 0;
}

bool CQelCorrectableTimer::HasPassedLast()
{
    const CQelMutexLock lock(mLock);
    return GetCorrectedTime() > mLastTime;
}

CQelTimer& GetLibraryTimer()
{
    static CQelTimer timer;
    return timer;
}

CQelCorrectableTimer& GetGlobalCorrectableTimer()
{
    static CQelCorrectableTimer timer;
    return timer;
}
