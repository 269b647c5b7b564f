/*
 * Takes a frame request through the engine's parts: it is admitted against the frames still
 * pending, the decoder session is prepared, pending frames and the cache are asked, and only then
 * is a group planned and queued. One of the InitFromFile calls must come first, since it creates
 * the demultiplexer that the parts share through mIndex. A request that waits returns when its
 * group is done; another returns once the group is queued, and a later request hears of its
 * failure.
 */
#include "MainConceptVideoDemuxDecode.h"

#include "Diagnostics.h"
#include "FaultGuard.h"
#include "GroupDecoder.h"

namespace tovrin {
namespace {

VideoStatus LoggingExceptions(const auto& operation)
try {
    return operation();
} catch (...) {
    LogException();
    return VideoStatus::Failed;
}

} // namespace

// ---- Setting up

std::shared_ptr<MainConceptVideoDemuxDecode> MainConceptVideoDemuxDecode::Create()
{
    // The engine keeps its place as a member, so the place is held for as long as the engine
    // lives.
    std::optional<LiveCount> place = LiveCount::OfEngine();
    return place ? std::make_shared<MainConceptVideoDemuxDecode>(std::move(*place)) : nullptr;
}

VideoStatus MainConceptVideoDemuxDecode::InitFromFile(const MPEGDecodeOptions& options,
                                                      const std::u16string& path,
                                                      const CodecSDK::FileAccess* access)
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::InitFromFile( ");
    return LoggingExceptions([&] {
        mIndex.demux = CreateVideoDemux(path);
        return mIndex.demux ? InitDemuxer(options, path, access) : VideoStatus::Unavailable;
    });
}

VideoStatus MainConceptVideoDemuxDecode::InitFromFileAndIndex(const MPEGDecodeOptions& options,
                                                              const std::u16string& path,
                                                              const std::u16string& indexPath,
                                                              const CodecSDK::FileAccess* access)
{
    static constexpr char kName[] = "MainConceptVideoDemuxDecode::InitFromFileAndIndex";
    IMPORTER_TRACE(kEngineTrace, 7, kName, "( ");
    return LoggingExceptions([&] {
        mIndex.demux = CreateVideoDemux(path);
        if (!mIndex.demux) {
            IMPORTER_TRACE(kEngineTrace, 5, kName, " - Unsupported");
            return VideoStatus::Unavailable;
        }
        const VideoStatus loaded = mIndex.demux->LoadIndex(zebcore::string::UTF16to8(indexPath));
        // An index that can't be loaded is only logged; the file is then opened with the same
        // demultiplexer.
        if (loaded != VideoStatus::Ok) IMPORTER_TRACE(kEngineTrace, 5, kName, " - LoadIndex failed", loaded);
        return InitDemuxer(options, path, access);
    });
}

VideoStatus MainConceptVideoDemuxDecode::InitDemuxer(const MPEGDecodeOptions& options,
                                                     const std::u16string& path,
                                                     const CodecSDK::FileAccess* access)
{
    const VideoStatus status = mIndex.Open(options, path, access);
    return IsFailure(status) ? status : mSession.ProveDecoder();
}

VideoStatus MainConceptVideoDemuxDecode::SaveIndex(const std::u16string& indexPath)
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::SaveIndex( ");
    return LoggingExceptions([&] {
        const VideoStatus saved =
            Importer::GetMovieChecked(mIndex.demux).SaveIndex(zebcore::string::UTF16to8(indexPath));
        if (saved != VideoStatus::Ok)
            IMPORTER_TRACE(kEngineTrace, 5, "MainConceptVideoDemuxDecode::SaveIndex", saved);
        return saved;
    });
}

// ---- Pictures

VideoStatus MainConceptVideoDemuxDecode::DecodeFrame(const FrameRequest& request, Importer::Frame& frame)
{
    if (!mIndex.demux) return VideoStatus::Unavailable;
    // This value stands when the guard cuts the operation short, before the assignment inside it
    // is reached.
    VideoStatus status = VideoStatus::Failed;
    const bool survived =
        Importer::RunGuarded({kGuardedSource, __LINE__, "tovrin::MainConceptVideoDemuxDecode::DecodeFrame"},
                             [&] { status = LoggingExceptions([&] { return Serve(request, frame); }); });
    // A decoder interrupted midway can't be relied on, so the session has to set it up again. An
    // exception that LoggingExceptions caught doesn't lead here.
    if (!survived) mSession.ForceReInit();
    return status;
}

VideoStatus MainConceptVideoDemuxDecode::Serve(const FrameRequest& request, Importer::Frame& frame)
{
    if (const VideoStatus status = AdmitRequest(request); IsFailure(status)) return status;
    if (!request.play.IsContinuous()) mGopRatio.Reset();
    // Must come before the lookups below, which match frames by the size and format that the
    // session settles here.
    if (const VideoStatus status = mSession.Prepare(frame, request.fullResolution); IsFailure(status))
        return status;

    const FrameFormat& format = mSession.Format().frame;
    if (mPending->IsFramePending(request.display, format)) return VideoStatus::AlreadyPending;
    if (Importer::Frame cached = request.cache.FindFrameInCache(request.frameNumber, format)) {
        // A request that doesn't wait only needs the frame to be in the cache, so its own frame
        // stays untouched.
        if (!request.noWait) frame = std::move(cached);
        return VideoStatus::Ok;
    }

    Statistics()->Of(mSession.Kind()).requested += 1;
    // In a stream of 300 frames, display index 299 is the last to be decoded; 300 is answered with
    // BeyondStream.
    if (request.display.Get() < mIndex.FrameCount()) return DecodeGroup(request, frame);
    IMPORTER_TRACE(kEngineTrace, 6, "WARNING: Out-of-bounds frame ", request.display,
                   " requested, clamping to last frame in file ", mIndex.FrameCount() - 1);
    return VideoStatus::BeyondStream;
}

// A request that doesn't wait is told, once, of a failure that nobody waited for.
VideoStatus MainConceptVideoDemuxDecode::AdmitRequest(const FrameRequest& request)
{
    if (!request.noWait && !mPending->WaitUntilIdle()) return VideoStatus::Failed;
    // ForgetFailure stands first so that it runs for both kinds of request. A waiting request
    // thereby drops an old failure, which AwaitGroup would otherwise report as its own.
    return mPending->ForgetFailure() && request.noWait ? VideoStatus::DecodeFailed : VideoStatus::Ok;
}

VideoStatus MainConceptVideoDemuxDecode::DecodeGroup(const FrameRequest& request, Importer::Frame& frame)
{
    const std::optional<FramePlan> plan = mPlanner.Reposition(request);
    if (!plan) return VideoStatus::Failed;
    // An empty plan leaves nothing to decode, which counts as success.
    if (plan->frames.empty()) return VideoStatus::Ok;
    if (const VideoStatus status = mPlanner.ApplyReposition(*plan); IsFailure(status)) return status;

    const VideoStatus queued =
        GroupDecoder(mIndex, mSession, mPending, request).DecodePlannedFrames(*plan, frame);
    if (request.noWait) return queued;
    // The wait takes place even when queuing failed, because frames queued before the failure may
    // still be in flight. The queuing error then takes precedence over the result of the wait.
    const VideoStatus completed = AwaitGroup(frame);
    return IsFailure(queued) ? queued : completed;
}

VideoStatus MainConceptVideoDemuxDecode::AwaitGroup(Importer::Frame& frame)
{
    if (!mPending->WaitUntilIdle()) return VideoStatus::TimedOut;
    const PendingFrames::Failure failure = mPending->GetFailure();
    // Only damage to the caller's own frame empties it; when another frame of the group failed,
    // the picture stays but the status is still DecodeFailed.
    if (failure == PendingFrames::Failure::OfCallersFrame) frame = {};
    return failure == PendingFrames::Failure::None ? VideoStatus::Ok : VideoStatus::DecodeFailed;
}

// ---- The stream

uint16_t MainConceptVideoDemuxDecode::GetBitDepth() const
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::GetBitDepth( ");
    return mIndex.video.bitDepth;
}

bool MainConceptVideoDemuxDecode::IsInterlaced() const
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::IsInterlaced( ");
    return mIndex.video.isInterlaced;
}

bool MainConceptVideoDemuxDecode::IsCroppingInfoPresent() const
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::IsCroppingInfoPresent()");
    return mIndex.video.hasCropping;
}

uint32_t MainConceptVideoDemuxDecode::GetNumFrames() const
{
    IMPORTER_TRACE(kEngineTrace, 7, "MainConceptVideoDemuxDecode::GetNumFrames( ");
    return mIndex.FrameCount();
}

} // namespace tovrin
