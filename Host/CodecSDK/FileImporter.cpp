/*
 * Opens a movie, describes its tracks in the caller's record, saves and loads its index, and reads
 * its sound by sample frame. The record is the visible base of an ImporterState, which owns the
 * open movie. Open and OpenWithIndex both start with BeginOpen, which clears what the record said
 * before, and end with FinishOpen, which hands the movie to the state only once nothing more can
 * fail. ReadAudio goes on from the position that SeekAudio or the last read left, and Sleep and
 * Wake let go of the file and open it again in between.
 */
#include <CodecSDK/FileImporter.h>

#include "HostConfiguration.h"
#include "ImporterCounters.h"
#include "IndexFile.h"
#include "SoundReader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <utility>

namespace CodecSDK::FileImporter {
namespace {

// The order of the members matters: track points into index, and the reader is made from track and
// file, so it is declared after them and destroyed before them.
struct OpenMovie {
    std::unique_ptr<MediaFile> file;
    MovieIndex index;
    const SoundTrack* track = nullptr;
    std::optional<SoundReader> reader;
    // In sample frames, from 0 to the track's length.
    int64_t position = 0;
};

std::atomic<int> gSoundSeeks{0};

// The caller sees only the record.
struct ImporterState : mpegInInfo {
    Callbacks callbacks{};
    std::unique_ptr<OpenMovie> movie;
    // Stays true after Close, so closing the same record again is accepted even when Strict.
    bool hasOpened = false; // once an open has succeeded
};

// Valid only for records that NewInfo made; a plain mpegInInfo or a copy of one has no state
// behind it.
ImporterState& StateOf(mpegInInfo& info)
{
    return static_cast<ImporterState&>(info);
}

Result Fail(mpegInInfo& info, Result result, const char* reason)
{
    if (const auto report = StateOf(info).callbacks.reportProblem) report(reason);
    return result;
}

AudioType TypeOf(uint32_t codec)
{
    switch (codec) {
    case AV_CODEC_ID_MP1: return AudioType::MPEGLayer1;
    case AV_CODEC_ID_MP2: return AudioType::MPEGLayer2;
    case AV_CODEC_ID_MP3: return AudioType::MPEGLayer3;
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3: return AudioType::AC3;
    case AV_CODEC_ID_AAC: return AudioType::AAC;
    case AV_CODEC_ID_DTS: return AudioType::DTS;
    case AV_CODEC_ID_AMR_NB:
    case AV_CODEC_ID_AMR_WB: return AudioType::AMR;
    case AV_CODEC_ID_PCM_ALAW: return AudioType::ALaw;
    case AV_CODEC_ID_PCM_MULAW: return AudioType::MuLaw;
    default: return IsPCM(codec) ? AudioType::PCM : IsADPCM(codec) ? AudioType::ADPCM : AudioType::Other;
    }
}

// With no track it writes the values of an empty format, which is how BeginOpen clears the record.
void DescribeSound(mpegInInfo& info, const SoundTrack* track)
{
    const SoundFormat format = track ? track->format : SoundFormat{};
    info.audioAvail = track != nullptr;
    info.audioType = track ? TypeOf(track->codec.id) : AudioType::None;
    info.audioLength = track ? track->length : 0;
    info.sampleRate = format.sampleRate;
    info.channelCount = format.channelCount;
    info.bitsPerSample = format.bytesPerSample * CHAR_BIT;
    info.samplesAreFloat = format.isFloat != 0;
}

void DescribePictures(mpegInInfo& info, const PictureTrack* track)
{
    const PictureFormat format = track ? track->format : PictureFormat{};
    info.videoPresent = track != nullptr;
    info.videoType = format.codecID == AV_CODEC_ID_MPEG2VIDEO ? VideoType::MPEG2 : VideoType::Other;
    info.isH264 = format.codecID == AV_CODEC_ID_H264;
    info.isHEVC = format.codecID == AV_CODEC_ID_HEVC;
    info.videoProfile = format.profile;
    info.chromaFormat = format.chroma;
}

// Forgets the last movie, or what a snapshot said of one.
std::unique_ptr<OpenMovie> BeginOpen(mpegInInfo& info, const char16_t* path)
{
    // The last movie goes first, so it is gone even if the new open fails.
    StateOf(info).movie.reset();
    DescribeSound(info, nullptr);
    DescribePictures(info, nullptr);
    info.audioStreamCount = 0;
    info.isProtected = 0;

    auto movie = std::make_unique<OpenMovie>();
    if (info.usesExternalIO)
        movie->file = std::make_unique<ExternalFile>(FileAccess{info.open, info.reopen, info.seek, info.read,
                                                                info.close, info.externalFileSize,
                                                                info.externalContext});
    else
        movie->file = std::make_unique<DiskFile>(path ? path : u"");
    return movie;
}

Result FinishOpen(mpegInInfo& info, std::unique_ptr<OpenMovie> movie, std::optional<MovieIndex> index)
{
    if (!index || !movie->file->Open())
        return Fail(info, Result::FileRefused, "The file isn't a readable QuickTime or MP4 movie.");
    // Protected sound is an error only if no other sound was found; a movie with one protected and
    // one plain track still opens.
    info.isProtected = index->hasProtectedSound && index->sound.empty();
    if (info.isProtected) return Fail(info, Result::Failed, "The sound is protected.");

    // The names are bound to the index in its final place, so the pointer to a track taken below
    // stays good when the movie's unique_ptr is moved into the state.
    const auto& [sound, picture, hasProtectedSound] = movie->index = std::move(*index);
    if (!sound.empty()) {
        // Streams count from 1, and numbers out of range go to the nearest: of three tracks, 0 and
        // 1 choose the first and 9 the third. An empty list must not get here, as clamp needs its
        // upper bound to be no less than 1.
        movie->track = &sound[std::clamp<size_t>(info.audioStream, 1, sound.size()) - 1];
        movie->reader.emplace(*movie->track, *movie->file);
    }
    info.audioStreamCount = static_cast<uint32_t>(sound.size());
    DescribeSound(info, movie->track);
    // For sound alone the record hides the pictures, but the index keeps them, so WriteIndexFiles
    // can still store them.
    DescribePictures(info, picture && info.wantedContent != Content::AudioOnly ? &*picture : nullptr);
    StateOf(info).movie = std::move(movie);
    StateOf(info).hasOpened = true;
    return Result::Ok;
}

} // namespace

mpegInInfo* NewInfo(const Callbacks& callbacks, std::span<const uint8_t> snapshot)
{
    auto* state = new (std::nothrow) ImporterState;
    if (!state) return nullptr;
    state->callbacks = callbacks;
    mpegInInfo* info = state;
    // Brings back only the visible fields. No movie is open afterwards, whatever they say, and a
    // snapshot that is too short is ignored.
    if (snapshot.size() >= sizeof *info) std::memcpy(info, snapshot.data(), sizeof *info);
    return info;
}

void FreeInfo(mpegInInfo* info)
{
    // Strict: the SDK lets go of what an open record holds only when it is closed, so freeing one that is
    // still open loses the file; this stand-in stops at once instead.
    if (Host::GetConfiguration().Strict() && info && StateOf(*info).movie) {
        std::fputs("The codec SDK was asked to free a record that is still open.\n", stderr);
        std::abort();
    }
    // Deleted as the type that NewInfo made, so that the movie goes with it.
    delete static_cast<ImporterState*>(info);
}

Result Open(mpegInInfo& info, const char16_t* path)
{
    auto movie = BeginOpen(info, path);
    // Checked after BeginOpen, so the record is already cleared. No problem is reported, as the
    // answer only says that an index is needed.
    if (info.usesAudioIndex || info.usesVideoIndex) return Result::IndexMissing;
    auto index = ScanMovie(*movie->file);
    return FinishOpen(info, std::move(movie), std::move(index));
}

Result OpenWithIndex(mpegInInfo& info, const char16_t* audioIndexPath, const char16_t* videoIndexPath)
{
    auto movie = BeginOpen(info, info.indexedPath);
    // The size is passed to both index readers, to be held against the one stored when the index
    // was written.
    const uint64_t size = movie->file->Size();
    auto sound = audioIndexPath ? ReadSoundIndex(audioIndexPath, size) : std::nullopt;
    auto picture = videoIndexPath ? ReadPictureIndex(videoIndexPath, size) : std::nullopt;
    // A null path means that no such index is offered; only one that was offered and can't be used
    // is refused.
    if ((audioIndexPath && !sound) || (videoIndexPath && !picture))
        return Fail(info, Result::IndexRefused, "An index file is damaged or out of date.");
    // Without this, a movie with pictures would open from its sound index as if it had none.
    if (sound && sound->movieHasPictures && !picture && info.wantedContent != Content::AudioOnly)
        return Result::IndexMissing;

    // The sound index decides: without one the movie is scanned, and the scan supplies the
    // pictures too.
    auto index = sound ? MovieIndex{std::move(sound->tracks), std::move(picture)} : ScanMovie(*movie->file);
    return FinishOpen(info, std::move(movie), std::move(index));
}

Result WriteIndexFiles(mpegInInfo& info, const char16_t* audioIndexPath, const char16_t* videoIndexPath)
{
    const OpenMovie* movie = StateOf(info).movie.get();
    // Asking for a picture index of a movie without pictures fails before either file is touched.
    if (!movie || (videoIndexPath && !movie->index.picture)) return Result::Failed;
    const uint64_t size = movie->file->Size();
    // The two files are written at once where a thread is to be had: the system fills each one's pages
    // on the thread that writes it.
    auto pictures = std::async(std::launch::async | std::launch::deferred, [&] {
        return !videoIndexPath || WritePictureIndex(videoIndexPath, size, *movie->index.picture);
    });
    const bool isSoundWritten = !audioIndexPath || WriteSoundIndex(audioIndexPath, size, movie->index);
    // The future is asked first, so that the pictures are written even if the sound has failed: a
    // deferred task runs only inside get.
    const bool isWritten = pictures.get() && isSoundWritten;
    return isWritten ? Result::Ok : Fail(info, Result::Failed, "An index file can't be written.");
}

void Close(mpegInInfo& info)
{
    ImporterState& state = StateOf(info);
    // Strict: the SDK may take a record that never opened for an open one, and fails on it.
    if (Host::GetConfiguration().Strict() && !state.hasOpened) {
        std::fputs("The codec SDK was asked to close a record that never opened.\n", stderr);
        std::abort();
    }
    state.movie.reset();
}

// The decoder is small, and keeping it lets the sound go on exactly as it would have.
void Sleep(mpegInInfo& info)
{
    // The index, the reader and the position all stay, so after Wake the next read goes on where
    // the last one ended.
    if (OpenMovie* movie = StateOf(info).movie.get()) movie->file->Release();
}

Result Wake(mpegInInfo& info)
{
    OpenMovie* movie = StateOf(info).movie.get();
    return movie && movie->file->Open() ? Result::Ok : Result::Failed;
}

Result SeekAudio(mpegInInfo& info, int64_t sampleFrame)
{
    // Counted before the checks, so refused seeks count as well.
    ++gSoundSeeks;
    OpenMovie* movie = StateOf(info).movie.get();
    if (!movie || !movie->track || sampleFrame < 0) return Result::Failed;
    // A seek past the end stops at the end, where reads give 0 frames. The file isn't touched
    // until the next read.
    movie->position = std::min(sampleFrame, movie->track->length);
    return Result::Ok;
}

int32_t ReadAudio(mpegInInfo& info, uint8_t* destination, uint32_t frameCount)
{
    OpenMovie* movie = StateOf(info).movie.get();
    if (!movie || !movie->track) return static_cast<int32_t>(Result::Failed);
    // At position 47000 of 48000, a request for 4096 frames gives 1000. INT32_MAX keeps the count
    // within the return type.
    const int64_t frames = std::min<int64_t>({frameCount, movie->track->length - movie->position, INT32_MAX});
    if (!movie->reader->Read(movie->position, {destination, frames * movie->track->format.BytesPerFrame()}))
        return static_cast<int32_t>(Fail(info, Result::Failed, "The sound can't be read from the file."));
    // Moved only after a read that succeeded, so a failed one can be tried again from the same
    // place.
    movie->position += frames;
    return static_cast<int32_t>(frames);
}

} // namespace CodecSDK::FileImporter

int Host::SoundSeekCount()
{
    return CodecSDK::FileImporter::gSoundSeeks;
}
