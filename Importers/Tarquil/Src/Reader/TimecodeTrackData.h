// Where a movie's timecode starts, and the time information that the host is given.
#pragma once

#include "ClipFiles.h"

#include <HostSDK/Records.h>
#include <Pondrel/IQTMovie.h>

namespace Tarquil {

struct TimecodeTrackData {
    QT::TimecodeDescription description;
    int64_t startFrame = 0;

    bool HasStartTime() const { return description.frameDuration != 0 && startFrame >= 0; }
    // Such as "01:00:00:00", in UTF-8.
    std::string StartTimeText() const;
};

// Empty when the track's description or its first sample can't be read.
std::optional<TimecodeTrackData> ReadTimecodeTrack(const QT::IQTTrack& track, const ClipFiles& files);

// What the movie's user data says comes first; the timecode track fills the gaps.
HostResult FillTimeInfo(const QT::IQTMovie& movie, const std::optional<TimecodeTrackData>& timecode,
                        TimeInfoRec& record);

} // namespace Tarquil
