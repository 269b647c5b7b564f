// A clip's primaries, transfer characteristic and matrix, from its camera's metadata or its colour atom.
#pragma once

#include "VideoInfo.h"

#include <Pondrel/IQTMovie.h>

namespace Tarquil {

// Sets the bit depth, range and colour model of the codes to those of frames in this format.
void SetSampleEncoding(vmxSEIColorCodesRec& codes, HostPixelFormat format);

// Empty when the host is to go by its own defaults. The track may be null.
std::optional<vmxSEIColorCodesRec> DescribeColor(const QT::IQTMovie& movie, const QT::IQTTrack* track,
                                                 const VideoInfo& video);

} // namespace Tarquil
