/*
 * Turns a host frame request into a decode request that holds everything the decoder needs.
 * BuildRequest opens the shared file, makes or reuses the decoder state, finds the frame's sample
 * and packs them together; InitiateIO then waits for the read itself or hands the request to the
 * decode queue. GetSourceVideo takes the waiting path and decodes at once, while InitiateAsyncIO
 * returns as soon as the request is queued. The decoder state, sample description and Canon
 * metadata are made lazily under mReaderLock and kept for later requests. Quiet drops the state
 * and closes the file, and the next request makes both anew.
 */
#include "QTNativeIFrameReader.h"

#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "IntraFrameCodecs.h"
#include "PixelDescription.h"
#include "RawFormats.h"
#include "RecursiveLock.h"

#include <Ostrel/PixelFormats.h>

#include <algorithm>
#include <cstring>

namespace Tarquil {

namespace {

using zebcore::threads::RecursiveMutex;

bool IsPassThroughFormat(HostPixelFormat format)
{
    return Importer::PixelDescription::IsPassThrough(Ost::SDKToKlsPixelFormat(format));
}

// All clips decode on one executor, which lasts as long as one of their queues does.
DecodeQueuePtr GetSharedDecodeQueue()
{
    static RecursiveMutex mutex;
    static std::weak_ptr<zebcore::threads::Executor> shared;

    // Held across the check and the creation, so that two readers starting together can't each
    // make an executor.
    const Importer::RecursiveLock lock(mutex);
    auto executor = shared.lock();
    if (!executor) {
        // The setting is read only when a new executor is made, so a change has no effect while a
        // queue still keeps the old one alive. Zero stands for the default count.
        const int32_t threads = Importer::GetDebugDatabaseInt("Tarquil.DecodeQueueThreads", 0);
        // The local strong pointer is needed: with only the weak one assigned, the new executor
        // would be gone before the queue could be made.
        shared = executor = CreateSubExecutor(zebcore::threads::GetCPUBoundExecutor(),
                                              threads == 0 ? zebcore::threads::kDefaultThreadCount : threads);
    }
    return CreateDecodeQueue(std::move(executor));
}

// Copies by bytes, because the destination has no promised alignment. On a size that doesn't match
// exactly, nothing is written.
template <typename Settings>
bool StoreSettings(const Settings& settings, std::span<uint8_t> destination)
{
    if (destination.size() != sizeof settings) return false;
    std::memcpy(destination.data(), &settings, sizeof settings);
    return true;
}

// Answers whether the cache held a record of the destination's size.
bool RecallSettings(const Ost::BinaryData& cache, std::span<uint8_t> destination)
{
    // An unfilled cache fails here, since callers have already matched the destination to the size
    // of a settings struct, which is never zero.
    if (cache.Size() != destination.size()) return false;
    std::ranges::copy(cache.Bytes(), destination.begin());
    return true;
}

// Null when the track can't give it.
Ost::BinaryDataPtr ReadFirstDescription(const QT::IQTTrack& track)
{
    auto data = std::make_shared<Ost::BinaryData>();
    return track.GetSampleDescriptionData(0, *data) == QT::Status::Ok ? data : nullptr;
}

} // namespace

// Requests already built hold their own shares of the decoder state and the file, so dropping them
// here doesn't pull them away from a decode under way. The sample description, stream info and
// as-shot records stay. The reader lock is released before the base class is called.
void QTNativeIFrameReader::Quiet()
{
    {
        const Importer::RecursiveLock lock(mReaderLock);
        mDecoderState.reset();
        mSharedReader.CloseSharedReader();
        if (mCanonMetadata) mCanonMetadata->Quiet();
    }
    QueuedVideoReader::Quiet();
}

// The cause of a failure isn't passed on: whatever goes wrong in building, reading or decoding
// becomes OtherError. The host's outFrame is written only on success.
HostResult QTNativeIFrameReader::GetSourceVideo(const imSourceVideoRec& request, Delivery /*delivery*/)
{
    const auto decode = InitiateIO(request, Brasque::DecodeMode::Synchronous).request;
    if (!decode) return HostResult::OtherError;
    Importer::Frame frame = decode->DecodeIntoFrame(Brasque::DecodeMode::Synchronous).frame;
    if (!frame) return HostResult::OtherError;
    *request.outFrame = frame.Release();
    return HostResult::Ok;
}

void QTNativeIFrameReader::PrepareAsyncIO()
{
    // The status can be ignored, because a failed open isn't remembered: BuildRequest tries again
    // and reports the failure for its own request.
    mSharedReader.OpenSharedReader(GetMediaFilePath());
    QueuedVideoReader::PrepareAsyncIO();
}

HostResult QTNativeIFrameReader::InitiateAsyncIO(const imSourceVideoRec& request)
{
    return InitiateIO(request, Brasque::DecodeMode::Asynchronous).result;
}

// Before the first request has made a decoder state no request can be waiting, and the queue isn't asked.
HostResult QTNativeIFrameReader::CancelAsyncIO(const imSourceVideoRec& request)
{
    // The lock covers only the look at mDecoderState, and is given up before the base class goes
    // to the queue.
    Importer::RecursiveLock lock(mReaderLock);
    const bool hasDecoderState = mDecoderState != nullptr;
    lock.Unlock();
    return hasDecoderState ? QueuedVideoReader::CancelAsyncIO(request) : HostResult::Ok;
}

bool QTNativeIFrameReader::GetAsShotSourceSettings(std::span<uint8_t> settings)
{
    const Importer::RecursiveLock lock(mReaderLock);
    // ProRes RAW records nothing of the camera's settings.
    if (IsSupportedProResRaw(mVideo.codec)) {
        // The defaults go in first, which also checks the size. On the first call they become the
        // cached record; on later calls the cached record overwrites them.
        if (!StoreSettings(ProResRawSettings{}, settings)) return false;
        if (!RecallSettings(mProResRawAsShot, settings)) mProResRawAsShot = Ost::BinaryData(settings);
        return true;
    }
    // From here on the destination holds the default Canon settings, and it keeps them if the
    // metadata can't be loaded and the answer is false.
    if (!IsCanonRawCodec(mVideo.codec) || !HostHasDecompressor(mVideo.codec) ||
        !StoreSettings(CanonRawSettings{}, settings))
        return false;
    if (RecallSettings(mCanonAsShot, settings)) return true;

    CanonRawMetadata* metadata = LoadCanonRawMetadata();
    const auto asShot = metadata ? metadata->GetAsShotSettings() : std::nullopt;
    // Only settings that really came from the metadata are cached, so a failed load is tried again
    // at the next call.
    if (!asShot || !StoreSettings(*asShot, settings)) return false;
    mCanonAsShot = Ost::BinaryData(settings);
    return true;
}

// Queues the request, or else waits until its sample has been read.
QTNativeIFrameReader::BuiltRequest QTNativeIFrameReader::InitiateIO(const imSourceVideoRec& request,
                                                                    Brasque::DecodeMode mode)
{
    BuiltRequest built = BuildRequest(request);
    if (!built.request) return built;

    // Stays Failed when an asynchronous request finds no queue, so that this ends as BadFile too.
    Status status = Status::Failed;
    if (mode == Brasque::DecodeMode::Synchronous)
        status = AwaitIO([&](auto completion) { return built.request->InitiateIO(std::move(completion)); });
    else if (const DecodeQueuePtr queue = GetDecodeQueue())
        status = queue->Add(built.request);
    return Failed(status) ? BuiltRequest{HostResult::BadFile} : built;
}

QTNativeIFrameReader::BuiltRequest QTNativeIFrameReader::BuildRequest(const imSourceVideoRec& request)
{
    // A selector 81 may describe the clip again meanwhile, so what it replaces is read under the lock, which
    // the reminder, which may talk to the user, is not given.
    Importer::RecursiveLock lock(mReaderLock);
    const bool isProResRaw = IsSupportedProResRaw(mVideo.codec);
    const std::u16string mediaPath = GetMediaFilePath();
    lock.Unlock();
    if (isProResRaw) mProResRawReminder.NoteRequest(mediaPath);

    // The clip may have changed while the lock was free, so the path and the codec are read again
    // below; mediaPath and isProResRaw served only the reminder.
    const Importer::RecursiveLock relocked(mReaderLock);
    auto [status, file] = mSharedReader.OpenSharedReader(GetMediaFilePath());
    if (Failed(status)) return {AsResult(status)};
    // Only the first format that the host lists decides which decoder state is needed, so the list
    // must not be empty. This must come before MakeRequestParams, which copies the state and the
    // sample description.
    if (!CheckDecoderState(request.Formats().front().pixelFormat)) return {HostResult::BadFile};

    const auto frame = TimeToFrameIndex(request.frameTime);
    const auto sample = frame ? FindSampleForFrame(*frame) : std::nullopt;
    if (!sample) return {HostResult::OtherError};
    IMPORTER_TRACE("Tarquil", 7, "InitiateIO for frame ", *frame, ", file offset: ", sample->fileOffset,
                   ", frame size: ", sample->size);

    // The frame number doubles as the cache key: frame 12 is stored and looked up under 12.
    auto params =
        MakeRequestParams(request, *frame, {std::move(file), *sample, static_cast<uint32_t>(*frame)});
    if (IsCanonRawCodec(mVideo.codec)) return BuildCanonRequest(std::move(params));
    return {.request = std::make_shared<IFrameDecodeRequest>(std::move(params))};
}

IFrameDecodeRequestParams QTNativeIFrameReader::MakeRequestParams(const imSourceVideoRec& request,
                                                                  int32_t frame, SampleLocation sample)
{
    const FrameFormat format = GetOutputFormat(request);
    // CalculateRequestIdentifier takes mReaderLock again while BuildRequest holds it, which works
    // only because the lock is recursive.
    return {.identifier = CalculateRequestIdentifier(request),
            .frame = frame,
            .sample = std::move(sample),
            .format = format,
            .codec = mVideo.codec,
            .aspect = mVideo.PixelAspect(),
            .streamInfo = GetStreamInfoFor(format.pixelFormat),
            .sampleDescription = mSampleDescription,
            .decoderState = mDecoderState,
            // Without memory for a copy the frame is still decoded, as if the clip had no settings.
            .settings = CopyForDecoder(request.Settings()),
            .colorSpace = request.colorSpace};
}

QTNativeIFrameReader::BuiltRequest QTNativeIFrameReader::BuildCanonRequest(IFrameDecodeRequestParams params)
{
    // Widened before multiplying: frame 3,000,000 with a duration of 1001 gives 3,003,000,000,
    // more than a signed 32-bit integer holds.
    const uint64_t time = static_cast<uint64_t>(params.frame) * mVideo.frameDuration;
    // Relies on CheckDecoderState, which loads mCanonMetadata before it makes a decoder state for
    // a Canon clip.
    auto metadata = mCanonMetadata->LocateFrameMetadata(params.frame, time);
    if (!metadata) return {HostResult::BadFile};
    return {.request =
                std::make_shared<IFrameDecodeRequestCanonRaw>(std::move(params), std::move(*metadata))};
}

bool QTNativeIFrameReader::CheckDecoderState(HostPixelFormat format)
{
    // Tried again at each call while it is null; a missing description doesn't stop the set-up.
    if (!mSampleDescription)
        mSampleDescription = ReadFirstDescription(Importer::GetMovieChecked(mQTVideoTrack));
    // Decompressors that were set up for pictures can write any format; those set up for passing through
    // can't.
    if (mDecoderState && (IsPassThroughFormat(format) ||
                          !IsPassThroughFormat(mDecoderState->GetSettings().format.pixelFormat)))
        return true;

    // One mutex for all readers, so only one decoder state is set up at a time in the process. It
    // is taken after the reader lock, and that order must hold everywhere.
    static RecursiveMutex setUpMutex;
    const Importer::RecursiveLock lock(setUpMutex, "QTNativeIFrameReader::CheckDecoderState");
    Brasque::DecoderStateParams params{.format = mVideo.FullSize(format),
                                       .aspect = mVideo.PixelAspect(),
                                       .ticksPerFrame = GetTicksPerFrame(),
                                       .hdrTransfer =
                                           GetHdrTransfer(Importer::GetMovieChecked(mQTVideoTrack))};
    // A failure here or in the Canon metadata leaves an earlier state in place. Requests built on
    // a state that is replaced below keep their own share of it.
    if (!ChooseDecompressor(mQTVideoTrack, mDNxFormats.hasLegacyAlpha, params)) return false;
    if (IsCanonRawCodec(mVideo.codec)) {
        const CanonRawMetadata* metadata = LoadCanonRawMetadata();
        if (!metadata) return false;
        params.codecContext = metadata->GetCodecContext();
    }
    mDecoderState = Brasque::CreateDecoderState(params, mPoolID);
    return mDecoderState != nullptr;
}

// Only passing through needs to know, so only that pays for the read. A failed one is tried again.
AvcIntraStreamInfo QTNativeIFrameReader::GetStreamInfoFor(HostPixelFormat format)
{
    if (!mStreamInfo && IsPassThroughFormat(format) && IsAVCIntraCodec(mVideo.codec))
        ClassifyAvcIntraStream();
    // The default answer also covers a stream that couldn't be read or wasn't asked about.
    return mStreamInfo.value_or(AvcIntraStreamInfo{});
}

// Without an access unit, it goes by the track's first.
void QTNativeIFrameReader::ClassifyAvcIntraStream(std::span<const uint8_t> accessUnit)
{
    using namespace BitstreamUtils;
    // The sample must stay in a local: when it was read from the file, it owns the buffer that its
    // bytes point into.
    const auto sample = accessUnit.empty() ? ReadFirstSample() : Brasque::CompressedSample{accessUnit};
    if (!sample.bytes.empty())
        mStreamInfo = {.kind = ClassifyH264AccessUnit(sample.bytes, ClassifyBy::SliceCount)};
}

// Null unless it is complete.
CanonRawMetadata* QTNativeIFrameReader::LoadCanonRawMetadata()
{
    if (!mCanonMetadata) mCanonMetadata.emplace(mPoolID);
    // Load is called at each use, not only after the object is made, since an earlier attempt may
    // have failed or Quiet may have come between.
    return mCanonMetadata->Load(GetMovie(), GetFiles(), mSampleScope) ? &*mCanonMetadata : nullptr;
}

Brasque::CompressedSample QTNativeIFrameReader::ReadFirstSample()
{
    // Key 0 is the one that a request for frame 0 uses.
    return mSharedReader.ReadSampleSync(GetMediaFilePath(), mSamples, 0);
}

DecodeQueuePtr QTNativeIFrameReader::MakeDecodeQueue()
{
    return GetSharedDecodeQueue();
}

// Without a decoder state no request can be waiting, and the empty identifier names none.
zebcore::utility::Guid QTNativeIFrameReader::CalculateRequestIdentifier(const imSourceVideoRec& request) const
{
    const Importer::RecursiveLock lock(mReaderLock);
    const auto frame = TimeToFrameIndex(request.frameTime);
    if (!mDecoderState || !frame) return {};
    Importer::IdentifierHash seed("QTNativeIFrameReader Frame Identifier Hash");
    // The state's own ID is in the hash, so an identifier is good only as long as that decoder
    // state is the current one. The colour space is added because the same frame in another one is
    // a different result.
    return HashRequest(seed.Add(mDecoderState->GetUniqueID()), *frame, request)
        .Add(request.colorSpace)
        .Result();
}

} // namespace Tarquil
