/*
 * Chooses a vendor for an engine's decompressor, and makes, replaces and ends the decompressor as
 * formats change. ProveDecoder tries the vendors in turn and remembers the one that works; Prepare
 * then makes a decompressor of that vendor when there is none, when the frame's format calls for
 * it or when a new one is forced. Both go through ReInitDecompressor, which ends the old
 * decompressor before it makes and begins the next. The pending frames and the stream position are
 * shared with the engine, so they are settled whenever the decompressor is replaced.
 */
#include "DecoderSession.h"

#include "Diagnostics.h"
#include "EngineSuites.h"
#include "FaultGuard.h"

#include <Brasque/CodecSettings.h>
#include <zebmediatypes/PixelFormat.h>

#include <algorithm>
#include <utility>

namespace tovrin {
namespace {

using Brasque::CodecErrorType;
using Brasque::CodecVendor;

// This is held against the longer side, so 2160 x 3840 is UHD as well.
constexpr uint16_t kLeastUHDSide = 3840;
constexpr std::chrono::seconds kEndPatience{3};
// A vendor with more decoders than either of these gets no further one.
constexpr DecoderCounts kBusyVendor{.uhd = 8, .hd = 18};

bool HasRoom(CodecVendor vendor)
{
    const DecoderCounts counts = GetDecoderCounts(vendor);
    // The limits are inclusive: with 8 UHD decoders there is still room, with 9 there is none, not
    // even for an HD one.
    return counts.uhd <= kBusyVendor.uhd && counts.hd <= kBusyVendor.hd;
}

const char* AnnouncementOf(CodecVendor vendor)
{
    switch (vendor) {
    case CodecVendor::Nvidia: return "Using Nvidia Card for HW Decoding";
    case CodecVendor::Intel: return "Using Intel Card for HW Decoding";
    case CodecVendor::AMD: return "Using AMD Card for HW Decoding";
    case CodecVendor::VideoToolbox: return "Using VideoToolBox for HW Decoding";
    default: return "Using MainConcept decoder for SW Decoding";
    }
}

Brasque::CodecType CodecOf(const MainConceptVideoDemux& demux)
{
    if (demux.IsHEVC()) return Brasque::kCodecHEVC;
    return demux.IsMPEG4Visual() ? Brasque::kCodecMPEG4 : Brasque::kCodecH264;
}

// Takes the new value, and answers whether it differs.
template <typename Value>
bool Update(const char* name, Value& value, const Value& newValue, const auto& describe)
{
    // An unchanged value leaves before the trace, and the trace comes before the assignment, while
    // the old value is still there to be shown.
    if (value == newValue) return false;
    IMPORTER_TRACE(kEngineTrace, 6, "Decoder ", name, " updated - new: ", describe(newValue),
                   " old: ", describe(value));
    value = newValue;
    return true;
}

} // namespace

DecoderSession::~DecoderSession()
{
    // An exception that left the destructor would end the process, so it is logged here.
    try {
        EndDecompression();
    } catch (...) {
        LogException();
    }
}

DecoderKind DecoderSession::Kind() const
{
    // The flag is set when decompression begins, so before that the answer is Hardware.
    // OtherSoftware comes up only if the vendor was changed after a start with MainConcept.
    if (!mSoftwareDecoding) return DecoderKind::Hardware;
    return mDecoderVendor == CodecVendor::MainConcept ? DecoderKind::VendorSoftware
                                                      : DecoderKind::OtherSoftware;
}

// ---- Choosing a vendor

VideoStatus DecoderSession::ProveDecoder()
{
    // There is no host frame yet, so the stream's own size and pixel format stand in for one.
    mFormat.frame = {mIndex.video.width, mIndex.video.height, mIndex.NativePixelFormat()};
    const VideoStatus status = InitDecompressor();
    if (status == VideoStatus::Unavailable)
        IMPORTER_TRACE(kEngineTrace, 6, "Media: ", mIndex.path,
                       " Early detection of non-availability of HW decoder");
    // The trial decompressor gives up its place among the live ones, and clearing the format keeps
    // the trial's values from being taken for a host frame's. The vendor found is kept for
    // Prepare.
    EndDecompression();
    mFormat = {};
    return status;
}

VideoStatus DecoderSession::InitDecompressor()
{
    // This is the answer if no vendor is even tried. Otherwise the answer is that of the last one
    // tried.
    VideoStatus status = VideoStatus::Unavailable;
    const auto works = [&](CodecVendor vendor) {
        status = TryVendor(vendor);
        return status == VideoStatus::Ok;
    };
    // A vendor already set to one of these two goes first. If it fails, the graphics cards are
    // still tried, in the order Intel, Nvidia, AMD.
    if ((mDecoderVendor == CodecVendor::VideoToolbox || mDecoderVendor == CodecVendor::MainConcept) &&
        works(mDecoderVendor))
        return status;
    if (Brasque::IsIntelHWDecodeEnabled()) {
        const DecoderCounts counts = GetDecoderCounts(CodecVendor::Intel);
        IMPORTER_TRACE(kDecoderTrace, 6,
                       " MainConceptVideoDemuxDecode::InitDecompressor: sIntelInstancesCountHD = ", counts.hd,
                       ", sIntelInstancesCountUHD = ", counts.uhd);
        if (HasRoom(CodecVendor::Intel) && works(CodecVendor::Intel)) return status;
    }
    if (Brasque::IsNvidiaHWDecodeEnabled() && HasRoom(CodecVendor::Nvidia) && works(CodecVendor::Nvidia))
        return status;
    if (Brasque::IsAMDHWDecodeEnabled() && works(CodecVendor::AMD)) return status;
    mDecoderVendor = CodecVendor::Default;
    return status;
}

VideoStatus DecoderSession::TryVendor(CodecVendor vendor)
{
    // The vendor is set before the attempt because making and beginning both read it from the
    // member.
    mDecoderVendor = vendor;
    const VideoStatus status = ReInitDecompressor();
    if (status == VideoStatus::Ok) IMPORTER_TRACE(kDecoderTrace, 6, AnnouncementOf(vendor));
    return status;
}

// ---- Making and ending

VideoStatus DecoderSession::Prepare(const Importer::Frame& frame, bool fullResolution)
{
    // The format is updated first in the condition, so that it is recorded even when a new
    // decompressor is due anyway.
    if (!UpdateDecoderFormat(frame, fullResolution) && mDecompressor && !mForceReInit) return VideoStatus::Ok;
    // The request is dropped even if the remake fails. That loses nothing, as a failure leaves no
    // decompressor and the next call tries again.
    mForceReInit = false;
    return ReInitDecompressor();
}

VideoStatus DecoderSession::ReInitDecompressor()
{
    // If the guarded work is cut short, the assignment inside it isn't reached and this value
    // stands.
    VideoStatus status = VideoStatus::Failed;
    std::ignore = Importer::RunGuarded(
        {kGuardedSource, __LINE__, "tovrin::MainConceptVideoDemuxDecode::ReInitDecompressor"},
        [&] { status = MakeAndBegin(); });
    // A decompressor that was made but couldn't begin must not stay, or Prepare would take it as
    // ready.
    if (status != VideoStatus::Ok) mDecompressor.reset();
    return status;
}

VideoStatus DecoderSession::MakeAndBegin()
{
    // The old decompressor goes first, so the two never exist side by side and its place among the
    // live ones is free again.
    EndDecompression();
    if (const VideoStatus status = MakeDecompressor(); status != VideoStatus::Ok) {
        IMPORTER_TRACE(kDecoderTrace, 6, "MakeDecompressor error");
        return status;
    }
    const VideoStatus status = BeginDecompression();
    if (status != VideoStatus::Ok) IMPORTER_TRACE(kDecoderTrace, 6, "BeginDecompression error");
    return status;
}

VideoStatus DecoderSession::MakeDecompressor()
{
    // Attempts are counted, including those that fail. The lock is released at the end of this
    // statement, before the wait below.
    Statistics()->decompressorRequests += 1;
    if (!mPending.WaitUntilIdle()) return VideoStatus::Failed;
    mIndex.position = {};
    const CodecErrorType error =
        Brasque::CodecFactory::MakeDecompressor(CodecOf(*mIndex.demux), mDecompressor, mDecoderVendor);
    if (mDecompressor && error == CodecErrorType::None) return VideoStatus::Ok;
    IMPORTER_TRACE(kEngineTrace, 6, "Error making decompressor ", error);
    // No error but no decompressor either is turned into a failure, so that Ok always means that
    // there is one to begin.
    return error == CodecErrorType::None ? VideoStatus::Failed : MapVendorStatus(error);
}

VideoStatus DecoderSession::BeginDecompression()
{
    VideoStatus status = VideoStatus::Failed;
    // In a software mode this is skipped, and a vendor other than MainConcept stays at Failed,
    // which sends InitDecompressor on to the next.
    if (mIndex.options->decodeMode < Importer::DecoderPath::NativeSoftware)
        status = MapVendorStatus(BeginInHardware());
    mSoftwareDecoding = mDecoderVendor == CodecVendor::MainConcept;
    // For MainConcept this result replaces the one from the hardware attempt, whatever that was.
    if (mSoftwareDecoding) status = MapVendorStatus(BeginInSoftware());

    const bool isUHD = std::max(mIndex.video.width, mIndex.video.height) >= kLeastUHDSide;
    // Only a decompressor that has begun is counted, so failed attempts don't use up a vendor's
    // room.
    if (status == VideoStatus::Ok) mInstance = LiveCount::OfDecoder(mDecoderVendor, isUHD);
    return status;
}

CodecErrorType DecoderSession::BeginInHardware()
{
    IMPORTER_TRACE(kDecoderTrace, 8, "Using Native HW Decompression");
    // This is a reference, so the surface format set below is the one that StreamFormat hands over
    // in Begin.
    HostPixelFormat& format = mFormat.frame.pixelFormat;
    if (mDecoderVendor == CodecVendor::Nvidia && Brasque::IsNvidia10bit422DecodeSupported() &&
        format == Pixels::kY210)
        format = Pixels::kP210Surface;
    const CodecErrorType error = Begin(true);
    if (error != CodecErrorType::None)
        IMPORTER_TRACE(kDecoderTrace, 6, "Error Beginning HW Decompression..", error);
    return error;
}

CodecErrorType DecoderSession::BeginInSoftware()
{
    IMPORTER_TRACE(kDecoderTrace, 8, "Using Native SW Decompression");
    const CodecErrorType error = Begin(false);
    if (error != CodecErrorType::None)
        IMPORTER_TRACE(kDecoderTrace, 6, "Error Beginning Native SW Decompression", error);
    return error;
}

CodecErrorType DecoderSession::Begin(bool requireHardware)
{
    using namespace Brasque::Property;
    zebcore::proplist::PropList properties;
    // The size to decode to is the frame's, while StreamFormat gives the stream's display size;
    // where they differ, the decompressor has to scale.
    properties.Set(kDecodeWidth, mFormat.frame.width);
    properties.Set(kDecodeHeight, mFormat.frame.height);
    properties.Set(kDecodeResolution, mFormat.resolution);
    properties.Set(kDecodeEnableResolution, mIndex.options->enableResolution);
    properties.Set(kDecodeSingleFramePerRequest, false);
    properties.Set(kDecodeEnableNV12, mIndex.options->enableNV12);
    properties.Set(kDecodeRequireHighImageCount, false);
    properties.Set(kImporterID, static_cast<int32_t>(mIndex.options->importerID));
    properties.Set(kDecodeRequireHardware, requireHardware);
    return mDecompressor->BeginDecompression(StreamFormat(), mIndex.video.header, properties);
}

// A decompressor may lose a completion, as a hardware decoder can when it is flushed, and that must not hold
// the engine up for ever: it waits while frames go on completing, and then gives up on the rest.
void DecoderSession::EndDecompression()
{
    if (!mPending.WaitWhileCompleting(kEndPatience)) {
        IMPORTER_TRACE(kEngineTrace, 5, "Giving up on ", mPending.Count(), " frames that did not complete");
        mPending.Abandon();
    }
    // This comes after the wait, because frames in flight still need the decompressor. The place
    // among the live ones is given up last, once the decompressor is released.
    mDecompressor.reset();
    mInstance = {};
}

// ---- Formats

FrameFormat DecoderSession::StreamFormat() const
{
    return {mIndex.DisplayWidth(), mIndex.DisplayHeight(), mFormat.frame.pixelFormat};
}

bool DecoderSession::ReconfigureDecompressor(int32_t first, int32_t second)
{
    const bool canGoOn = mDecompressor && mDecompressor->Reconfigure(StreamFormat(), first, second);
    // The wait and the cleared position follow even when the decompressor is missing or refuses,
    // so the state afterwards is the same in both cases.
    mPending.WaitUntilIdle();
    mIndex.position = {};
    return canGoOn;
}

// Answers whether the decompressor has to be made anew. All but Nvidia's scale to any size.
bool DecoderSession::UpdateDecoderFormat(const Importer::Frame& frame, bool fullResolution)
{
    const QpixSuite* frames = GetEngineFrameSuites().frames;
    // Without a frame the recorded format stays in force, and Prepare goes on with the
    // decompressor that it has.
    if (!frame || !frames) return false;
    const auto pair = [](const auto& both) {
        const auto& [first, second] = both;
        return Importer::Concatenate(first, ",", second);
    };
    const auto number = [](auto value) { return static_cast<int32_t>(value); };

    // A frame whose format the suite doesn't give counts as a new format, as an invalid one.
    const FrameFormat given = frame.Format(frames, Pixels::kInvalid);
    // Width and height are compared as a pair, so a change of either is traced once with both
    // numbers, and they are then written back together.
    std::pair bounds{mFormat.frame.width, mFormat.frame.height};
    const bool newBounds = Update("bounds", bounds, {given.width, given.height}, pair);
    std::tie(mFormat.frame.width, mFormat.frame.height) = bounds;
    const bool newFormat = given.pixelFormat != HostPixelFormat{} &&
                           Update("format", mFormat.frame.pixelFormat, given.pixelFormat, number);
    // Each result goes into a variable of its own. Calling Update inside the return expression
    // would skip the later ones after the first change and leave their old values recorded.
    const bool newAspect = Update("aspect ratio", mFormat.aspect, frame.PixelAspect(frames), pair);
    const bool newResolution = Update("resolution", mFormat.resolution, fullResolution ? 0 : 1, number);
    return newFormat || newAspect || (mDecoderVendor == CodecVendor::Nvidia && (newBounds || newResolution));
}

} // namespace tovrin
