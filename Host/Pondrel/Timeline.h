// Which part of its media a track shows, and when.
#pragma once

#include "SampleTables.h"

namespace QT {

// value x to / from, to the nearest unit and at most Limits::kTime. 0 when `from` is.
int64_t RescaleTime(uint64_t value, uint64_t from, uint64_t to);

// An edit list, boiled down. Durations are in the movie's timescale and the media time is in the track's.
struct EditList {
    Status status = Status::Ok; // Otherwise why it can't be honoured.
    size_t count = 0;           // As listed.
    int64_t delay = 0;
    std::optional<int64_t> mediaTime; // Of the first edit.
    int64_t duration = 0;             // Of all edits; 0 means to the end of the media.
};

// From the payload of 'edts'.
EditList ParseEditList(ByteSpan payload);

// The display times from start to end are shown after the delay. All are in the track's timescale.
struct Timeline {
    int64_t delay = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool isEdited = false;

    int64_t Duration() const { return delay + end - start; }
    bool Shows(const MediaSample& sample) const;
};

struct TrackClock {
    uint32_t movieTimescale = 0;
    uint32_t timescale = 0;
    bool keepsWholeFrames = false;
    int64_t sharedLead = 0; // What every track of the movie leads with, in the movie's timescale.
};

Timeline WholeMedia(const MediaTimes& media);

// How long a track shows nothing at first, in the movie's timescale: its empty edits, and as much of its
// first edit as comes before its first picture.
int64_t LeadOf(const EditList& edits, const MediaTimes& media, const TrackClock& clock);

// Of an edit list that can't be honoured, only the start and the duration are meaningful.
Timeline MakeTimeline(const EditList& edits, const MediaTimes& media, const TrackClock& clock);

// The table of SampleScope::Shown, in presentation order.
SampleTable ShownSamples(const SampleTables& media, const SampleAllowance& allowance,
                         const Timeline& timeline);

} // namespace QT
