/*
 * Connects the host's calls for Animation tracks to the decoder state and its requests. GetInfo
 * settles whether this reader keeps the video. InitiateAsyncIO plans and queues a request, while
 * GetSourceVideo looks in the cache and decodes on the spot if the frame isn't there. Both start
 * with Init, which must end with a decode queue; MakeDecodeQueue sets mDecoderState before it
 * returns one. Cancelling and stopping withdraw the forecast along with the work.
 */
#include "QTNativeAnimReader.h"

#include "AnimationFormats.h"
#include "CodecFamilies.h"
#include "ColorDescription.h"
#include "Diagnostics.h"
#include "QTAnimDecodeRequest.h"
#include "RecursiveLock.h"

#include <Ostrel/PixelFormats.h>

namespace Tarquil {

namespace {

// Other modes don't count, even at a negative rate. The answer lets ComputeSamplesToDecode leave
// the plan empty for a frame that an earlier run passes.
bool IsReversePlayback(const imSourceVideoRec& request)
{
    const RequestMode mode = request.mode;
    return (mode == RequestMode::Playing || mode == RequestMode::Preroll) && request.playbackRate < 0.0;
}

} // namespace

bool IsAnimationTrack(const QT::IQTTrack& track)
{
    return IsAnimationCodec(track.GetCodec());
}

// ---- Information

bool QTNativeAnimReader::SupportsCodec(const QT::TrackRef& /*track*/, FourCC codec) const
{
    return IsAnimationCodec(codec);
}

std::vector<HostPixelFormat> QTNativeAnimReader::DeterminePixelFormats()
{
    return GetAnimationPixelFormats(mVideo);
}

HostResult QTNativeAnimReader::GetInfo(const FileAccessRec& file, imFileInfoRec8& info,
                                       QT::SampleScope /*scope*/, StreamDecisions& decisions)
{
    // The caller's scope is set aside: this reader hands mSamples to the decoder, so it asks for
    // the samples that decoding needs.
    const HostResult result = QTNativeReader::GetInfo(file, info, QT::SampleScope::ForDecoding, decisions);
    if (!IsDescribed(result) || !info.hasVideo || decisions.deferVideo) return result;
    // The decompressor is told the depth and nothing of the colours: a track with a colour table of its own
    // would come out in QuickTime's.
    if (mQTVideoTrack && mQTVideoTrack->GetDescription().video.hasOwnPalette) {
        IMPORTER_TRACE("QTFileUnsupported", 5, "Animation with a colour table of its own");
        decisions.deferVideo = true;
        return result;
    }
    info.supportsAsyncFrames = 1;
    return result;
}

HostResult QTNativeAnimReader::GetColorSpace(int32_t index, ColorSpaceRec& record) const
{
    if (index != 0) return HostResult::NoSuchStream;
    const auto color = mQTVideoTrack ? mQTVideoTrack->GetDescription().video.color : std::nullopt;
    // Without stated primaries the record stays as the caller set it, and the result is still Ok.
    if (!color || color->primaries == QT::ColorParameters::kUnspecified) return HostResult::Ok;

    vmxSEIColorCodesRec codes{.primaries = PrimariesCode{color->primaries},
                              .transfer = TransferCode{color->transfer},
                              .matrix = MatrixCode{color->matrix}};
    // Goes by the first pixel format, the one that DescribeTrack also gives the decompressor to
    // start with.
    SetSampleEncoding(codes, mVideo.FirstPixelFormat());
    record.kind = ColorKind::ColorCodes;
    record.codes = codes;
    return HostResult::Ok;
}

// ---- Frames

AnimationTrack QTNativeAnimReader::DescribeTrack() const
{
    const QT::IQTTrack& track = Importer::GetMovieChecked(mQTVideoTrack);
    return {.format = mVideo.FullSize(mVideo.FirstPixelFormat()),
            .depth = mVideo.depth,
            .path = GetMediaFilePath(),
            .samples = mSamples,
            .shown = AlignToFrames(track.GetSamples().value, track.GetTimescale(), mRate),
            .firstShown = track.GetStorageOffset(),
            .frameDuration = mVideo.frameDuration,
            .frameCount = FrameCount(),
            .hasDeltaFrames = track.HasDeltaFrames()};
}

DecodeQueuePtr QTNativeAnimReader::MakeDecodeQueue()
{
    // GetSampleForFrame takes the last sample as its limit and can't work on an empty table.
    // Without a queue, Init fails before any frame is tried.
    if (mSamples.empty()) return nullptr;
    mDecoderState = std::make_shared<QTAnimDecoderState>(DescribeTrack());
    // One thread keeps the runs in the order in which they were planned.
    const int threads = mQTVideoTrack->HasDeltaFrames() ? 1 : zebcore::threads::kDefaultThreadCount;
    mIOExecutor = CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), threads);
    return CreateDecodeQueue(mIOExecutor);
}

