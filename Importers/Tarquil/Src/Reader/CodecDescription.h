// The name of a video track's codec, as a user is shown it.
#pragma once

#include "SampleTiming.h"

#include <Pondrel/IQTMovie.h>

namespace Tarquil {

// The rate of the movie's first video track, enabled or not; 0 and 0 when there is none to be had.
TrackRate GetPlenarRate(const QT::IQTMovie& movie);

// The description's compressor name; for DNx, the flavour and its alpha.
std::u16string DescribeCodec(const QT::IQTMovie& movie, const QT::TrackRef& track, size_t descriptionIndex);

// The first such name of any video track that isn't empty.
std::u16string GetCodecDescription(const QT::IQTMovie& movie);

} // namespace Tarquil
