/*
 * Decides whether a movie that the importer doesn't take is left to the host or is simply an
 * error. The importer's result alone can't tell, so the movie is also opened with the parser and
 * its tracks are examined. An intact track that was passed over throws LeftToHost, and a damaged
 * one ImportError.
 */
#include "Refusals.h"

#include <Pondrel/IPondrel.h>
#include <zebcore/Strings.h>

#include <algorithm>

namespace Driver {

namespace {

using Client::Clip;
using Client::ImportError;
using Client::LeftToHost;

bool IsDamaged(const QT::TrackRef& track)
{
    if (!track->IsReadable()) return true;
    // Samples are examined for video only; other tracks need just be readable.
    return track->GetMediaType() == QT::kVideoMedia && track->GetSamples().status == QT::Status::Damaged;
}

// Whether the movie has such a track. Only an intact one is left to the host, so this throws for any other.
bool HasIntactTrack(const Clip& clip, FourCC media, const std::string& name)
{
    const auto movie = QT::MakeParser()->OpenMovie(clip.Path());
    if (!movie) return false;
    const auto& tracks = movie.value->GetTracks();
    // Disabled tracks don't count, and only the first enabled one of the kind is judged.
    const auto found = std::ranges::find_if(tracks, [&](const QT::TrackRef& track) {
        return track && track->GetMediaType() == media && track->IsEnabled();
    });
    if (found != tracks.end() && IsDamaged(*found))
        throw ImportError("its " + name + " track is damaged", clip.InfoResult());
    return found != tracks.end();
}

void RefuseIfPresent(const Clip& clip, FourCC media, const std::string& name)
{
    if (HasIntactTrack(clip, media, name))
        throw LeftToHost("the importer leaves its " + name + " to the host", clip.InfoResult());
}

void RequireDescribed(const Clip& clip)
{
    using enum HostResult;
    const HostResult result = clip.InfoResult();
    const bool isRejected =
        result == ProtectedContent || result == CodecNotNative || result == DescriptionsDiffer;
    // A damaged video track throws from within HasIntactTrack, so damage is reported as such.
    if (isRejected && HasIntactTrack(clip, QT::kVideoMedia, "video"))
        throw LeftToHost("its video is left to the host: " + Client::Explain(result), result);
    if (result == NothingToImport) {
        RefuseIfPresent(clip, QT::kVideoMedia, "video");
        RefuseIfPresent(clip, QT::kSoundMedia, "sound");
    }
    if (!IsDescribed(result)) Client::Check(result, "import it");
}

} // namespace

std::unique_ptr<Clip> OpenMovie(const Client::Module& module, const std::filesystem::path& file)
{
    try {
        return std::make_unique<Clip>(module, file);
    } catch (const ImportError& error) {
        std::error_code unknown;
        // If the check itself fails, the file may well exist, so the code goes on.
        if (!exists(file, unknown) && !unknown) throw ImportError("there is no such file", error.Result());

        const std::u16string path = zebcore::string::UTF8to16(absolute(file).native());
        // Only a movie that the parser calls unsupported is left to the host. For any other the
        // importer's own error goes on unchanged.
        if (QT::MakeParser()->OpenMovie(path).status != QT::Status::Unsupported) throw;
        throw LeftToHost("a fragmented, compressed or encrypted movie is left to the host", error.Result());
    }
}

void RequireWholeDescription(const Clip& clip)
{
    RequireDescribed(clip);
    // A movie may be described by its sound alone although it has a video track.
    if (!clip.HasVideo()) RefuseIfPresent(clip, QT::kVideoMedia, "video");
}

void RequireVideo(const Clip& clip)
{
    RequireWholeDescription(clip);
    if (!clip.HasVideo()) throw ImportError("it has no video", HostResult::NotHandled);
}

void RequireAudio(const Clip& clip)
{
    if (clip.HasAudio()) return;
    // With nothing to import, RequireDescribed would look at the video first, but here the sound
    // is what matters.
    if (clip.InfoResult() != HostResult::NothingToImport) RequireDescribed(clip);
    RefuseIfPresent(clip, QT::kSoundMedia, "sound");
    throw ImportError("it has no sound", HostResult::NotHandled);
}

} // namespace Driver
