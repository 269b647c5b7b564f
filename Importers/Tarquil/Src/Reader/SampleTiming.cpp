#include "SampleTiming.h"

#include <algorithm>

namespace Tarquil {

namespace {

size_t SampleIndexAtTime(uint64_t time, std::span<const QT::SampleRecord> samples)
{
    const auto found = std::ranges::lower_bound(samples, time, {}, &QT::SampleRecord::timeOffset);
    const bool isExact = found != samples.end() && found->timeOffset == time;
    return (isExact || found == samples.begin() ? found : std::prev(found)) - samples.begin();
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

} // namespace Tarquil
