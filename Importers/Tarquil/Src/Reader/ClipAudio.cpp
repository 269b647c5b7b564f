/*
 * Serves a clip's sound through one of three readers, which GetAudioInfo chooses and ReadAudio
 * then uses until the next choice. If every track passes the native check, OpenNatively maps the
 * stream to a track and reads that; otherwise OpenDecoder tries the MPEG engine and then the
 * platform's decoder. The public methods share the reader pointers and the stream number, so each
 * of them holds the recursive mutex throughout. Reading before a reader has been chosen gives
 * NoAudioReader.
 */
#include "ClipAudio.h"

#include "AudioStreamMap.h"
#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "MainConceptAudioReader.h"
#include "QTNativeAudioTrackReader.h"
#include "RecursiveLock.h"
#include "SuiteCache.h"
#include "UsageReports.h"

#include <Ostrel/AudioChannels.h>
#include <Sonnel/Decoder.h>

#include <algorithm>

namespace Tarquil {

namespace {

// A track with more than one sample description may change format midway, so it is turned away.
bool IsReadableDirectly(const QT::IQTTrack& track)
{
    return (track.IsSelfContained() || track.IsInReferencedFile()) && track.IsReadable() &&
           track.GetDescriptionCount() <= 1;
}

// With the native decoder switched off no track passes, and even PCM goes to the decoders. The
// format is asked for last, once the track is known to be readable.
bool CanReadAudioTrackNatively(const QT::TrackRef& track)
{
    return IsAnimationNativeDecoderEnabled() && IsReadableDirectly(Importer::GetMovieChecked(track)) &&
           track->IsSupportedAudioFormat();
}

// The decoders look only into the movie file, and would take its bytes for another file's sound.
bool AreAllInMovieFile(std::span<const QT::TrackRef> tracks)
{
    return std::ranges::all_of(tracks, &QT::IQTTrack::IsSelfContained);
}

void DescribeStream(const Importer::QTNativeAudioTrackReader& reader, bool isSingleChannel,
                    imFileInfoRec8& info)
{
    info.hasAudio = true;
    info.sampleFrames = reader.GetFrameCount();
    // A stream that is one channel of a track reports one channel, however many the track has.
    info.channelCount = isSingleChannel ? 1 : reader.GetChannelCount();
    info.sampleRate = static_cast<float>(reader.GetSampleRate());
    info.sampleType = reader.GetSampleFormatCode();
    info.audioIsSequentialOnly = 0;
}

// Take video of 1000 units at timescale 25, which is 40 seconds, and sound of 1,440,000 frames at
// 48,000 Hz, which is 30. In a growing file the video is cut to 750 units; otherwise it keeps its
// 1000. Sound of 2,000,000 frames would be cut to 1,920,000 in either case.
void CutToTheShorter(VideoInfo& video, bool isGrowing, imFileInfoRec8& info)
{
    const float rate = info.sampleRate;
    const auto timescale = static_cast<float>(video.timescale);
    const auto framesOfVideo = [&] {
        return static_cast<uint64_t>(static_cast<float>(video.duration) * rate / timescale);
    };
    if (isGrowing && info.sampleFrames < framesOfVideo()) {
        const auto covered = static_cast<int64_t>(static_cast<float>(info.sampleFrames) / rate * timescale);
        // The minimum keeps float rounding from making the video longer than it was. The record
        // and the video info must agree, so both are set.
        info.duration = video.duration = static_cast<int32_t>(std::min<int64_t>(covered, video.duration));
    }
    // The lambda reads the duration by reference, so this call already sees the shortened video.
    info.sampleFrames = std::min<uint64_t>(info.sampleFrames, framesOfVideo());
}

Sonnel::DolbyWarning WarningFor(CodecSDK::AudioType type, bool hasVideo)
{
    using enum Sonnel::DolbyWarning;
    if (type == CodecSDK::AudioType::AC3) return hasVideo ? DolbyWithVideo : Dolby;
    return hasVideo ? OtherAudioWithVideo : OtherAudio;
}

} // namespace

ClipAudio::ClipAudio(const ClipFiles& files, const BasicSuite* basic) : mFiles(files), mBasicSuite(basic) {}

ClipAudio::~ClipAudio() = default;

HostResult ClipAudio::GetAudioInfo(std::span<const QT::TrackRef> tracks, const FileAccessRec& file,
                                   imFileInfoRec8& info, VideoInfo& video, StreamDecisions& decisions)
{
    const Importer::RecursiveLock lock(mMutex);
    const bool isNative = std::ranges::all_of(tracks, CanReadAudioTrackNatively);
    // A track reader that is still right stays, so as not to lose its place among the aggregated streams.
    if (!isNative || info.clipID != mStream || (mTrackReader && mTrackReader->IsFileGrowing()))
        mTrackReader.reset();
    // The decoders are opened afresh on each call. Dropping them here also keeps to one reader at
    // a time, whichever branch follows.
    mEngineReader.reset();
    mPlatformDecoder.reset();
    // Set after the comparison above, which needs the number of the stream that the old track
    // reader was opened for.
    mStream = info.clipID;
    Importer::ReportCodecUsage(mBasicSuite, tracks.front()->GetDescription().sound.format, mFiles.moviePath);

    if (!isNative) {
        const HostResult result =
            AreAllInMovieFile(tracks) ? OpenDecoder(file, info) : HostResult::OpenFailed;
        // A decoder's failure isn't passed on as one: the sound is marked as deferred and the host
        // gets Ok. NoSuchStream still goes through, so that the host can tell where the streams
        // end. The native path below returns its failures as they are.
        decisions.deferAudio = !IsDescribed(result);
        return IsDescribed(result) || result == HostResult::NoSuchStream ? result : HostResult::Ok;
    }
    const HostResult result = OpenNatively(tracks, info);
    if (!IsDescribed(result)) return result;
    decisions.audioReadableDirectly = IsReadableDirectly(*tracks.back());
    // Set but never cleared here, so a caller's finding that the file grows stands.
    if (mTrackReader->IsFileGrowing()) decisions.growing = true;
    // Deferred video and stills have no length here to hold the sound against.
    if (decisions.mayGrow && !decisions.deferVideo && !video.isStill)
        CutToTheShorter(video, decisions.growing, info);
    return result;
}

HostResult ClipAudio::OpenNatively(std::span<const QT::TrackRef> tracks, imFileInfoRec8& info)
{
    const auto mapping = Importer::MapAudioStreamToTrack(tracks, mStream);
    if (!mapping) return HostResult::NoSuchStream;
    // The movie's own path serves a self-contained track when the movie has no audio references.
    // Otherwise the path is looked up by data reference, and an index past the end of the list
    // leaves no reader.
    const QT::IQTTrack& track = *tracks[mapping->track];
    const auto path = mFiles.hasAudioReferences || !track.IsSelfContained() ? mFiles.ResolvedPathOf(track)
                                                                            : mFiles.moviePath;
    if (!path) return HostResult::NoAudioReader;

    // A reader that GetAudioInfo kept is used again, and just the record is filled anew.
    if (!mTrackReader) {
        auto reader = std::make_unique<Importer::QTNativeAudioTrackReader>();
        // Opened before it becomes the member, so a failed open leaves no half-made reader behind
        // for ReadAudio.
        if (reader->Open(*path, track, mapping->singleChannel, mapping->StreamCount()) != HostResult::Ok)
            return HostResult::NoAudioReader;
        mTrackReader = std::move(reader);
    }
    DescribeStream(*mTrackReader, mapping->singleChannel.has_value(), info);
    // Of four streams, 0 to 2 answer MoreStreams and 3 answers Ok.
    return mStream + 1 < mapping->StreamCount() ? HostResult::MoreStreams : HostResult::Ok;
}

HostResult ClipAudio::OpenDecoder(const FileAccessRec& file, imFileInfoRec8& info)
{
    auto reader = std::make_unique<Importer::MainConceptAudioReader>(mFiles.moviePath);
    // The engine is opened even when the setting rules it out, because its audio type picks the
    // warning further down. The type is read before the reader is moved away.
    const HostResult opened = reader->Open(&file, &info);
    const CodecSDK::AudioType type = reader->GetAudioType();
    if (IsDescribed(opened) && !Importer::GetDebugDatabaseBool("DisableMainConceptDolby", false)) {
        Importer::ReportAudioCodecUsage(mBasicSuite, type, mFiles.moviePath);
        mEngineReader = std::move(reader);
        // Kept so that ReplaceEngineReader can tell whether a reopened file still has the same
        // channels.
        mEngineChannelCount = info.channelCount;
        mEngineHasFailed = false;
        return opened;
    }

    auto decoder = std::make_unique<Sonnel::Decoder>();
    // Reached with a described stream when the setting has kept the engine from it. Only then is
    // the warning turned on.
    if (IsDescribed(opened))
        decoder->EnableDolbyWarning(Importer::CachedSuite<ErrorSuite>(), WarningFor(type, info.hasVideo));
    // A path in the access record goes before the movie's own.
    const HostResult result = decoder->Open(file.path ? file.path.Get() : mFiles.moviePath, info);
    if (!IsDescribed(result)) return result;
    Importer::ReportCodecUsage(mBasicSuite, decoder->GetCodecID(), mFiles.moviePath);
    mPlatformDecoder = std::move(decoder);
    return result;
}

HostResult ClipAudio::ReadAudio(const imImportAudioRec7& request)
{
    const Importer::RecursiveLock lock(mMutex);
    // At most one reader exists, so the order of these tests doesn't matter.
    if (mTrackReader) return mTrackReader->GetAudio(request);
    if (mEngineReader) return ReadThroughEngine(request);
    return mPlatformDecoder ? mPlatformDecoder->ReadAudio(request) : HostResult::NoAudioReader;
}

// An engine reader never recovers from a failed read, but the clip must once its disk is back.
HostResult ClipAudio::ReadThroughEngine(const imImportAudioRec7& request)
{
    // The read that fails reports its failure; the reader is replaced at the start of the next
    // one. As long as that doesn't work, each further read makes one more attempt.
    if (mEngineHasFailed && !ReplaceEngineReader()) return HostResult::ReadFailed;
    mEngineHasFailed = true; // also if the read throws
    const HostResult result = mEngineReader->GetAudio(request);
    mEngineHasFailed = result != HostResult::Ok;
    return result;
}

// Opens the movie again at the same stream. On failure the old reader and its failed mark stay, so
// a later read can try again.
bool ClipAudio::ReplaceEngineReader()
{
    FileAccessRec file;
    file.path = mFiles.moviePath.c_str();
    imFileInfoRec8 info;
    info.clipID = mStream;
    auto reader = std::make_unique<Importer::MainConceptAudioReader>(mFiles.moviePath);
    // The file may be another one by now, but the host still brings as many buffers as it was told to.
    if (!IsDescribed(reader->Open(&file, &info)) || info.channelCount != mEngineChannelCount) return false;
    mEngineReader = std::move(reader);
    return true;
}

HostResult ClipAudio::GetAudioChannelLayout(AudioChannelLayoutRec& record) const
{
    const Importer::RecursiveLock lock(mMutex);
    if (!mPlatformDecoder) return HostResult::NotHandled;
    record.labels = Ost::KlsToSDKAudioChannelLayout(mPlatformDecoder->GetAudioFormat().channelLayout);
    return HostResult::Ok;
}

void ClipAudio::Quiet()
{
    const Importer::RecursiveLock lock(mMutex);
    if (mTrackReader) mTrackReader->Quiet();
    if (mEngineReader) mEngineReader->Sleep();
    if (mPlatformDecoder) mPlatformDecoder->Quiet();
}

void ClipAudio::WakeMPEGAudioReader()
{
    // Does nothing unless the engine is the reader in use.
    const Importer::RecursiveLock lock(mMutex);
    if (mEngineReader) mEngineReader->Wake();
}

} // namespace Tarquil
