/*
 * Collects the paths that tracks record for media outside the movie's file, finds those files on
 * disk and lists them by track. GetAllExternalReferences gathers the candidates for each recorded
 * path; ResolveExternalReferences turns them into files and puts each at the index of its track.
 * Both it and ValidateExternalReferences look files up through FileOf, which keeps its answer
 * inside the ExtRefData, so a map that has been validated is resolved for the same movie path
 * without another search.
 */
#include <Pondrel/ExternalReferences.h>

#include "ParsedTrack.h"
#include "PosixPath.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace QT {
namespace {

template <std::invocable<const IQTTrack&, const DataReference&> Visit>
void ForEachExternalReference(const IQTMovie& movie, Visit visit)
{
    for (const TrackRef& track : movie.GetTracks()) {
        // The cast throws std::bad_cast for a track that isn't a ParsedTrack.
        for (const DataReference& reference : dynamic_cast<const ParsedTrack&>(*track).GetReferences()) {
            if (reference.place != DataReference::Place::MovieFile) visit(*track, reference);
        }
    }
}

// With its separator; empty for a bare name.
std::u16string FolderOfMovie(const std::u16string& moviePath)
{
    // A backslash separates folders only in a path that doesn't start with a slash; elsewhere it
    // may be part of a name. Without a separator, npos + 1 wraps to 0 and the folder is empty.
    return moviePath.substr(0, moviePath.find_last_of(moviePath.starts_with(u'/') ? u"/" : u"/\\") + 1);
}

std::optional<std::u16string> LocateReferencedFile(const std::u16string& moviePath,
                                                   const ExtRefData& reference)
{
    for (const std::u16string& candidate : reference.candidates) {
        const bool isAbsolute = candidate.starts_with(u'/');
        std::u16string path = isAbsolute ? candidate : FolderOfMovie(moviePath) + candidate;
        const std::filesystem::path file = Host::ToPosixPath(path);
        std::error_code ignored;
        // With an error code the check doesn't throw: a candidate that can't be examined is
        // skipped like a missing one.
        if (!std::filesystem::is_regular_file(file, ignored)) continue;

        // A reference movie often has the name of the file that it was made from.
        if (isAbsolute || !std::filesystem::equivalent(file, Host::ToPosixPath(moviePath), ignored))
            return path;
    }
    return std::nullopt;
}

// A failed search is remembered too, so a file that turns up later goes unnoticed until another
// movie path is asked for.
const std::optional<std::u16string>& FileOf(const std::u16string& moviePath, const ExtRefData& reference)
{
    if (!reference.location || reference.location->moviePath != moviePath)
        reference.location = {moviePath, LocateReferencedFile(moviePath, reference)};
    return reference.location->file;
}

void AddIfMissing(const std::u16string& file, std::vector<std::u16string>& files)
{
    if (std::ranges::find(files, file) == files.end()) files.push_back(file);
}

// Tracks before it whose files aren't known yet have theirs in the movie, until a later map says otherwise.
// An entry that only named one of the clip's other files moves to the end.
void PlaceFileOfTrack(uint32_t track, const std::u16string& file, const std::u16string& moviePath,
                      std::vector<std::u16string>& files)
{
    // Track 2 in an empty list makes three entries, all the movie, and then replaces the last. The
    // sum is a size_t so that the largest track number doesn't wrap to 0 where that type is wider.
    if (files.size() <= track) files.resize(track + size_t{1}, moviePath);
    const std::u16string displaced = std::exchange(files[track], file);
    AddIfMissing(displaced, files);
}

} // namespace

ExternalReferenceMaps GetExternalReferences(const IQTMovie& movie)
{
    ExternalReferenceMaps maps;
    ForEachExternalReference(movie, [&maps](const IQTTrack& track, const DataReference& reference) {
        const FourCC type = track.GetMediaType();
        ReferenceMap& map = type == kVideoMedia ? maps.video : type == kSoundMedia ? maps.audio : maps.other;
        // Where two tracks of a kind share an index, the first one's path stays.
        map.emplace(track.GetDataReferenceIndex(), reference.recordedPath);
    });
    return maps;
}

std::optional<AllExternalReferences> GetAllExternalReferences(const IQTMovie& movie)
{
    AllExternalReferences all;
    bool allAreLocal = true;
    ForEachExternalReference(movie, [&](const IQTTrack&, const DataReference& reference) {
        // One reference that isn't a local file empties the whole answer, whereas a movie without
        // external references gets an empty map.
        allAreLocal &= reference.place == DataReference::Place::LocalFile;
        all.emplace(reference.recordedPath, ExtRefData{reference.candidates});
    });
    if (!allAreLocal) return std::nullopt;
    return all;
}

bool ValidateExternalReferences(const std::u16string& moviePath, const AllExternalReferences& all)
{
    std::vector<std::u16string> unused;
    return ResolveExternalReferences(moviePath, {}, all, unused);
}

bool ResolveExternalReferences(const std::u16string& moviePath, const ReferenceMap& references,
                               const AllExternalReferences& all, std::vector<std::u16string>& resolved)
{
    std::map<std::u16string, std::u16string> found;
    for (const auto& [recordedPath, reference] : all) {
        // Every file must be found before the list is touched, so a failure here leaves it as it
        // was.
        const std::optional<std::u16string>& file = FileOf(moviePath, reference);
        if (!file) return false;
        found[recordedPath] = *file;
    }
    for (const auto& [track, recordedPath] : references) {
        if (!found.contains(recordedPath)) return false;
        PlaceFileOfTrack(track, found.at(recordedPath), moviePath, resolved);
    }
    AddIfMissing(moviePath, resolved);
    for (const auto& [recordedPath, file] : found)
        AddIfMissing(file, resolved);
    return true;
}

} // namespace QT
