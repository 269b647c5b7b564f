// From times to samples, and from samples to a frame rate.
#pragma once

#include <Pondrel/IQTTrack.h>

namespace Tarquil {

// The last sample that starts at or before the time, or else the first. Empty only for an empty table, which
// must be in order of time.
std::optional<QT::SampleRecord> FindSampleInList(uint64_t time, std::span<const QT::SampleRecord> samples);

// The sample shown when the frame starts. Where the timescale can't express the rate, sample times are
// rounded and stray from the frames' starts; sample n is then still frame n while it is less than half a
// frame out.
std::optional<QT::SampleRecord> FindSampleOfFrame(uint32_t frame, uint32_t frameDuration,
                                                  std::span<const QT::SampleRecord> samples);

// Its place in the table; 0 when that is empty.
size_t SampleIndexOfFrame(uint32_t frame, uint32_t frameDuration, std::span<const QT::SampleRecord> samples);

struct TrackRate {
    uint32_t timescale = 0;
    uint32_t frameDuration = 0;

    bool operator==(const TrackRate&) const = default;
};

// The highest steady rate among the first samples. Both terms are 0 for fewer than two samples, and when no
// sample lasts any time.
TrackRate DetermineFrameRate(uint32_t timescale, std::span<const QT::SampleRecord> samples);

} // namespace Tarquil
