// The samples that have to pass through a decoder for a track to be shown, and what each of them depends on.
#pragma once

#include "Timeline.h"

namespace QT {

class DecodingRun {
public:
    DecodingRun() = default;

    // A writer that lists partial sync samples vouches that its other sync samples open closed groups.
    DecodingRun(std::vector<MediaSample> media, const Timeline& timeline, bool listsPartialSyncSamples);

    // The table of SampleScope::ForDecoding.
    SampleTable Samples() const;

    uint32_t HiddenLeadingPictures() const;
    bool HasRegularTimes() const;

    // Empty when the planner can't serve the run.
    std::vector<FrameDependencyRecord> Dependencies() const;

private:
    std::vector<int64_t> DisplayPositions() const;

    std::vector<MediaSample> mSamples;
    Timeline mTimeline;
    bool mListsPartialSyncSamples = false;
};

} // namespace QT
