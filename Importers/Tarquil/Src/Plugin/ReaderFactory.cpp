/*
 * Opens a movie with the parser, collects its external references, and picks a reader class from
 * its first video track. Parser failures are translated into host results on the way.
 * MovieReferences then lets the caller check those references and turn them into paths, which is
 * left to the caller because the factory itself doesn't look at the referenced files.
 */
#include "ReaderFactory.h"

#include "Diagnostics.h"
#include "IntraFrameCodecs.h"
#include "MovieTracks.h"
#include "QTNativeAnimReader.h"
#include "QTNativeIFrameReader.h"
#include "QTNativeMPEGReader.h"

#include <Pondrel/IPondrel.h>

namespace Tarquil {

namespace {

HostResult ResultOfParser(QT::Status status)
{
    if (status == QT::Status::NotAMovie) return HostResult::NotAMovie;
    if (status == QT::Status::CannotOpen) return HostResult::OpenFailed;
    // Other statuses below Ok become one general error. The rest keep their number, so the two
    // enumerations must agree on those values.
    return status < QT::Status::Ok ? HostResult::OtherError : static_cast<HostResult>(status);
}

// The video track is null for a movie that has only sound.
ReaderPtr ChooseReader(const QT::TrackRef& video, const HostParams* host, PoolID poolID,
                       const QT::MovieRef& movie)
{
    // The first test that fits wins, so the order decides for a track that would pass more than
    // one. Each test checks for a null track before dereferencing it, and a movie with sound only
    // falls through to the base reader.
    if (video && IsMPEGTrack(*video)) return std::make_shared<QTNativeMPEGReader>(host, poolID, movie);
    if (video && CanDecodeTrackNatively(video))
        return std::make_shared<QTNativeIFrameReader>(host, poolID, movie);
    if (video && IsAnimationTrack(*video)) return std::make_shared<QTNativeAnimReader>(host, poolID, movie);
    return std::make_shared<QTNativeReader>(host, poolID, movie);
}

} // namespace

bool MovieReferences::AreValid(const std::u16string& moviePath) const
{
    // References that include one without a local file fail here, without a look at the disk.
    return all && QT::ValidateExternalReferences(moviePath, *all);
}

std::optional<std::vector<std::u16string>> MovieReferences::Resolve(const std::u16string& moviePath) const
{
    if (!all) return std::nullopt;
    std::vector<std::u16string> resolved;
    // The same vector passes through all three calls, video first, then audio, then the rest. One
    // failure discards the whole list, so a caller never gets part of it.
    for (const QT::ReferenceMap* map : {&maps.video, &maps.audio, &maps.other}) {
        if (!QT::ResolveExternalReferences(moviePath, *map, *all, resolved)) return std::nullopt;
    }
    return resolved;
}

CreatedReader CreateNativeReader(const std::u16string& path, FourCC fileType, const HostParams* host,
                                 PoolID poolID)
{
    // A Canon file must be passed with kMovieFileType, since its own type is refused here.
    if (fileType != kMovieFileType) return {HostResult::NotAMovie};
    const auto opened = Importer::GetMovieChecked(QT::MakeParser()).OpenMovie(path);
    if (!opened) return {ResultOfParser(opened.status)};

    const QT::IQTMovie& movie = Importer::GetMovieChecked(opened.value);
    MovieReferences references{QT::GetExternalReferences(movie), QT::GetAllExternalReferences(movie)};
    const QT::TrackRef video = FindFirstTrackOfType(movie, QT::kVideoMedia);
    // A movie with neither video nor sound gets no reader, but its references still go back to the
    // caller.
    if (!video && !FindFirstTrackOfType(movie, QT::kSoundMedia))
        return {HostResult::CreationFailed, nullptr, std::move(references)};
    return {HostResult::Ok, ChooseReader(video, host, poolID, opened.value), std::move(references)};
}

CreatedReader CreateNativeReaderDiscardingReferences(const std::u16string& path, FourCC fileType,
                                                     const HostParams* host, PoolID poolID)
{
    CreatedReader created = CreateNativeReader(path, fileType, host, poolID);
    // The result and the reader stay as they were. The default references count as empty, not as
    // unresolvable.
    created.references = {};
    return created;
}

} // namespace Tarquil
