#include "MPEGDecodeRequest.h"

#include "Diagnostics.h"
#include "FaultGuard.h"
#include "PixelDescription.h"
#include "SuiteCache.h"

#include <Lumbra/Convert.h>
#include <Plenar/Plenar.h>
#include <Quorn/File.h>
#include <Quorn/Timecode.h>
#include <zebcore/Profiling.h>

#include <algorithm>
#include <utility>

#define MPEG_TRACE(level, ...) IMPORTER_TRACE("MPEGDecodeRequest", level, __VA_ARGS__)

namespace Tarquil {

namespace {

using Importer::Frame;
namespace FrameCache = Importer::FrameCache;
namespace Renderer = Importer::PixelDescription::Renderer;

constexpr int kGroupProfilerVolume = 6;
constexpr size_t kGroupAlignment = 1;
// Pictures shown before the I picture that opens the track have no earlier group to look back to.
constexpr int64_t kLastOpeningPicture = 2;

} // namespace

MPEGDecodeRequest::MPEGDecodeRequest(zebcore::threads::ExecutorPtr executor,
                                     std::shared_ptr<DecoderState> state,
                                     std::shared_ptr<Importer::AsyncFile> file,
                                     const RequestedFrame& requested, zebmediatypes::FrameRate rate)
    : GroupDecodeRequest(std::move(executor), requested),
      mState(std::move(state)),
      mFile(std::move(file)),
      mRate(rate),
      mRendererCode(Renderer::CodeOf(requested.format.pixelFormat)),
      mMarks(mState->inFlight, requested.format)
{
    // A request that finds the decoder busy leaves the making of one to its own CPU stage.
    const std::unique_lock lock(mState->decoderLock, std::try_to_lock);
    if (lock && !IsPassThrough()) FindDecoder();
}

Status MPEGDecodeRequest::InitiateIO(Completion completion)
{
    MPEG_TRACE(7, "Frame requested: ", mRequested.index);
    return GroupDecodeRequest::InitiateIO(std::move(completion));
}

Status MPEGDecodeRequest::Cancel()
{
    MPEG_TRACE(7, "Cancel issued for frame ", mRequested.index);
    ReleaseInFlightFrames();
    mState->backlog.TellGivenUp();
    return Status::Cancelled;
}

Frame MPEGDecodeRequest::GetFrameFromCache(int32_t frame) const
{
    return FrameCache::FindPlain(mRequested.pool, frame, {&mRequested.format, 1});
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
    if (IsCancelled()) return SkipCancelled();
    if (IsPassThrough()) return ReadCompressedFrame();
    // The synchronous request is the host's, which waits for it.
    if (!IsSynchronous()) {
        mBacklogPlace = mState->backlog.Take([this] { return IsCancelled(); });
        if (!mBacklogPlace) return SkipCancelled();
    }
    const Status status = ReadUnlessProduced();
    if (status != Status::Ok) {
        ReleaseInFlightFrames();
        ReleaseGroup();
    }
    return status;
}

Status MPEGDecodeRequest::SkipCancelled() const
{
    MPEG_TRACE(8, "ReadFromDisk(): skipping read request for cancelled frame ", mRequested.index);
    return Status::Ok;
}

Status MPEGDecodeRequest::ReadUnlessProduced()
{
    const int32_t frame = mRequested.index;
    if (FindRequestedFrame()) {
        MPEG_TRACE(7, "Cache hit during ReadFromDisk(): ", frame, ", aborting decode request");
        return Status::AlreadyCached;
    }
    if (!IsSynchronous() &&
        mState->inFlight.LeaveToOthers(mState->dependencies.StorageFrameOf(frame), mRequested.format)) {
        MPEG_TRACE(7, "Frame already in flight: ", frame, ", aborting decode request");
        return Status::AlreadyCached;
    }
    return ReadGOP();
}

// The group's pictures stay in the cache of raw pictures for the requests that need them again.
void MPEGDecodeRequest::ReleaseGroup()
{
    mGroup.clear();
    mGroupBuffer = {};
    mBacklogPlace.Release();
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
    const Status status = AssembleGroup();
    if (!mGroup.empty()) MPEG_TRACE(8, "GOP start frame is now: ", mGroup.front().storageFrame);
    return status;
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

// Joins the pictures that can be decoded into one buffer, from the first I picture that starts a sequence on.
// The B pictures that an open group begins with need the group before, which the plan leaves out.
Status MPEGDecodeRequest::AssembleGroup()
{
    int intraPictures = 0;
    int predictedPictures = 0;
    bool isClosed = false;
    size_t size = 0;
    std::vector<Picture> kept;
    for (Picture& picture : std::exchange(mGroup, {})) {
        picture.headers = ReadPictureHeaders(picture.buffer->Bytes());
        MPEG_TRACE(8, "Storage Frame : ", picture.storageFrame, ", frame type: ", picture.headers.type);
        const bool opensGroup = picture.headers.type == PictureType::I && picture.headers.hasSequenceHeader;
        if (intraPictures == 0 && !opensGroup) continue;
        if (picture.headers.type == PictureType::I) {
            if (++intraPictures == 1) isClosed = picture.headers.opensClosedGroup;
        } else if (picture.headers.type == PictureType::P) {
            ++predictedPictures;
        }
        if (!KeepsPicture(picture, intraPictures, predictedPictures, isClosed)) {
            MPEG_TRACE(8, "Dropping B0/B1 frame: ", picture.storageFrame);
            continue;
        }
        size += picture.buffer->Bytes().size();
        kept.push_back(std::move(picture));
    }
    if (kept.empty()) return RefusePicture();

    mGroupBuffer = Frame::CreateRaw(size, kGroupAlignment);
    const std::span<uint8_t> group = mGroupBuffer.Bytes();
    if (group.size() < size) return Status::NoFrameBuffer;
    auto next = group.begin();
    for (const Picture& picture : kept)
        next = std::ranges::copy(picture.buffer->Bytes(), next).out;
    std::fill(next, group.end(), 0);
    mGroup = std::move(kept);
    return Status::Ok;
}

bool MPEGDecodeRequest::KeepsPicture(const Picture& picture, int intraPictures, int predictedPictures,
                                     bool isClosed) const
{
    return picture.IsReference() || predictedPictures > 0 || intraPictures >= 2 || isClosed ||
           picture.storageFrame <= kLastOpeningPicture;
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
    ReleaseGroup();
    return status;
}

// The decoder writes the format that it was made for, so a request in another format needs another.
MPEG2Decoder* MPEGDecodeRequest::FindDecoder()
{
    const MainConceptDecoder::Parameters parameters =
        MakeDecoderParameters(mRequested.pool, mRequested.format.pixelFormat);
    if (mState->decoder && mState->decoderParameters.rendererCode != parameters.rendererCode) {
        mState->decoder.reset();
        mState->producedFrames.clear();
    }
    if (!mState->decoder) {
        mState->decoder = GetOrCreateMPEG2Decoder(parameters);
        mState->decoderParameters = parameters;
    }
    return mState->decoder.get();
}

Status MPEGDecodeRequest::DecodeGOP()
{
    const std::span<uint8_t> group = mGroupBuffer.Bytes();
    // The decoder writes only these, whose planes DecodeNextPicture knows.
    const bool isWritable = Renderer::IsPlanar420(mRendererCode) || Renderer::IsPacked422(mRendererCode);
    if (group.empty() || !isWritable) return Status::Failed;

    const std::scoped_lock lock(mState->decoderLock);
    MPEG2Decoder* decoder = FindDecoder();
    if (!decoder) return Status::Failed;
    decoder->FlushCache();
    decoder->SetCompressedBuffer(group.data());
    decoder->SetInfo(group.size());
    MPEG_TRACE(7, " Starting decode loop for frame ", mRequested.index,
               ", starting GOP frame: ", mGroup.front().storageFrame);
    if (!decoder->FindSequenceHeader() || !decoder->ProcessSequenceHeader()) return RefusePicture();

    Status status = Status::Failed;
    int64_t groupStart = mGroup.front().storageFrame;
    Frame scratch;
    for (const Picture& picture : mGroup) {
        const bool isRequested = picture.frame == mRequested.index;
        // A picture that went into the cache before isn't put there again unasked: the host may have done
        // with it.
        const bool isAwaited = mMarks.Release(picture.storageFrame);
        const bool isKept = isRequested || isAwaited || !mState->producedFrames.contains(picture.frame);
        Frame kept;
        Frame& frame = isKept ? kept : scratch;
        int32_t temporalReference = 0;
        int32_t type = 0;
        bool isWritten = false;
        if (!Importer::RunGuarded({__FILE_NAME__, __LINE__, __func__}, [&] {
                isWritten = DecodeNextPicture(*decoder, frame, temporalReference, type, isKept);
            }))
            return AbandonDecoder();
        // Without a frame the decoder hasn't moved on, and the pictures after it would be misnumbered.
        if (!frame) break;
        if (!isWritten) {
            if (isRequested) RefusePicture();
            continue;
        }
        if (PictureType{type} == PictureType::I && picture.storageFrame != groupStart) {
            groupStart = picture.storageFrame;
            MPEG_TRACE(8, "I frame encountered at storage frame ", picture.storageFrame,
                       ", adjusting frameDelta to ", groupStart - mGroup.front().storageFrame);
        }
        const int64_t numbered = groupStart + temporalReference - mState->dependencies.StorageOffset();
        if (!AgreesWithRecords(picture, numbered)) {
            if (isRequested) RefusePicture();
            continue;
        }
        if (picture.frame < 0 || !isKept) continue;
        MPEG_TRACE(7, "Adding frame ", picture.frame, " to cache.  Temporal position: ", temporalReference,
                   ", picture type: ", type);
        FrameCache::AddPlain(mRequested.pool, static_cast<int32_t>(picture.frame), frame);
        mState->producedFrames.insert(picture.frame);
        if (isRequested) SetResult(std::move(frame));
        status = Status::Ok;
    }
    return status;
}

// The frame that the temporal reference gives must be the one that the movie's tables give, or the picture
// would go under the wrong frame. Only the last picture of a stream that was cut before its last B pictures
// is shown sooner than its temporal reference says.
bool MPEGDecodeRequest::AgreesWithRecords(const Picture& picture, int64_t numbered) const
{
    if (numbered == picture.frame) return true;
    return picture.IsReference() && numbered > picture.frame && mState->dependencies.IsLast(picture.frame);
}

// The decoder may write more rows than the request has, such as all 1,088 that a 1080-line picture is coded
// in: the frame holds them all, and the request gets its own rows of it.
// A picture that isn't kept goes into a frame that the next such picture may use again.
bool MPEGDecodeRequest::DecodeNextPicture(MPEG2Decoder& decoder, Frame& frame, int32_t& temporalReference,
                                          int32_t& pictureType, bool isKept)
{
    const int32_t requestedHeight = mRequested.format.height;
    const int32_t height = std::max(requestedHeight, decoder.GetHeight());
    if (isKept || !frame || frame.Format().height != height) frame = CreateOutputFrame(height);
    if (!frame) return false;

    const Importer::Picture picture = frame.Picture();
    uint8_t* planes[kLmbMaxPlanes] = {};
    ptrdiff_t planeRowBytes[kLmbMaxPlanes] = {};
    if (Renderer::IsPlanar420(mRendererCode)) {
        if (!Lmb_GetPlanarBuffers(picture.pixels, mRendererCode, picture.width, height, planes,
                                  planeRowBytes))
            return false;
    } else {
        planes[0] = picture.pixels;
        planeRowBytes[0] = picture.rowBytes;
    }
    MainConceptDecoder::PlaneRowBytes rowBytes{};
    std::ranges::transform(planeRowBytes, rowBytes.begin(),
                           [](ptrdiff_t bytes) { return static_cast<int32_t>(bytes); });
    // A picture with fewer rows than the frame would leave some of it unwritten.
    const bool fillsFrame = decoder.GetHeight() >= requestedHeight;
    decoder.SetDestinationBuffer({planes[0], planes[1], planes[2]}, rowBytes);
    temporalReference = 0;
    const bool isWritten = decoder.GetNextPicture(temporalReference, pictureType) && fillsFrame;
    if (height == requestedHeight || !isKept) return isWritten;

    const HostRect rows{0, 0, mRequested.format.width, requestedHeight};
    frame = Frame::CreateVideoSubFrame(frame, rows);
    return isWritten && frame;
}

Frame MPEGDecodeRequest::CreateOutputFrame(int32_t height) const
{
    const FrameFormat format{mRequested.format.width, height == 0 ? mRequested.format.height : height,
                             mRequested.format.pixelFormat};
    return Frame::CreatePlenar(format, mRequested.aspect);
}

// After a fault its stream is not to be used again, so the next request makes a new one.
Status MPEGDecodeRequest::AbandonDecoder()
{
    MainConceptDecoder::PurgePoolByID(static_cast<int32_t>(mRequested.pool));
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
    GroupTimecode time;
    timecode.GetHMSF(time.hours, time.minutes, time.seconds, time.frames);
    StampGOPTimecode(frame.Bytes(), time);
    FrameCache::Add(mRequested.KeyOf(mRequested.index, Importer::kCompressedKind), frame);
    SetResult(std::move(frame));
    return Status::Ok;
}

void MPEGDecodeRequest::DumpGOPToFile() const
{
    const std::string path = Importer::Concatenate("d:\\temp\\dump_", mRequested.index, ".mpeg");
    Quorn::File file;
    if (file.Create(zebcore::string::UTF8to16(path), Quorn::Access::Write, Quorn::Sharing::None,
                    Quorn::Disposition::CreateNew, Quorn::Buffering::Buffered, false) != Status::Ok)
        return;
    for (const Picture& picture : mGroup)
        file.Write(picture.buffer->Bytes());
}

} // namespace Tarquil

#undef MPEG_TRACE
