// A named ring of the most recent durations, with their extremes and average. For one thread at a time.
#pragma once

#include "CQelString.h"

#include <vector>

class CQelTimeStatistics {
public:
    CQelTimeStatistics(CQelString name, uint32_t capacity);

    void AddSample(uint64_t nanoseconds);
    void AddSampleSeconds(double seconds);

    uint32_t GetCount() const { return static_cast<uint32_t>(mSamples.size()); }
    // By position in the ring, not by age; 0 beyond the last.
    double GetSampleMs(uint32_t index) const;

    // In nanoseconds, and 0 while there are no samples.
    uint64_t GetMin() const;
    uint64_t GetAverage() const;
    uint64_t GetMax() const;

    double GetMinMs() const { return InMilliseconds(GetMin()); }
    double GetAverageMs() const { return InMilliseconds(GetAverage()); }
    double GetMaxMs() const { return InMilliseconds(GetMax()); }
    double GetMinSeconds() const { return InSeconds(GetMin()); }
    double GetAverageSeconds() const { return InSeconds(GetAverage()); }
    double GetMaxSeconds() const { return InSeconds(GetMax()); }

    bool WriteReport(const CQelString& path) const;

private:
    static double InMilliseconds(uint64_t nanoseconds);
    static double InSeconds(uint64_t nanoseconds);

    CQelString mName;
    std::vector<uint64_t> mSamples;
    uint32_t mCapacity;
    uint32_t mWriteIndex = 0;
};
