// Clocks for measuring durations, in nanoseconds.
#pragma once

#include "CQelMutex.h"

inline constexpr uint64_t kQelNanosecondsPerMillisecond = 1'000'000;
inline constexpr uint64_t kQelNanosecondsPerSecond = 1'000'000'000;

// Moves in whole microseconds, and never backwards.
class CQelTimer {
public:
    virtual ~CQelTimer() = default;

    virtual uint64_t GetTime();

    static uint64_t TicksToNanoseconds(uint64_t ticks, uint64_t ticksPerMillisecond);
};

// A clock that can be set, and whose every reading is greater than the one before, on whichever thread.
class CQelCorrectableTimer : public CQelTimer {
public:
    uint64_t GetTime() override;

    void SetTime(uint64_t now);
    void SetOffset(int64_t offset);
    // Forgets the last reading, so that a correction backwards shows.
    void ResetFloor();
    // Whether the corrected clock itself has moved beyond the last reading.
    bool HasPassedLast();

private:
    uint64_t GetCorrectedTime() { return CQelTimer::GetTime() + mOffset; }

    CQelMutex mLock;
    uint64_t mOffset = 0; // modulo 2^64
    uint64_t mLastTime = 0;
};

CQelTimer& GetLibraryTimer();
CQelCorrectableTimer& GetGlobalCorrectableTimer();
