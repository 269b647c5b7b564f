// The colours of indexed video.
#pragma once

#include "BoxReader.h"

namespace QT {

// Reads a video description's colour-table identifier, and the table where one follows.
std::vector<uint32_t> ParsePalette(FieldReader& reader, uint16_t depth);

// QuickTime's own colours or greys for an indexed depth, each opaque; empty for any other depth.
std::vector<uint32_t> StandardPalette(uint16_t depth);

} // namespace QT
