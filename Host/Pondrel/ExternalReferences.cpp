#include <Pondrel/ExternalReferences.h>

#include "ParsedTrack.h"
#include "PosixPath.h"

#include <filesystem>

namespace QT {
namespace {

template <std::invocable<const IQTTrack&, const DataReference&> Visit>
void ForEachExternalReference(const IQTMovie& movie, Visit visit)
{
    for (const TrackRef& track : movie.GetTracks()) {
        for (const DataReference& reference : dynamic_cast<const ParsedTrack&>(*track).GetReferences()) {
            if (reference.place != DataReference::Place::MovieFile) visit(*track, reference);
        }
    }
}

// With its separator; empty for a bare name.
std::u16string FolderOfMovie(const std::u16string& moviePath)
{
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
        if (!std::filesystem::is_regular_file(file, ignored)) continue;

        // A reference movie often has the name of the file that it was made from.
        if (isAbsolute || !std::filesystem::equivalent(file, Host::ToPosixPath(moviePath), ignored))
            return path;
    }
    return std::nullopt;
}

} // namespace

ExternalReferenceMaps GetExternalReferences(const IQTMovie& movie)
{
    ExternalReferenceMaps maps{.trackCount = static_cast<uint32_t>(movie.GetTracks().size())};
    ForEachExternalReference(movie, [&maps](const IQTTrack& track, const DataReference& reference) {
        const FourCC type = track.GetMediaType();
        ReferenceMap& map = type == kVideoMedia ? maps.video : type == kSoundMedia ? maps.audio : maps.other;
        map.emplace(track.GetDataReferenceIndex(), reference.recordedPath);
    });
    return maps;
}

std::optional<AllExternalReferences> GetAllExternalReferences(const IQTMovie& movie)
{
    AllExternalReferences all;
    bool allAreLocal = true;
    ForEachExternalReference(movie, [&](const IQTTrack&, const DataReference& reference) {
        allAreLocal &= reference.place == DataReference::Place::LocalFile;
        all.emplace(reference.recordedPath, ExtRefData{reference.candidates});
    });
    if (!allAreLocal) return std::nullopt;
    return all;
}

bool ValidateExternalReferences(const std::u16string& moviePath, const AllExternalReferences& all)
{
    return ResolveExternalReferences(moviePath, {}, all).has_value();
}

std::optional<std::vector<std::u16string>> ResolveExternalReferences(const std::u16string& moviePath,
                                                                     const ExternalReferenceMaps& references,
                                                                     const AllExternalReferences& all)
{
    std::map<std::u16string, std::u16string> found;
    for (const auto& [recordedPath, reference] : all) {
        const std::optional<std::u16string> file = LocateReferencedFile(moviePath, reference);
        if (!file) return std::nullopt;
        found[recordedPath] = *file;
    }

    std::vector<std::u16string> files(references.trackCount + size_t{1}, moviePath);
    for (const ReferenceMap* map : {&references.video, &references.audio, &references.other}) {
        for (const auto& [track, recordedPath] : *map) {
            if (track >= references.trackCount || !found.contains(recordedPath)) return std::nullopt;
            files[track] = found.at(recordedPath);
        }
    }
    for (const auto& [recordedPath, file] : found) {
        if (std::ranges::find(files, file) == files.end()) files.push_back(file);
    }
    return files;
}

} // namespace QT
