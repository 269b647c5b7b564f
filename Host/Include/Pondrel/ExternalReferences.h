// The files in which a reference movie keeps its media. The movies given here come from IPondrel::OpenMovie.
// A map of all references is for one thread at a time.
#pragma once

#include <Pondrel/IQTMovie.h>

#include <optional>

namespace QT {

// From a track's index to the path that the movie records for its media. Self-contained tracks have no entry.
using ReferenceMap = std::map<uint32_t, std::u16string>;

struct ExternalReferenceMaps {
    ReferenceMap video;
    ReferenceMap audio;
    ReferenceMap other;
};

// The parser's own notes on where a referenced file may be, and where it was found. Validating a movie's
// references and resolving its maps in turn look for each file once for a movie path, and again for another.
struct ExtRefData {
    struct Location {
        std::u16string moviePath;
        std::optional<std::u16string> file;
    };

    std::vector<std::u16string> candidates;
    mutable std::optional<Location> location{};
};

// By recorded path.
using AllExternalReferences = std::map<std::u16string, ExtRefData>;

ExternalReferenceMaps GetExternalReferences(const IQTMovie& movie);

// Empty (as opposed to an empty map) when some reference names no local file, such as an http address.
std::optional<AllExternalReferences> GetAllExternalReferences(const IQTMovie& movie);

// Whether every reference leads to a regular file: beside the movie first, then where the movie recorded it.
bool ValidateExternalReferences(const std::u16string& moviePath, const AllExternalReferences& all);

// Resolves one map's references into the list, and answers false when some reference leads to no file. Called
// for the video, audio and other maps in turn, it leaves entry i of the list the file with the media of track
// i, which is moviePath for a track whose media is in the movie. The clip's other files follow, moviePath
// among them, so the list names every file and has no empty entry.
bool ResolveExternalReferences(const std::u16string& moviePath, const ReferenceMap& references,
                               const AllExternalReferences& all, std::vector<std::u16string>& resolved);

} // namespace QT
