/*
 * Takes one frame from its stored sample to a finished picture or a pass-through copy. InitiateIO
 * starts the read, and DecodeIntoFrame, which DoCPUProcessing calls for queued requests, then
 * picks a placeholder, a copy or a real decode and lets the buffers go. Deliver puts placeholders
 * and copies into the frame cache, while a real decode goes through the shared decoder state. The
 * Canon request adds a second read and joins the two, so that its caller sees one.
 */
#include "IFrameDecodeRequest.h"

#include "CodecFamilies.h"
#include "DecimatedSizes.h"
#include "Diagnostics.h"
#include "FrameCache.h"
#include "PixelDescription.h"
#include "RawFormats.h"

#include <Lumbra/Convert.h>
#include <Ostrel/Environment.h>
#include <Ostrel/PixelFormats.h>
#include <zebcore/Profiling.h>

#include <algorithm>
#include <new>

namespace Tarquil {

namespace {

using Brasque::DecodeMode;
using Brasque::DecodeResult;
using Importer::Frame;
namespace tracerecorder = zebcore::debug::tracerecorder;

constexpr int32_t kDecodingBlocks = 250;
constexpr auto kDecodingSink =
    tracerecorder::RegisterBlockProvider("import.tarquil.QTNativeIFrameReader", nullptr, kDecodingBlocks);
constexpr uint32_t kPlaceholderColor = 0xFF000720;

// The formats of a GPU's decoders are spelled like pass-through formats, but hold pictures.
bool IsCopiedFormat(HostPixelFormat format)
{
    // These two count as copied only where GPU acceleration isn't available; with it they go on to
    // the decoder.
    if (format == Pixels::kProResRawGPU || format == Pixels::kProResRawGPUAlternate)
        return !Ost::IsGPUAccelerationAvailable();
    return Importer::PixelDescription::IsPassThrough(Ost::SDKToKlsPixelFormat(format)) &&
           !IsDecodedOnGPU(format);
}

// Tells the queue of two reads as of one: after the later, and of a failure if either failed.
class JoinedReads {
public:
    explicit JoinedReads(Ost::DecodeRequest::Completion completion) : mCompletion(std::move(completion)) {}

