// Whether a track's pictures are interlaced, and which field comes first.
#pragma once

#include "VideoInfo.h"

#include <Pondrel/IQTTrack.h>

namespace Tarquil {

// Empty when neither the codec nor the track's description says.
std::optional<FieldType> DetermineFieldType(const QT::TrackRef& track, const VideoInfo& video);

} // namespace Tarquil
