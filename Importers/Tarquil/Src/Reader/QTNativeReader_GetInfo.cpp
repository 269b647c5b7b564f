// The base reader's information call: which streams are read natively, and what the host is told of them.
#include "QTNativeReader.h"

#include "AvidQTMetaHelper.h"
#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "MovieMetadata.h"
#include "MovieTracks.h"
#include "PixelAspect.h"
#include "PixelDescription.h"
#include "RecursiveLock.h"
#include "SectorRange.h"
#include "UsageReports.h"

#include <Ostrel/PixelFormats.h>
#include <Vxm/Application.h>
#include <zebcore/FileUtils.h>

#include <algorithm>

namespace Tarquil {

namespace FileUtils = zebcore::utility::FileUtils;

namespace {

constexpr char kInfoTraceCategory[] = "Tarquil::NativeReaderGetInfo";
// The record's duration is an int32_t, so RoundToFrames must not round past this, and
// DetermineTiming refuses any duration that is longer.
constexpr int64_t kLongestDuration = std::numeric_limits<int32_t>::max();

bool HasConsistentDescriptions(const QT::TrackRef& track)
{
    // A single description can't disagree with itself. With several, the track's own comparison
    // comes first, and the Avid metadata can overrule its yes only when all of that data was
    // found.
    if (track->GetDescriptionCount() <= 1) return true;
    if (!track->DoDescriptionsAgree()) return false;
    const AvidQTMetaHelper meta(track);
    return !meta.GotAllData() || meta.GetAllImageDescriptionsIdentical();
}

bool IsIndexedOrShallowRGB(const QT::SampleDescription& description)
{
    return description.codec == "raw "_fourcc && description.video.depth != kRGBDepth &&
           description.video.depth != kARGBDepth;
}

// The nearest whole number of frames that the host's record can hold.
int32_t RoundToFrames(int64_t duration, int64_t frameDuration)
{
    // Adding half a frame before the division rounds to the nearest: with frames of 300, 1000
    // becomes 900 and 1100 becomes 1200. Rounding up can pass the limit, as 2147483647 does with
    // frames of 2, and then the partial frame is dropped instead, giving 2147483646. The frame
    // duration must not be 0, and the duration must already be within the limit.
    const int64_t nearest = (duration + frameDuration / 2) / frameDuration * frameDuration;
    return static_cast<int32_t>(nearest <= kLongestDuration ? nearest : duration - duration % frameDuration);
}

// A recorder is still at work near the end of its file, so the clip keeps well clear of that.
std::optional<uint64_t> SafeEndOfRecording(const QT::SampleTable& stored, uint64_t fileSize)
{
    constexpr ptrdiff_t kSamplesHeldBack = 60;

    // The binary search needs the table in order of file offset, so callers must pass samples in
    // storage order. Nothing is returned when every sample starts before the end, even if the last
    // one is cut, and the caller then falls back on EndOfWholeSamples.
    const auto beyond = std::ranges::lower_bound(stored, fileSize, {}, &QT::SampleRecord::fileOffset);
    if (beyond == stored.end()) return std::nullopt;
    // This is the last sample that starts at or before the end. If sample 200 is the first to
    // start beyond it, sample 199 may be cut, and the clip ends where sample 139 starts. The
    // arithmetic is signed because the index can fall below 0 before it is clamped to the first
    // sample.
    const ptrdiff_t straddling = beyond - stored.begin() - (beyond->fileOffset > fileSize ? 1 : 0);
    return stored[std::max<ptrdiff_t>(straddling - kSamplesHeldBack, 0)].timeOffset;
}

// Nothing more is coming to a file that was merely cut short, so every whole sample counts.
std::optional<uint64_t> EndOfWholeSamples(const QT::SampleTable& samples, uint64_t fileSize)
{
    // The samples are in presentation order, where file offsets need not rise, so each is tested
    // in turn. The first that doesn't fit ends the clip, even if later ones are whole.
    const auto cut = std::ranges::find_if(samples, [fileSize](const QT::SampleRecord& sample) {
        return sample.fileOffset + sample.size > fileSize;
    });
    return cut == samples.end() ? std::nullopt : std::optional(cut->timeOffset);
}

const char* ChromaTextOf(HostPixelFormat format)
{
    using Chroma = Importer::PixelDescription::Renderer::Chroma;
    switch (Importer::PixelDescription::Renderer::ChromaOf(
        Importer::PixelDescription::Renderer::CodeOf(format))) {
    case Chroma::k444: return kChroma444Text;
    case Chroma::k422: return kChroma422Text;
    case Chroma::k420: return kChroma420Text;
    default: return "";
    }
}

std::optional<uint32_t> BitsPerComponentOf(const VideoInfo& video)
{
    constexpr uint32_t kAVCIntraBits = 10;
    if (IsAVCIntraCodec(video.codec)) return kAVCIntraBits;
    // Three components are tried before four, so a depth of 24 gives 8 bits and not 6, while 32
    // isn't divisible by 3 and gives 8 from four. A depth that neither divides, such as 10, gives
    // nothing, and FillPictureFields then leaves the host's value alone.
    for (const uint32_t components : {3, 4}) {
        if (video.depth % components == 0) return video.depth / components;
    }
    return std::nullopt;
}

void FillPictureFields(const VideoInfo& video, imFileInfoRec8& info)
{
    info.width = video.width;
    info.height = video.height;
    info.depth = static_cast<int8_t>(video.depth);
    info.alphaType = video.alphaType;
    if (const auto bits = BitsPerComponentOf(video)) info.bitsPerComponent = *bits;
    if (video.statedPixelAspect) {
        info.pixelAspectNumerator = video.statedPixelAspect->numerator;
        info.pixelAspectDenominator = video.statedPixelAspect->denominator;
    }
}

void FillTimingFields(const VideoInfo& video, imFileInfoRec8& info)
{
    info.isStill = video.isStill;
    info.hasFrameRate = !video.isStill;
    info.supportsAsyncFrames = !video.isStill;
    info.supportsSyncFrames = 1;
    info.timescale = video.timescale;
    info.frameDuration = video.frameDuration;
    info.duration = video.duration;
}

} // namespace

HostResult QTNativeReader::GetInfo(const FileAccessRec& file, imFileInfoRec8& info, QT::SampleScope scope,
                                   StreamDecisions& decisions)
{
    // Asked again, it replaces what frame requests on other threads read.
    const Importer::RecursiveLock lock(mReaderLock);
    // Cleared before the first exit, so that an early return can't leave the caller with answers
    // from an earlier call.
    decisions = {};
    if (!mMovie) return HostResult::NothingToImport;
    decisions.growing = IsBeingRecorded(*mMovie);

    const auto tracks = MovieTracks::Of(*mMovie);
    if (!tracks) return HostResult::NoUsableTrack;
    mQTVideoTrack = tracks->video;
    decisions.deferVideo = tracks->needsCompositing;

    // A movie with only audio starts out as Ok and skips the video step. When there is video, its
    // result replaces this one, and anything but Ok keeps the audio from being examined.
    HostResult result = tracks->video || !tracks->audio.empty() ? HostResult::Ok : HostResult::NoUsableTrack;
    if (tracks->video) result = NativeReaderGetInfo(info, scope, decisions);
    if (result == HostResult::Ok && !tracks->audio.empty())
        result = mAudio.GetAudioInfo(tracks->audio, file, info, mVideo, decisions);

    // MoreStreams on the video stream's call is a success too, so the timecode is read then as
    // well. On the calls for later streams that result doesn't read it again.
    const bool isFirstOfSeveral = result == HostResult::MoreStreams && info.clipID == kVideoStream;
    if (tracks->timecode && (result == HostResult::Ok || isFirstOfSeveral))
        mTimecode = ReadTimecodeTrack(*tracks->timecode, mFiles);
    info.hasClosedCaptions = tracks->captions && OpenCaptions(tracks->captions);
    return result;
}

// A reader that is there already stays, since a scan may be running on it.
bool QTNativeReader::OpenCaptions(const QT::TrackRef& track)
{
    if (mCaptionReader) return true;
    auto reader = std::make_unique<Importer::QTNativeClosedCaptionTrackReader>();
    // A reader that fails to open is dropped, which leaves the member null, so the next
    // information call tries again.
    if (reader->Open(mFiles.moviePath, track) == HostResult::Ok) mCaptionReader = std::move(reader);
    return mCaptionReader != nullptr;
}

// The steps depend on each other: the media path must be known before the timing, which may
// measure that file, and the codec and samples before the picture format, which may decode a DV
// frame. Deferring the video isn't a failure: the call still returns Ok, and the decisions carry
// the news.
HostResult QTNativeReader::NativeReaderGetInfo(imFileInfoRec8& info, QT::SampleScope scope,
                                               StreamDecisions& decisions)
{
    mVideo = {};
    if (const HostResult result = CheckVideoTrackDecodable(decisions); result != HostResult::Ok) {
        decisions.deferVideo = true;
        return result;
    }
    if (!ReadVideoSamples(scope)) {
        decisions.deferVideo = true;
        return HostResult::Ok;
    }

    mVideo.codec = mQTVideoTrack->GetCodec();
    if (!LocateVideoMedia()) decisions.deferVideo = true;
    if (!DetermineTiming(scope, decisions)) decisions.deferVideo = true;
    DeterminePictureFormat();
    FillVideoFields(info);
    ReportVideoUsage();
    return HostResult::Ok;
}

// Gives two kinds of answer. Media spread over several files, or raw video of an unusual depth,
// only defers the stream and lets the checks go on; the later checks return a result that ends the
// video step.
HostResult QTNativeReader::CheckVideoTrackDecodable(StreamDecisions& decisions) const
{
    const QT::IQTTrack& track = *mQTVideoTrack;
    const bool isInOneFile = track.IsSelfContained() || track.IsInReferencedFile();
    if (!isInOneFile || IsIndexedOrShallowRGB(track.GetDescription())) decisions.deferVideo = true;

    // No reader supports protected video, so that is told apart first.
    if (track.GetCodec() == "drmi"_fourcc) return HostResult::ProtectedContent;
    if (!SupportsCodec(mQTVideoTrack, track.GetCodec())) return HostResult::CodecNotNative;
    if (!HasConsistentDescriptions(mQTVideoTrack)) return HostResult::DescriptionsDiffer;
    return track.IsReadable() ? HostResult::Ok : HostResult::TrackUnreadable;
}

bool QTNativeReader::ReadVideoSamples(QT::SampleScope scope)
{
    auto samples = mQTVideoTrack->GetSamples(QT::SampleOrder::Presentation, scope);
    if (samples.status == QT::Status::SeveralEdits) {
        IMPORTER_TRACE(kInfoTraceCategory, 5,
                       "There were more than one edit in the video track, defer to non-native quicktime for ",
                       mFiles.moviePath);
    } else if (!samples) {
        IMPORTER_TRACE(kInfoTraceCategory, 5,
                       "There was something we didn't understand about the video track, defer to non-native "
                       "quicktime, result was ",
                       samples.status);
    }
    // The status only chooses what is traced. Whether the video is deferred here depends on the
    // table being empty.
    mSamples = std::move(samples.value);
    return !mSamples.empty();
}

bool QTNativeReader::LocateVideoMedia()
{
    // The movie's own path is the default and stays in place when a reference can't be resolved,
    // so the path is set even when this returns false.
    mMediaPath = mFiles.moviePath;
    if (!mFiles.hasVideoReferences) return mQTVideoTrack->IsSelfContained();

    const auto resolved = mFiles.ResolvedPathOf(*mQTVideoTrack);
    if (resolved) mMediaPath = *resolved;
    return resolved && FileUtils::FileOrDirExists(mMediaPath);
}

// False when the host's record can't hold the duration.
bool QTNativeReader::DetermineTiming(QT::SampleScope scope, StreamDecisions& decisions)
{
    const uint32_t timescale = mQTVideoTrack->GetTimescale();
    mRate = DetermineFrameRate(timescale, mSamples);
    // A timescale of 0 means that no rate was found, as with a single sample. The frame duration
    // is then 1, because RoundToFrames divides by it.
    mVideo.isStill = mRate.timescale == 0;
    mVideo.timescale = mRate.timescale;
    mVideo.frameDuration = mVideo.isStill ? 1 : mRate.frameDuration;

    decisions.mayGrow = mQTVideoTrack->MayGrow();
    const int64_t stated = mQTVideoTrack->GetDuration();
    // This must come before AlignToFrames, which may put the samples into another timescale, while
    // the stated duration is in the track's own.
    const int64_t available = decisions.mayGrow ? GetAvailableVideoDurationForFile(scope) : stated;
    if (available != stated) decisions.growing = true;

    mSamples = AlignToFrames(std::move(mSamples), timescale, mRate);
    // Ten seconds timed in milliseconds are 10000 units; at an inferred 30000/1001 they become
    // 300000, which RoundToFrames makes 300300, or exactly 300 frames.
    const int64_t duration =
        mRate.isInferred ? RescaleTime(available, timescale, mRate.timescale) : available;
    if (duration > kLongestDuration) return false;
    mVideo.duration = RoundToFrames(duration, mVideo.frameDuration);
    return true;
}

int64_t QTNativeReader::GetAvailableVideoDurationForFile(QT::SampleScope scope) const
{
    const int64_t stated = mQTVideoTrack->GetDuration();
    const auto last = FindSampleForTime(stated);
    const auto fileSize = FileUtils::GetFileSize(mMediaPath);
    // The stated duration stands if the sample at its end lies wholly within the file, or if there
    // is no such sample or no file size to compare.
    if (!last || !fileSize || last->fileOffset + last->size <= *fileSize) return stated;

    std::optional<uint64_t> end;
    if (IsBeingRecorded(*mMovie)) {
        const uint64_t blockSize = Importer::RoundUp(GetAsyncReadBlockSize(), mDiskBufferSize);
        // Only whole read blocks count while recording: with blocks of 65536 bytes, a file of
        // 1000000 is taken to end at 983040. A block size of 0 skips the remainder, which would
        // divide by zero.
        const uint64_t readable = *fileSize - (blockSize == 0 ? 0 : *fileSize % blockSize);
        end = SafeEndOfRecording(mQTVideoTrack->GetSamples(QT::SampleOrder::Storage, scope).value, readable);
    }
    if (!end) end = EndOfWholeSamples(mSamples, *fileSize);
    // Without a cut the stated duration is used, and a cut can only shorten it.
    return static_cast<int64_t>(std::min<uint64_t>(end.value_or(stated), stated));
}

void QTNativeReader::DeterminePictureFormat()
{
    const QT::VideoDescription& description = mQTVideoTrack->GetDescription().video;
    mVideo.depth = description.depth;
    mVideo.width = description.width;
    mVideo.height = description.height;
    mVideo.pixelFormats = DeterminePixelFormats();
    mVideo.colorSpaces = DetermineColorSpaces();

    // The first pixel format settles the chroma text and the alpha, so the formats must be
    // determined before this. Alpha is reported only when both the depth and that format have it.
    const HostPixelFormat first = mVideo.FirstPixelFormat();
    if (mVideo.chromaSubsampling.empty()) mVideo.chromaSubsampling = ChromaTextOf(first);
    const bool hasAlpha = Importer::PixelDescription::HasAlpha(Ost::SDKToKlsPixelFormat(first));
    mVideo.alphaType = mVideo.DepthHasAlpha() && hasAlpha ? AlphaType::Straight : AlphaType::Opaque;

    // The DV data must be read first, since the pixel aspect is worked out with it.
    ReadDVFrameData();
    GetPixelAspectRatio(mVideo, description.pixelSpacing, mDVFrameData);
}

void QTNativeReader::ReadDVFrameData()
{
    // Decoding a frame is needed only once: the data is kept for later calls. If the read fails
    // nothing is stored, and the next call tries again.
    if (!IsDVCodec(mVideo.codec) || mDVFrameData) return;
    Importer::Frame frame;
    if (ReadUncompressedFrame(0, mVideo.FirstPixelFormat(), frame) != HostResult::Ok) return;
    mDVFrameData.emplace(CDVFrame(frame.Bytes()),
                         mMovie->GetUserData("24dv"_fourcc).value_or(QT::ByteSpan{}));
}

void QTNativeReader::FillVideoFields(imFileInfoRec8& info) const
{
    // Only the first stream's record claims the video, though the other fields are filled in for
    // whichever stream is asked about.
    info.hasVideo = info.clipID == kVideoStream;
    info.codec = GetCodecType();
    info.fieldType = GetFieldType().value_or(FieldType::Undetermined);
    FillPictureFields(mVideo, info);
    FillTimingFields(mVideo, info);

    info.hasDVFrameData = HasDVFrameData();
    info.dvFormatCode = GetDVFormatCode();
    info.isReferenceMovie = mMovie->IsReferenceMovie();

    const bool hasLook = mMovie->FindMetadata(kCameraLookKey) != nullptr;
    // A camera look in the movie is enough to claim colour management, whatever the host supports.
    info.colorManagement = hasLook || Vxm::IsAbleToSupportColorManagement();
    if (hasLook) info.hasEmbeddedLook = 1;
}

void QTNativeReader::ReportVideoUsage() const
{
    using enum Brasque::CodecVendor;
    const FourCC codec = mVideo.codec;
    // These families are reported under the codec SDK's vendor, and all others under the default
    // one.
    const bool usesCodecSDK = IsAVCIntraCodec(codec) || codec == Brasque::kCodecAVCIntra || IsIMXCodec(codec);
    Importer::ReportUsageText(mSuites.basic, mVideo.chromaSubsampling, mFiles.moviePath);
    Importer::ReportUsageWideText(mSuites.basic,
                                  Importer::GetDecoderVendorName(usesCodecSDK ? MainConcept : Default, false),
                                  mFiles.moviePath);
}

} // namespace Tarquil
