// The files in which a reference movie keeps its media. The movies given here come from IPondrel::OpenMovie.
#pragma once

#include <Pondrel/IQTMovie.h>

namespace QT {

// From a track's index to the path that the movie records for its media. Self-contained tracks have no entry.
using ReferenceMap = std::map<uint32_t, std::u16string>;

struct ExternalReferenceMaps {
    ReferenceMap video;
    ReferenceMap audio;
    ReferenceMap other;
    uint32_t trackCount = 0;
};

// The parser's own notes on where a referenced file may be.
struct ExtRefData {
    std::vector<std::u16string> candidates;
};

// By recorded path.
using AllExternalReferences = std::map<std::u16string, ExtRefData>;

ExternalReferenceMaps GetExternalReferences(const IQTMovie& movie);

// Empty (as opposed to an empty map) when some reference names no local file, such as an http address.
std::optional<AllExternalReferences> GetAllExternalReferences(const IQTMovie& movie);

// Whether every reference leads to a regular file: beside the movie first, then where the movie recorded it.
bool ValidateExternalReferences(const std::u16string& moviePath, const AllExternalReferences& all);

// Resolves the video, audio and other references together; empty when one leads to no file. Entry i of the
// list is the file with the media of track i, which is moviePath for a self-contained track. The clip's
// remaining files follow, moviePath among them, so the list names every file and has no empty entry.
std::optional<std::vector<std::u16string>> ResolveExternalReferences(const std::u16string& moviePath,
                                                                     const ExternalReferenceMaps& references,
                                                                     const AllExternalReferences& all);

} // namespace QT
