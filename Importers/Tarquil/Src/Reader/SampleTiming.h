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
    // Each sample is one frame, but the track's own times don't say so: it needs AlignToFrames.
    bool isInferred = false;

    bool operator==(const TrackRate&) const = default;
};

// The highest steady rate among the first samples, unless the whole track keeps closer step with a standard
// rate, as 29.97 frames a second do when they are timed in milliseconds. That rate then comes with a
// timescale of its own. Both terms are 0 for fewer than two samples, and when no sample lasts any time.
TrackRate DetermineFrameRate(uint32_t timescale, std::span<const QT::SampleRecord> samples);

// Under an inferred rate, gives the samples consecutive frames in that rate's timescale.
QT::SampleTable AlignToFrames(QT::SampleTable samples, uint32_t timescale, const TrackRate& rate);

// To the nearest unit. The time must not be negative, nor the old timescale 0.
int64_t RescaleTime(int64_t time, uint32_t oldTimescale, uint32_t newTimescale);

} // namespace Tarquil
