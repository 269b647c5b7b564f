// User data and keyed metadata. Damage here never stops a movie from opening: what is before it still counts.
#pragma once

#include "MovieFile.h"

#include <Pondrel/IQTMovie.h>

namespace QT {

std::optional<ByteSpan> FindUserData(const BoxList& userData, FourCC type);

// Adds the items of the 'meta' boxes among the children of a movie or track, and in its user data.
void CollectMetadata(const BoxList& children, const MovieBox& movie, Metadata& metadata);

} // namespace QT
