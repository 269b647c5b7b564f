// Where a track says that its media is.
#pragma once

#include <Pondrel/SampleDescription.h>

namespace QT {

struct DataReference {
    enum class Place { MovieFile, LocalFile, Elsewhere };

    Place place = Place::MovieFile;
    std::u16string recordedPath;

    // The paths to try, in order; a relative one starts at the movie's folder.
    std::vector<std::u16string> candidates;

    bool operator==(const DataReference&) const = default;
};

// The different references that the descriptions use, from the payload of 'dinf'; at least one.
std::vector<DataReference> ParseUsedReferences(ByteSpan payload,
                                               std::span<const SampleDescription> descriptions);

} // namespace QT
