// Finds the caption data within the samples of a caption track.
#pragma once

#include "MovieFile.h"

#include <Pondrel/Samples.h>

namespace QT {

std::vector<CaptionSample> LocateCaptions(const MovieFile& file, const SampleTable& samples);

} // namespace QT
