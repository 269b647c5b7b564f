#include "SampleTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tarquil {

namespace {

constexpr double kHalfAFrame = 0.5;

size_t SampleIndexAtTime(uint64_t time, std::span<const QT::SampleRecord> samples)
{
    const auto next = std::ranges::upper_bound(samples, time, {}, &QT::SampleRecord::timeOffset);
    return next == samples.begin() ? 0 : next - samples.begin() - 1;
}

TrackRate HighestSteadyRate(uint32_t timescale, std::span<const QT::SampleRecord> samples)
{
    constexpr int kSamplesExamined = 13;
    // A sample that is this much shorter than the one before it is a glitch, not the clip's rate.
    constexpr double kGlitchRatio = 0.1;

    if (samples.size() < 2 || timescale == 0) return {};
    uint32_t chosen = 0;
    double previousRate = 0;
    int examined = 0;
    for (const QT::SampleRecord& sample : samples) {
        if (sample.duration == 0) continue;
        const double rate = static_cast<double>(timescale) / sample.duration;
        if (chosen == 0 || (sample.duration < chosen && (rate - previousRate) / rate < kGlitchRatio))
            chosen = sample.duration;
        previousRate = rate;
        if (++examined == kSamplesExamined) break;
    }
    return chosen == 0 ? TrackRate{} : TrackRate{timescale, chosen};
}

// The whole rate that is nearest to the mean one, and NTSC's form of it where there is one.
std::vector<TrackRate> StandardRatesNear(std::span<const QT::SampleRecord> samples, uint32_t timescale)
{
    constexpr double kHighestRate = 1000;
    constexpr uint32_t kNTSCRateStep = 6; // 24, 30, 48, 60 and so on
    constexpr TrackRate kNTSCSlowdown{1000, 1001};

    const double seconds =
        static_cast<double>(samples.back().timeOffset - samples.front().timeOffset) / timescale;
    const double nearest = seconds > 0 ? std::round(static_cast<double>(samples.size() - 1) / seconds) : 0;
    if (nearest < 1 || nearest > kHighestRate) return {};

    const auto whole = static_cast<uint32_t>(nearest);
    std::vector<TrackRate> rates{{whole, 1, true}};
    if (whole % kNTSCRateStep == 0)
        rates.push_back({whole * kNTSCSlowdown.timescale, kNTSCSlowdown.frameDuration, true});
    return rates;
}

// In frames: how much the sample that is latest for the rate lags behind the one that is earliest.
double DriftOf(std::span<const QT::SampleRecord> samples, uint32_t timescale, const TrackRate& rate)
{
    const double frameLength = static_cast<double>(rate.frameDuration) * timescale / rate.timescale;
    double earliest = 0;
    double latest = 0;
    for (size_t index = 0; index < samples.size(); ++index) {
        const auto time = static_cast<double>(samples[index].timeOffset - samples.front().timeOffset);
        const double lag = time / frameLength - static_cast<double>(index);
        earliest = std::min(earliest, lag);
        latest = std::max(latest, lag);
    }
    return latest - earliest;
}

} // namespace

std::optional<QT::SampleRecord> FindSampleInList(uint64_t time, std::span<const QT::SampleRecord> samples)
{
    if (samples.empty()) return std::nullopt;
    return samples[SampleIndexAtTime(time, samples)];
}

size_t SampleIndexOfFrame(uint32_t frame, uint32_t frameDuration, std::span<const QT::SampleRecord> samples)
{
    const uint64_t start = uint64_t{frame} * frameDuration;
    if (frame < samples.size()) {
        const auto [earlier, later] = std::minmax(start, samples[frame].timeOffset);
        if (later - earlier < (uint64_t{frameDuration} + 1) / 2 && samples[frame].duration != 0) return frame;
    }
    return SampleIndexAtTime(start, samples);
}

std::optional<QT::SampleRecord> FindSampleOfFrame(uint32_t frame, uint32_t frameDuration,
                                                  std::span<const QT::SampleRecord> samples)
{
    if (samples.empty()) return std::nullopt;
    return samples[SampleIndexOfFrame(frame, frameDuration, samples)];
}

TrackRate DetermineFrameRate(uint32_t timescale, std::span<const QT::SampleRecord> samples)
{
    // Fewer can't tell one rate from the next, and don't drift far.
    constexpr size_t kFewestToInferFrom = 12;

    const TrackRate stated = HighestSteadyRate(timescale, samples);
    if (stated.timescale == 0 || samples.size() < kFewestToInferFrom) return stated;

    // An edit may have left only a sliver of the first sample.
    const auto run = samples.subspan(1);
    TrackRate best = stated;
    double leastDrift = std::min(DriftOf(run, timescale, stated), kHalfAFrame);
    if (leastDrift == 0) return stated;
    for (const TrackRate& rate : StandardRatesNear(run, timescale)) {
        if (const double drift = DriftOf(run, timescale, rate); drift < leastDrift) {
            leastDrift = drift;
            best = rate;
        }
    }
    return best;
}

QT::SampleTable AlignToFrames(QT::SampleTable samples, uint32_t timescale, const TrackRate& rate)
{
    if (!rate.isInferred || samples.size() < 2) return samples;

    // The second sample says where the run lies, since an edit may have cut the first short.
    const uint64_t second =
        RescaleTime(static_cast<int64_t>(samples[1].timeOffset), timescale, rate.timescale);
    uint64_t time = (second + rate.frameDuration / 2) / rate.frameDuration * rate.frameDuration;

    // Less than half a frame of the first isn't shown.
    samples.front().duration = time == 0 ? 0 : rate.frameDuration;
    samples.front().timeOffset = time - samples.front().duration;
    for (QT::SampleRecord& sample : std::span(samples).subspan(1)) {
        sample.timeOffset = time;
        sample.duration = rate.frameDuration;
        time += rate.frameDuration;
    }
    return samples;
}

int64_t RescaleTime(int64_t time, uint32_t oldTimescale, uint32_t newTimescale)
{
    const __int128 scaled = (__int128{time} * newTimescale + oldTimescale / 2) / oldTimescale;
    return static_cast<int64_t>(std::min<__int128>(scaled, std::numeric_limits<int64_t>::max()));
}

} // namespace Tarquil
