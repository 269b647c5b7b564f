/*
 * Durations go in as whole nanoseconds and fill a vector up to its capacity, after which new ones
 * overwrite the oldest. Nothing is computed on the way in: the extremes and the average scan the
 * stored samples when asked, and the report builds its text from those results before saving it.
 */
#include "CQelTimeStatistics.h"

#include "CQelTime.h"
#include "CQelTimer.h"

#include <algorithm>
#include <numeric>

namespace {

CQelString ReportNumber(double milliseconds)
{
    constexpr uint32_t kDecimals = 15;
    return CQelString::ToString(milliseconds, kDecimals);
}

} // namespace

CQelTimeStatistics::CQelTimeStatistics(CQelString name, uint32_t capacity)
    : mName(std::move(name)), mCapacity(capacity)
{
    mSamples.reserve(capacity);
}

void CQelTimeStatistics::AddSample(uint64_t nanoseconds)
{
    // Without this, the modulo below would divide by zero.
    if (mCapacity == 0) return;
    // While the ring grows, the write index equals the old size, so the slot added here is the one
    // written. With a capacity of 3, the fourth sample lands in slot 0.
    if (GetCount() < mCapacity) mSamples.emplace_back();
    mSamples[mWriteIndex] = nanoseconds;
    mWriteIndex = (mWriteIndex + 1) % mCapacity;
}

void CQelTimeStatistics::AddSampleSeconds(double seconds)
{
    constexpr double kLongestSample = 0x1p63;
    const double nanoseconds = seconds * kQelNanosecondsPerSecond;
    // The comparison is false for NaN too, which counts as 0 like a negative value. The upper
    // bound keeps the conversion to 64 bits defined.
    AddSample(nanoseconds > 0 ? static_cast<uint64_t>(std::min(nanoseconds, kLongestSample)) : 0);
}

double CQelTimeStatistics::GetSampleMs(uint32_t index) const
{
    return index < GetCount() ? InMilliseconds(mSamples[index]) : 0.0;
}

uint64_t CQelTimeStatistics::GetMin() const
{
    return mSamples.empty() ? 0 : std::ranges::min(mSamples);
}

uint64_t CQelTimeStatistics::GetAverage() const
{
    return mSamples.empty() ? 0 : std::reduce(mSamples.begin(), mSamples.end()) / GetCount();
}

uint64_t CQelTimeStatistics::GetMax() const
{
    return mSamples.empty() ? 0 : std::ranges::max(mSamples);
}

bool CQelTimeStatistics::WriteReport(const CQelString& path) const
{
    const CQelTime now = CQelTime::Now();
    CQelString report = mName + "\n" + now.ToLocaleDateString() + "\n" + now.ToLocaleTimeString() + "\n";
    report += "\nAll values in milliseconds\n";
    report += "Min:     " + ReportNumber(GetMinMs()) + "\n";
    report += "Ave:     " + ReportNumber(GetAverageMs()) + "\n";
    report += "Max:     " + ReportNumber(GetMaxMs()) + "\n";
    report += "Samples: " + CQelString::ToString(GetCount()) + "\n";
    report += "\n<---BEGIN SAMPLES--->\n";
    // Ring order: once the ring has wrapped, the first line need not be the oldest sample.
    for (const uint64_t sample : mSamples)
        report += ReportNumber(InMilliseconds(sample)) + "ms\n";
    report += "<---END SAMPLES--->\n";
    return report.SaveToFile(path);
}

double CQelTimeStatistics::InMilliseconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / kQelNanosecondsPerMillisecond;
}

double CQelTimeStatistics::InSeconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / kQelNanosecondsPerSecond;
}
