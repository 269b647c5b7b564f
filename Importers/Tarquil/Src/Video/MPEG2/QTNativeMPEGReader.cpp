/*
 * Serves MPEG-2 video to the host as decoded frames, coded pictures or a description of the
 * stream. GetInfo first settles whether the video is decoded here at all, from a stored verdict or
 * a trial decode. After that, frame requests go through Describe and the frame cache, and what is
 * missing is decoded at once by GetSourceVideo or queued by InitiateAsyncIO. The requests share
 * one DecoderState, which Init builds on first use under the reader lock.
 */
#include "QTNativeMPEGReader.h"

#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "MPEGDecodeRequest.h"
#include "MPEGStreamInfo.h"
#include "NativeDecodeRecord.h"
#include "RecursiveLock.h"
#include "SuiteCache.h"

namespace Tarquil {

namespace {

using Importer::Frame;
using zebcore::threads::CreateSubExecutor;

HostPixelFormat PassThroughFormatOf(FourCC codec)
{
    return IsMPEG2422Codec(codec) ? Pixels::kMPEG2PassThrough422 : Pixels::kMPEG2PassThrough420;
}

HostPixelFormat DecodedFormatOf(FourCC codec)
{
    // 4:2:2 is tested first, so such a codec gets YUYV whether or not it is field coded.
    if (IsMPEG2422Codec(codec)) return Pixels::kYUYV8_709;
    return IsFieldCodedMPEG2Codec(codec) ? Pixels::kMPEG2PlanarFields_709 : Pixels::kMPEG2Planar_709;
}

} // namespace

bool IsMPEGTrack(const QT::IQTTrack& track)
{
    // The track needs all three: an MPEG-2 codec, regular frame times and dependencies that can be
    // planned.
    return IsMPEG2Codec(track.GetCodec()) && track.HasRegularFrameTimes() && track.HasPlannableDependencies();
}

QTNativeMPEGReader::QTNativeMPEGReader(const HostParams* host, PoolID poolID, QT::MovieRef movie)
    : QTNativeGroupReader(host, poolID, std::move(movie)),
      mIOExecutor(CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1))
{}

// ---- Information

bool QTNativeMPEGReader::SupportsCodec(const QT::TrackRef& /*track*/, FourCC codec) const
{
    return IsMPEG2Codec(codec);
}

// Never returns empty: a stream whose fields are unstated, or stated as anything but upper or
// lower first, is reported as progressive.
std::optional<FieldType> QTNativeMPEGReader::GetFieldType() const
{
    if (IsFieldCodedMPEG2Codec(mVideo.codec)) return FieldType::UpperFirst;
    // A plain MPEG-2 code says nothing of fields, so an interlaced stream is known only by its field atom.
    const std::optional<FieldType> stated = QTNativeReader::GetFieldType();
    const bool isInterlaced = stated == FieldType::UpperFirst || stated == FieldType::LowerFirst;
    return isInterlaced ? *stated : FieldType::Progressive;
}

std::vector<HostPixelFormat> QTNativeMPEGReader::DeterminePixelFormats()
{
    // Besides listing the formats, this sets the chroma text in mVideo. The list starts with the
    // decoded format, followed by the description and the coded pictures.
    mVideo.chromaSubsampling = IsMPEG2422Codec(mVideo.codec) ? kChroma422Text : kChroma420Text;
    return {DecodedFormatOf(mVideo.codec), Pixels::kMPEG2StreamInfo, PassThroughFormatOf(mVideo.codec)};
}

