// The colours of indexed video.
#pragma once

#include "BoxReader.h"

namespace QT {

// Reads a video description's colour-table identifier, and the table where one follows.
std::vector<uint32_t> ParsePalette(FieldReader& reader, uint16_t depth);

} // namespace QT
