#include "MPEGDecodeRequest.h"

#include "Diagnostics.h"
#include "FaultGuard.h"
#include "PixelDescription.h"
#include "SuiteCache.h"

#include <Ostrel/PixelFormats.h>
#include <Quorn/File.h>
#include <zebcore/Profiling.h>

#include <utility>

#define MPEG_TRACE(level, ...) IMPORTER_TRACE("MPEGDecodeRequest", level, __VA_ARGS__)

namespace Tarquil {

namespace {

using Importer::Frame;
namespace FrameCache = Importer::FrameCache;

constexpr int kGroupProfilerVolume = 6;

bool DecoderWrites(HostPixelFormat code)
{
    namespace Renderer = Importer::PixelDescription::Renderer;
    const LmbPixelFormat renderer = Renderer::CodeOf(code);
    return Renderer::IsPlanar420(renderer) || Renderer::IsPacked422(renderer);
}

} // namespace

MPEGDecodeRequest::MPEGDecodeRequest(zebcore::threads::ExecutorPtr executor,
                                     std::shared_ptr<DecoderState> state,
                                     std::shared_ptr<Importer::AsyncFile> file,
                                     const RequestedFrame& requested, zebmediatypes::FrameRate rate)
    : GroupDecodeRequest(std::move(executor), requested),
      mState(std::move(state)),
      mFile(std::move(file)),
      mRate(rate),
      mMarks(mState->inFlight, requested.format)
{}

Status MPEGDecodeRequest::InitiateIO(Completion completion)
{
    MPEG_TRACE(7, "Frame requested: ", mRequested.index);
    return GroupDecodeRequest::InitiateIO(std::move(completion));
}

Status MPEGDecodeRequest::Cancel()
{
    MPEG_TRACE(7, "Cancel issued for frame ", mRequested.index);
    ReleaseInFlightFrames();
    return Status::Cancelled;
}

bool MPEGDecodeRequest::IsPassThrough() const
{
    const HostPixelFormat format = mRequested.format.pixelFormat;
    return format == Pixels::kMPEG2PassThrough420 || format == Pixels::kMPEG2PassThrough422;
}

Status MPEGDecodeRequest::RefusePicture()
{
    mFoundUndecodablePicture = true;
    return Status::Failed;
}

// ---- The read stage

Status MPEGDecodeRequest::ReadFromDisk()
{
    const int32_t frame = mRequested.index;
    if (IsCancelled()) {
        MPEG_TRACE(8, "ReadFromDisk(): skipping read request for cancelled frame ", frame);
        return Status::Ok;
    }
    if (IsPassThrough()) return ReadCompressedFrame();
    if (FindRequestedFrame()) {
        MPEG_TRACE(7, "Cache hit during ReadFromDisk(): ", frame, ", aborting decode request");
        return Status::AlreadyCached;
    }
    if (!IsSynchronous() &&
        mState->inFlight.LeaveToOthers(mState->dependencies.StorageFrameOf(frame), mRequested.format)) {
        MPEG_TRACE(7, "Frame already in flight: ", frame, ", aborting decode request");
        return Status::AlreadyCached;
    }

    const Status status = ReadGOP();
    if (Failed(status)) ReleaseInFlightFrames();
    return status;
}

Status MPEGDecodeRequest::ReadGOP()
{
    const zebcore::debug::CodeProfiler profiler("MPEGDecodeRequest::ReadGOP", kGroupProfilerVolume);
    const GOPPlan plan = mState->dependencies.PlanGOPRead(mRequested.index);
    for (const auto& [storageFrame, frame] : plan)
        mMarks.Add(storageFrame);
    if (const Status status = ReadPictures(plan); Failed(status)) return status;

    MPEG_TRACE(7, " ReadFromDisk(): initial frame request: ", mRequested.index,
               ", Initial GOP start frame: ", plan.begin()->first);
    AssembleGroup();
    if (mGroup.empty() || mGroup.back().frame != mRequested.index) return RefusePicture();
    MPEG_TRACE(8, "GOP start frame is now: ", mGroup.front().storageFrame);
    return Status::Ok;
}

Status MPEGDecodeRequest::ReadPictures(const GOPPlan& plan)
{
    if (plan.begin()->first < 0 || plan.rbegin()->first >= std::ssize(mState->samples)) return Status::Failed;

    PictureReads reads(*mFile, mRequested.pool);
    for (const auto& [storageFrame, frame] : plan)
        mGroup.push_back(
            {storageFrame, frame, reads.Fetch(storageFrame, *mState->FindSampleRecord(storageFrame))});
    return reads.Wait();
}

// Keeps the pictures that can be decoded. One that can't takes with it all up to the next I picture.
void MPEGDecodeRequest::AssembleGroup()
{
    for (Picture& picture : std::exchange(mGroup, {})) {
        picture.headers = ReadPictureHeaders(picture.buffer->Bytes());
        MPEG_TRACE(8, "Storage Frame : ", picture.storageFrame, ", frame type: ", picture.headers.type);
        if (CanJoinGroup(picture)) {
            mGroup.push_back(std::move(picture));
        } else {
            if (!picture.IsReference()) MPEG_TRACE(8, "Dropping B0/B1 frame: ", picture.storageFrame);
            mGroup.clear();
        }
    }
}

// The plan comes from the movie's tables. Where the pictures themselves tell of another order, decoding them
// would put a picture under the wrong frame or on the wrong references.
bool MPEGDecodeRequest::CanJoinGroup(const Picture& picture) const
{
    if (mGroup.empty()) return picture.headers.type == PictureType::I && picture.headers.hasSequenceHeader;

    const Picture& previous = mGroup.back();
    switch (picture.headers.type) {
    case PictureType::I: return picture.frame > previous.frame;
    case PictureType::P: {
        // Some encoders don't count temporal references, so only a gap that is too wide is believed; and not
        // before the last frame, whose B pictures a trim may have cut off.
        const int64_t distance = picture.frame - previous.frame;
        return distance > 0 && (TemporalDistance(previous.headers, picture.headers) <= distance ||
                                mState->dependencies.IsLast(picture.frame));
    }
    case PictureType::B: {
        // Those that open the whole track have no earlier group to look back to, closed or not.
        const bool hasReferences =
            mGroup.size() > 1 || previous.headers.opensClosedGroup || previous.storageFrame == 0;
        return hasReferences && picture.frame < previous.frame;
    }
    default: return false;
    }
}

// The host that asks for coded pictures counts them in coded order.
Status MPEGDecodeRequest::ReadCompressedFrame()
{
    const int32_t frame = mRequested.index;
    MPEG_TRACE(7, "ReadCompressedFrame() called for frame ", frame);
    return ReadPictures({{frame, frame}});
}

// ---- The CPU stage

Status MPEGDecodeRequest::DoCPUProcessing()
{
    const zebcore::debug::CodeProfiler profiler("MPEGDecodeRequest::DecodeGOP", kGroupProfilerVolume);
    Status status = Status::Failed;
    if (!mGroup.empty()) status = IsPassThrough() ? CacheCompressedFrame() : DecodeGOP();
    ReleaseInFlightFrames();
    return status;
}

Status MPEGDecodeRequest::DecodeGOP()
{
    if (!DecoderWrites(mRequested.format.pixelFormat)) return Status::Failed;
    std::vector<MPEG2Decoder::CodedPicture> coded;
    coded.reserve(mGroup.size());
    for (const Picture& picture : mGroup)
        coded.push_back({picture.buffer->Bytes(), picture.storageFrame, picture.IsReference()});

    const std::scoped_lock lock(mState->decoderLock);
    if (!mState->decoder) mState->decoder = GetOrCreateMPEG2Decoder(mRequested.pool);
    if (!mState->decoder) return Status::Failed;
    mState->decoder->SetCompressedGroup(coded);
    MPEG_TRACE(7, " Starting decode loop for frame ", mRequested.index,
               ", starting GOP frame: ", mGroup.front().storageFrame);

    // The requested picture is the last, so its outcome is the request's.
    Status status = Status::Failed;
    for (size_t index = 0; index < mGroup.size() && mState->decoder; ++index)
        status = DecodeNextPicture(*mState->decoder, index);
    return status;
}

// A reference that the decoder has been through went into the cache then, and isn't written again unasked.
Status MPEGDecodeRequest::DecodeNextPicture(MPEG2Decoder& decoder, size_t index)
{
    const Picture& picture = mGroup[index];
    const bool isRequested = picture.frame == mRequested.index;
    const bool isAwaited = mMarks.Release(picture.storageFrame);
    if (picture.frame < 0 || !(isRequested || isAwaited || decoder.IsStillToDecode(index))) return Status::Ok;

    if (index > 0 && picture.headers.type == PictureType::I)
        MPEG_TRACE(8, "I frame encountered at storage frame ", picture.storageFrame,
                   ", adjusting frameDelta to ", picture.storageFrame - mGroup.front().storageFrame);

    Frame frame = Frame::Create(mRequested.format, mRequested.aspect);
    if (!frame) return Status::NoFrameBuffer;
    const Lmb::Picture destination = frame.Picture();
    bool isWritten = false;
    if (!Importer::RunGuarded({__FILE_NAME__, __LINE__, __func__},
                              [&] { isWritten = decoder.GetPicture(index, destination); }))
        return AbandonDecoder();
    if (!isWritten) return RefusePicture();

    MPEG_TRACE(7, "Adding frame ", picture.frame,
               " to cache.  Temporal position: ", picture.headers.temporalReference,
               ", picture type: ", picture.headers.type);
    FrameCache::AddPlain(mRequested.pool, static_cast<int32_t>(picture.frame), frame);
    if (isRequested) SetResult(std::move(frame));
    return Status::Ok;
}

// After a fault its stream is not to be used again, so the next request makes a new one.
Status MPEGDecodeRequest::AbandonDecoder()
{
    MainConceptDecoder::PurgePoolByID(mRequested.pool);
    mState->decoder.reset();
    return Status::Failed;
}

Status MPEGDecodeRequest::CacheCompressedFrame()
{
    Frame frame = mRequested.MakeCompressedFrame(mGroup.front().buffer->Bytes());
    if (!frame) {
        MPEG_TRACE(5, "Cannot get MPEGDecodeRequest::CacheCompressedFrame");
        return Status::Failed;
    }
    const Quorn::Timecode timecode(
        {mRequested.index, mRate}, mRate,
        GetTimeDisplayForFrameRate(mRate, false, true, Importer::kTimecodeDisplayType, false));
    StampGOPTimecode(frame.Bytes(), timecode.GetHMSF());
    FrameCache::Add(mRequested.KeyOf(mRequested.index, Importer::kCompressedKind), frame);
    SetResult(std::move(frame));
    return Status::Ok;
}

void MPEGDecodeRequest::DumpGOPToFile() const
{
    const std::string path = Importer::Concatenate("d:\\temp\\dump_", mRequested.index, ".mpeg");
    Quorn::File file;
    if (file.Create(zebcore::string::UTF8to16(path), Quorn::kWriteNewFile) != Status::Ok) return;
    for (const Picture& picture : mGroup)
        file.Write(picture.buffer->Bytes());
}

} // namespace Tarquil

#undef MPEG_TRACE