// The caller's scope is ignored, and the base class is always asked for the samples as decoding
// needs them.
HostResult QTNativeMPEGReader::GetInfo(const FileAccessRec& file, imFileInfoRec8& info,
                                       QT::SampleScope /*scope*/, StreamDecisions& decisions)
{
    const HostResult result = QTNativeReader::GetInfo(file, info, QT::SampleScope::ForDecoding, decisions);
    if (!IsDescribed(result) || !info.hasVideo || decisions.deferVideo) return result;

    // The last second of a recording may hold pictures whose references haven't been written yet.
    const int64_t oneSecond = info.timescale;
    // Durations count in units of the timescale: at 30000, a duration of 300000 becomes 270000. A
    // clip of one second or less keeps its length, so the result never drops to zero.
    if (decisions.mayGrow && decisions.growing && info.duration > oneSecond)
        info.duration = static_cast<int32_t>(info.duration - oneSecond);

    // A failed test changes only deferVideo. The result still says that the file is described.
    decisions.deferVideo = !CanDecodeNatively(file.path.Get());
    return result;
}

// A valid record settles the matter without decoding anything. Otherwise the trial decode runs,
// and a definite verdict is stored for later runs.
bool QTNativeMPEGReader::CanDecodeNatively(const std::u16string& path)
{
    const NativeDecodeRecord record(mSuites.mediaAccelerator, path);
    // The condition asks whether there is a record, not whether the test passed. That is what
    // *passed holds.
    if (const std::optional<bool> passed = record.Load()) {
        IMPORTER_TRACE("Tarquil", 6,
                       *passed ? "Decode test recorded as passed: using native video decoding."
                               : "Native decode test recorded as failed: using Quicktime.");
        return *passed;
    }

    const std::optional<bool> verdict = TestNativeDecode();
    if (verdict) record.Store(*verdict);
    // An empty verdict counts as a failure this time but isn't stored, so the next call tests
    // again.
    const bool passed = verdict.value_or(false);
    IMPORTER_TRACE("Tarquil", 6,
                   passed ? "Decode test passed: using native video decoding."
                          : "Native decode test failed: using Quicktime.");
    return passed;
}

// Empty after a failure that says nothing of the video, such as a read's, and so must not be remembered.
std::optional<bool> QTNativeMPEGReader::TestNativeDecode()
{
    const auto request = MakeRequest({.pool = mPoolID,
                                      .format = mVideo.FullSize(mVideo.FirstPixelFormat()),
                                      .aspect = mVideo.PixelAspect()});
    if (!request) return std::nullopt;
    Frame frame;
    if (request->DecodeNow(frame) == Status::Ok) return true;
    // False only if the request blames the picture itself. Any other failure leaves the verdict
    // open.
    return request->FoundUndecodablePicture() ? std::optional(false) : std::nullopt;
}

// ---- Frames

std::shared_ptr<DecoderState> QTNativeMPEGReader::Init()
{
    // The lock must be recursive, because InitiateAsyncIO already holds it when MakeRequest gets
    // here.
    const Importer::RecursiveLock lock(mReaderLock);
    if (!mQTVideoTrack)
        Importer::ReportAssertion({"QTNativeMPEGReader", 412}, "Tarquil::QTNativeMPEGReader::Init",
                                  "mQTVideoTrack != NULL", "Invalid Video Media Type");
    // Built once and then shared, so requests hold the same state and keep it alive through their
    // own pointers.
    if (!mDecoderState) {
        const QT::IQTTrack& track = Importer::GetMovieChecked(mQTVideoTrack);
        mDecoderState = std::make_shared<DecoderState>(
            mSamples, mVideo.frameDuration,
            MPEGDependencies(track.GetDependencyRecords(), track.GetStorageOffset()));
    }
    return mDecoderState;
}

// The queue has no executor of its own: the host runs the CPU stages, and the decoder lock decodes one group
// at a time in any case.
DecodeQueuePtr QTNativeMPEGReader::MakeDecodeQueue()
{
    return CreateDecodeQueue(nullptr);
}

zebcore::utility::Guid QTNativeMPEGReader::CalculateRequestIdentifier(const imSourceVideoRec& request) const
{
    const Importer::IdentifierHash seed("QTNativeMPEGReader Frame Identifier Hash");
    // A time that maps to no frame is hashed as frame 0.
    return HashRequest(seed, TimeToFrameIndex(request.frameTime).value_or(0), request).Result();
}

