// The pixel formats of an Animation clip, whichever of two readers has it.
#pragma once

#include "VideoInfo.h"

namespace Tarquil {

inline std::vector<HostPixelFormat> GetAnimationPixelFormats(const VideoInfo& video)
{
    return {video.DepthHasAlpha() ? Pixels::kARGB8 : Pixels::kXRGB8, Pixels::PassThroughOf(video.codec)};
}

} // namespace Tarquil