    void End(Status status)
    {
        // Stored before the count drops, so that the call which brings it to zero sees a failure
        // of the other read. If both fail, the status stored last is the one passed on.
        if (Failed(status)) mStatus = status;
        if (--mPendingReads == 0) mCompletion(mStatus);
    }

private:
    Ost::DecodeRequest::Completion mCompletion;
    std::atomic<Status> mStatus = Status::Ok;
    // One for each read, so End has to be called exactly twice for the completion to run.
    std::atomic<int> mPendingReads = 2;
};

} // namespace

// The try block spans the whole function, so running out of memory gives null like the other
// failures, and callers have a single case to test.
zebcore::allocator::RecycledMemoryPtr CopyForDecoder(std::span<const uint8_t> bytes)
try {
    if (bytes.empty()) return nullptr;
    auto block = zebcore::allocator::RecycledMemory::Create(bytes.size());
    // The copy below would run past the end of a block shorter than asked for.
    if (block->Size() < bytes.size()) return nullptr;
    std::ranges::copy(bytes, block->Data());
    return block;
} catch (const std::bad_alloc&) {
    return nullptr;
}

IFrameDecodeRequest::IFrameDecodeRequest(IFrameDecodeRequestParams params)
    : mParams(std::move(params)), mRead(mParams.sample)
{}

Status IFrameDecodeRequest::InitiateIO(Completion completion)
{
    // A placeholder is painted without its sample, so nothing is read and the completion isn't
    // called; the returned status alone tells the caller to go on.
    if (WantsPlaceholder()) return Status::NothingToRead;
    IMPORTER_TRACE("Tarquil", 7, "InitiateIO() for ", mParams.format.width, " x ", mParams.format.height,
                   ", PF: ", mParams.format.pixelFormat);
    return mRead.Start(std::move(completion));
}

Status IFrameDecodeRequest::DoCPUProcessing()
{
    const Importer::ScopedTraceBlock block(kDecodingSink, "Decoding", mParams.frame);
    return DecodeIntoFrame(DecodeMode::Asynchronous).succeeded ? Status::Ok : Status::Impossible;
}

Status IFrameDecodeRequest::CancelDecode()
{
    // The slot is the one whose address Decode passes to the decoder state; it is zero until then.
    return mParams.decoderState->CancelWaitingDecode(mTicket) ? Status::Ok : Status::Cancelled;
}

DecodeResult IFrameDecodeRequest::DecodeIntoFrame(DecodeMode mode)
{
    // Stays in its default state when there is no sample to work on, and DoCPUProcessing turns a
    // result that hasn't succeeded into Impossible.
    DecodeResult result;
    // Tested first because such a request never read a sample. The placeholder is cached in both
    // modes, a copied sample only in the asynchronous one.
    if (WantsPlaceholder())
        result = Deliver(MakePlaceholder(), true, Importer::kAnyKind);
    else if (mRead.Sample().owner && IsCopiedFormat(mParams.format.pixelFormat))
        result = Deliver(CopySample(), mode == DecodeMode::Asynchronous, Importer::kCompressedKind);
    else if (mRead.Sample().owner)
        result = Decode(mode);
    // Reached on success and failure alike. The call is virtual, so a Canon request lets go of
    // both its samples here.
    ReleaseBuffers();
    return result;
}

std::optional<Brasque::LifetimeManagedPerFrameSettings> IFrameDecodeRequest::GetPerFrameSettings() const
{
    return Brasque::LifetimeManagedPerFrameSettings{.settings = mParams.settings};
}

void IFrameDecodeRequest::ReleaseBuffers()
{
    mRead.Release();
}

bool IFrameDecodeRequest::WantsPlaceholder() const
{
    return mParams.format.pixelFormat == kProResRawPlaceholderFormat && IsProResRawCodec(mParams.codec);
}

DecodeResult IFrameDecodeRequest::Decode(DecodeMode mode)
{
    auto perFrame = GetPerFrameSettings();
    // No settings means that a needed copy couldn't be made, and the decoder isn't asked at all.
    if (!perFrame) return {};
    // The host manages colour itself, from the clip's description.
    const Brasque::DecodeJob job{.sample = mRead.Sample(),
                                 .frameIndex = mParams.frame,
                                 .format = mParams.format,
                                 .perFrame = *std::move(perFrame),
                                 .colorSpace = mParams.colorSpace,
                                 .skipHdrConversion = true};
    return mParams.decoderState->DecodeFrame(job, mode, &mTicket);
}

DecodeResult IFrameDecodeRequest::Deliver(Frame frame, bool intoCache, uint32_t kind) const
{
    // An empty frame from CopySample or MakePlaceholder becomes a failed result here and doesn't
    // reach the cache.
    if (!frame) return {};
    if (intoCache) {
        // The settings are part of the cache key, so a frame made with other settings isn't taken
        // for this one. Without settings an empty span takes their place.
        const auto settings = mParams.settings ? mParams.settings->Bytes() : std::span<uint8_t>{};
        Importer::FrameCache::Add({mParams.decoderState->GetPoolID(), mParams.frame, mParams.colorSpace,
                                   settings, kVideoStream, kind},
                                  frame);
    }
    return {true, std::move(frame)};
}

Frame IFrameDecodeRequest::CopySample() const
{
    const auto streamInfo =
        std::bit_cast<std::array<uint8_t, sizeof(AvcIntraStreamInfo)>>(mParams.streamInfo);
    // The whole 48-byte structure for AVC-Intra and nothing for other codecs: a sample of 1000
    // bytes makes a frame of 1048 or of 1000 bytes.
    const auto prefix = std::span(streamInfo).first(IsAVCIntraCodec(mParams.codec) ? streamInfo.size() : 0);
    const auto sample = mRead.Sample().bytes;
    const size_t size = prefix.size() + sample.size();

    const bool isTagged =
        IsSupportedProResRaw(mParams.codec) && Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled();
    Frame frame = isTagged ? Frame::CreateCustom(mParams.format, mParams.aspect, size, mParams.colorSpace)
                           : Frame::CreateCustom(mParams.format, mParams.aspect, size);
    const std::span<uint8_t> bytes = frame.Bytes();
    // A frame with less room than asked for is given up, since the copies below don't check the
    // space.
    if (bytes.size() < size) return {};
    // The inner copy returns the position behind the prefix, which is where the sample has to
    // start.
    std::ranges::copy(sample, std::ranges::copy(prefix, bytes.begin()).out);
    return frame;
}

Frame IFrameDecodeRequest::MakePlaceholder() const
{
    Frame frame = Frame::CreatePlenar(mParams.format, mParams.aspect, {});
    // The picture is asked for only once the frame is known to exist.
    if (!frame ||
        !Importer::PixelDescription::Renderer::Fill(frame.Picture(BufferAccess::Write), kPlaceholderColor))
        return {};
    return frame;
}

IFrameDecodeRequestCanonRaw::IFrameDecodeRequestCanonRaw(IFrameDecodeRequestParams params,
                                                         SampleLocation metadata)
    : IFrameDecodeRequest(std::move(params)), mMetadataRead(std::move(metadata))
{}

// Both reads share one JoinedReads through copies of endRead. If both are pending, each ends it
// once; if neither is, the equal statuses are returned and the completion isn't called.
Status IFrameDecodeRequestCanonRaw::InitiateIO(Completion completion)
{
    const auto endRead =
        std::bind_front(&JoinedReads::End, std::make_shared<JoinedReads>(std::move(completion)));
    const Status picture = IFrameDecodeRequest::InitiateIO(endRead);
    // The metadata read isn't started after a failed picture read.
    if (Failed(picture)) return picture;
    const Status metadata = mMetadataRead.Start(endRead);
    // When only the metadata fails to start, a pending picture read brings the count from two to
    // one, so the caller learns of the failure from this status and not from the completion.
    if (Failed(metadata) || metadata == picture) return metadata;

    // One of the two was in the cache, and so has no completion to come.
    endRead(Status::Ok);
    return Status::Ok;
}

// A frame developed without its own metadata would look wrong, so without memory for them the request fails
// as it does when the host refuses it a buffer.
std::optional<Brasque::LifetimeManagedPerFrameSettings>
IFrameDecodeRequestCanonRaw::GetPerFrameSettings() const
{
    auto perFrame = IFrameDecodeRequest::GetPerFrameSettings();
    if (const auto metadata = mMetadataRead.Sample().bytes; perFrame && !metadata.empty()) {
        // The decoder gets a copy of its own because ReleaseBuffers lets go of the sample that was
        // read.
        perFrame->frameMetadata = CopyForDecoder(metadata);
        if (!perFrame->frameMetadata) return std::nullopt;
    }
    return perFrame;
}

void IFrameDecodeRequestCanonRaw::ReleaseBuffers()
{
    mMetadataRead.Release();
    IFrameDecodeRequest::ReleaseBuffers();
}

} // namespace Tarquil
