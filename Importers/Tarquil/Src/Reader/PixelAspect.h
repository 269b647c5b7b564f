// The shape of a clip's pixels.
#pragma once

#include "DVFrameData.h"
#include "VideoInfo.h"

#include <Pondrel/SampleDescription.h>

namespace Tarquil {

// Sets the video's pixel aspect where the clip has one, and for DVCPRO HD also its coded size. Throws when a
// term of the atom is too large for a fraction.
void GetPixelAspectRatio(VideoInfo& video, const std::optional<QT::PixelSpacing>& atom,
                         const std::optional<DVFrameData>& dv);

} // namespace Tarquil