std::shared_ptr<MPEGDecodeRequest> QTNativeMPEGReader::MakeRequest(const RequestedFrame& requested)
{
    const std::optional<OpenMedia> media = EnsureAsyncFileFrameReader();
    // The frame functions turn the null into OpenFailed, while TestNativeDecode takes it as no
    // verdict.
    if (!media) return nullptr;
    return std::make_shared<MPEGDecodeRequest>(mIOExecutor, Init(), media->file, requested,
                                               Importer::FrameRateOf(GetTicksPerFrame()));
}

// Tries the cache first, then builds the description or decodes on the calling thread, and
// delivers whatever frame results.
HostResult QTNativeMPEGReader::GetSourceVideo(const imSourceVideoRec& request, Delivery delivery)
{
    const std::optional<RequestedFrame> requested = Describe(request);
    if (!requested) return HostResult::OtherError;

    // subspan(1) leaves out the request's first format, so the request must list at least one.
    Frame frame = requested->FindPlainInCache(request.Formats().subspan(1));
    if (!frame && requested->format.pixelFormat == Pixels::kMPEG2StreamInfo) {
        frame = ExportRawMPEGFrames(*requested);
    } else if (!frame) {
        const auto decode = MakeRequest(*requested);
        if (!decode) return HostResult::OpenFailed;
        // The status isn't looked at here. A frame that is still empty below is what becomes
        // DecodeFailed.
        decode->DecodeNow(frame);
    }
    if (!frame) return HostResult::DecodeFailed;
    Deliver(std::move(frame), request, delivery);
    return HostResult::Ok;
}

HostResult QTNativeMPEGReader::InitiateAsyncIO(const imSourceVideoRec& request)
{
    const std::optional<RequestedFrame> requested = Describe(request);
    if (!requested) return HostResult::OtherError;
    // The description needs no picture data, so it is built right here and put in the cache, and
    // nothing is queued.
    if (requested->format.pixelFormat == Pixels::kMPEG2StreamInfo) {
        Importer::FrameCache::Add(requested->KeyOf(requested->index, Importer::kCompressedKind),
                                  ExportRawMPEGFrames(*requested));
        return HostResult::Ok;
    }
    if (requested->FindPlainInCache()) return HostResult::Ok;

    // Held until the request is in the queue, so making the request, preparing and adding are one
    // step to other users of the lock.
    const Importer::RecursiveLock lock(mReaderLock);
    auto decode = MakeRequest(*requested);
    if (!decode) return HostResult::OpenFailed;
    PrepareAsyncIO();
    GetDecodeQueue()->Add(std::move(decode));
    return HostResult::Ok;
}

HostResult QTNativeMPEGReader::StopAsyncIO()
{
    // The queue is stopped before the executor that its requests were given for their reads.
    QueuedVideoReader::StopAsyncIO();
    mIOExecutor->Stop();
    return HostResult::Ok;
}

std::optional<int32_t> QTNativeMPEGReader::FindDecodableFrame(int32_t frame, bool scan)
{
    // The table may begin before the clip and end after it.
    const std::optional<int64_t> found = Init()->dependencies.FindDecodableFrame(frame, scan);
    // If the frame depends on a picture two before the clip's start, the table finds -2, which is
    // no frame of the clip, so the answer is empty. The check against FrameCount also precedes the
    // narrowing to 32 bits.
    if (!found || *found < 0 || *found >= FrameCount()) return std::nullopt;
    return static_cast<int32_t>(*found);
}

Frame QTNativeMPEGReader::ExportRawMPEGFrames(const RequestedFrame& requested)
{
    const auto state = Init();
    // The bit rate, the I-frame-only flag and the estimated size aren't set, so they are written
    // as 0, false and 0. The origin lets a reader of the description get from frame 0 to its entry
    // in the spans, which may begin before the clip.
    return requested.MakeCompressedFrame(
        StreamInfoToBytes({.pixelFormat = PassThroughFormatOf(mVideo.codec),
                           .storageFrames = state->dependencies.StorageSpans(),
                           .origin = state->dependencies.StorageOffset()}));
}

} // namespace Tarquil
