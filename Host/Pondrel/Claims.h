// Tables that agree with each other can still claim, in a few bytes, more than anyone can work through. A
// recording's file grows with what it holds, so the claims of all tracks together are held against its size.
#pragma once

#include "TrackBox.h"

namespace QT {

// Throws a ParseFailure.
void RequireJustifiedClaims(std::span<const TrackBox> tracks, uint64_t fileSize);

} // namespace QT
