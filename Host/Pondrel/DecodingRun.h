// The samples that have to pass through a decoder for a track to be shown, and what each of them depends on.
#pragma once

#include "Timeline.h"

#include <functional>

namespace QT {

class DecodingRun {
public:
    // Whether the group that an I picture opens is closed, as its own header says; nothing when it can't
    // tell.
    using GroupHeaderReader = std::function<std::optional<bool>(const SampleRecord&)>;

    DecodingRun() = default;

    // A writer that lists partial sync samples vouches that its other sync samples open closed groups. The
    // pictures' own headers, where they can be read, go before what any table says.
    DecodingRun(std::vector<MediaSample> media, const Timeline& timeline, bool listsPartialSyncSamples,
                GroupHeaderReader readGroupHeader = {});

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
    GroupHeaderReader mReadGroupHeader;
};

} // namespace QT