bool QTNativeAnimReader::Init()
{
    PrepareAsyncIO();
    return GetDecodeQueue() != nullptr;
}

int32_t QTNativeAnimReader::SampleOf(const imSourceVideoRec& request) const
{
    // A time that yields no frame index is treated as frame 0. The decoder state must exist by
    // now, so callers check Init or the queue first.
    return mDecoderState->GetSampleForFrame(TimeToFrameIndex(request.frameTime).value_or(0));
}

zebcore::utility::Guid QTNativeAnimReader::CalculateRequestIdentifier(const imSourceVideoRec& request) const
{
    const Importer::IdentifierHash seed("QTAnimNativeFrameReader Frame Identifier Hash");
    // CancelAsyncIO works this out again to name the queued request, so the same request must
    // always give the same identifier.
    return HashRequest(seed, SampleOf(request), request).Result();
}

HostResult QTNativeAnimReader::GetSourceVideo(const imSourceVideoRec& request, Delivery delivery)
{
    if (!Init()) {
        Importer::ReportAssertion({"Importers/Tarquil/Src/QTNativeAnimReader", 121},
                                  "Tarquil::QTNativeAnimReader::GetSourceVideo", "false",
                                  "Missing Decode Queue!?");
        return HostResult::CreationFailed;
    }
    const std::optional<RequestedFrame> requested = Describe(request);
    if (!requested) return HostResult::OtherError;

    // The request must hold at least one format for subspan(1). With exactly one, the lookup gets
    // an empty list.
    Importer::Frame frame = requested->FindInCache(request.Formats().subspan(1));
    if (!frame) {
        // It overtakes the queue, so no forecast holds: neither for it, nor for the requests after it.
        mDecoderState->ResetLastDecodedSample();
        const int32_t sample = SampleOf(request);
        // The trace names the longest possible run. DecodeRun starts later if the decompressor
        // already stands inside the keyframe group.
        IMPORTER_TRACE("QTAnimDecodeRequest", 8, "GetSourceVideo(): Decoding Smaples ",
                       FormatSampleList({mDecoderState->GetKeyframeForSample(sample), sample + 1}),
                       " for frame request ", requested->index);
        // With an empty plan nothing is read ahead, and DecodeRun fetches each sample as it comes
        // to it.
        QTAnimDecodeRequest decode(mIOExecutor, mDecoderState, *requested, {}, request);
        if (const Status status = decode.DecodeNow(frame); Failed(status)) return AsResult(status);
    }
    Deliver(std::move(frame), request, delivery);
    return HostResult::Ok;
}

HostResult QTNativeAnimReader::InitiateAsyncIO(const imSourceVideoRec& request)
{
    if (!Init()) return HostResult::CreationFailed;
    const std::optional<RequestedFrame> requested = Describe(request);
    if (!requested) return HostResult::OtherError;
    // Nothing is queued for a cached frame, so the forecast must not move either.
    if (requested->FindInCache()) return HostResult::Ok;

    // Planning and queueing form one step. If another thread could queue in between, a plan might
    // rest on samples that are still behind it.
    const Importer::RecursiveLock lock(mReaderLock);
    const IndexRange plan =
        mDecoderState->ComputeSamplesToDecode(SampleOf(request), IsReversePlayback(request));
    IMPORTER_TRACE("QTAnimDecodeRequest", 8, "InitiateAsyncIO(): Decoding Smaples ", FormatSampleList(plan),
                   " for frame request ", requested->index);
    // Also with nothing to read: the run that was to pass the frame may be cancelled, or long over.
    GetDecodeQueue()->Add(
        std::make_shared<QTAnimDecodeRequest>(mIOExecutor, mDecoderState, *requested, plan, request));
    return HostResult::Ok;
}

HostResult QTNativeAnimReader::CancelAsyncIO(const imSourceVideoRec& request)
{
    if (!GetDecodeQueue()) return HostResult::Ok;
    // Suppose sample 8 was planned last and is cancelled. Without this, a request for sample 9 of
    // the same group would plan 9 alone; now its plan starts at the key frame.
    mDecoderState->ForgetSampleIfLast(SampleOf(request));
    const zebcore::utility::Guid identifier = CalculateRequestIdentifier(request);
    return AsResult(GetDecodeQueue()->Cancel(&identifier));
}

HostResult QTNativeAnimReader::StopAsyncIO()
{
    if (!GetDecodeQueue()) return HostResult::Ok;
    // The queue is stopped before the file is closed, because a later ReadSample would open the
    // file again. The forecast is dropped too, so the next plan begins at a key frame.
    QueuedVideoReader::StopAsyncIO();
    mDecoderState->CloseFileAndReset();
    mIOExecutor->Stop();
    return HostResult::Ok;
}

} // namespace Tarquil
