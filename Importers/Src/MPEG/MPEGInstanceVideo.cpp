// What an instance does only for video: choosing the decoder, and the state that is nearest to a frame.
#include "MPEGInstance.h"

#include "Diagnostics.h"
#include "MPEGEngine.h"
#include "VideoStatus.h"

#include <Keelson/Preferences.h>

#include <algorithm>

namespace Importer {
namespace {

constexpr int32_t kNoFrame = MPEGInstanceRecord::kNoFrame;
// Limits the records as a whole; those with only a hardware decoder count as well.
constexpr size_t kMaxStates = 2;
constexpr int64_t kBackwardDistanceForNewState = 3;

constexpr uint32_t kHEVCMain10 = 2;
constexpr uint32_t kH264Baseline = 66;
constexpr uint32_t kH264Main = 77;
constexpr uint32_t kH264High = 100;

// Whether hardware is still chosen, given the stream's chroma format. An unknown one is taken for 4:2:0.
bool CheckChroma(mpegInInfo& info, bool hardware)
{
    using CodecSDK::ChromaFormat;
    // The chroma format matters only for H.264 and HEVC; for other codecs the choice stands.
    if (!info.isH264 && !info.isHEVC) return hardware;
    if (info.chromaFormat == ChromaFormat::Chroma420 || info.chromaFormat == ChromaFormat::Chroma422)
        return hardware;
    if (info.chromaFormat == ChromaFormat::Chroma444) {
        IMPORTER_TRACE(tovrin::kDecoderTrace, 6, "Unsupported CHROMA Format 4:4:4, Using SW Decoding");
        return false;
    }
    // The assumed format is written into the record, so later readers of the field see 4:2:0 as
    // well. The profiles listed below turn the hardware path on even if the preference left it
    // off; with any other profile the preference stands.
    info.chromaFormat = ChromaFormat::Chroma420;
    const uint32_t profile = info.videoProfile;
    return hardware || (info.isHEVC && profile == kHEVCMain10) ||
           (info.isH264 && (profile == kH264Baseline || profile == kH264Main || profile == kH264High));
}

} // namespace

void MPEGInstance::ApplyVideoRequest(const MPEGOpenRequest& request, mpegInInfo* info)
{
    mDecodeOptions.width = request.width;
    mDecodeOptions.height = request.height;
    mDecodeOptions.fixFrameData = request.fixFrameData;
    SetDecoderPreferences(info);
    // The request for software comes after the preferences, which would otherwise overwrite the
    // path and the mode set here.
    if (!request.software) return;
    mDecodeOptions.useHardwarePath = false;
    mDecodeOptions.decodeMode = mDecoderPath = DecoderPath::VendorSoftware;
}

void MPEGInstance::SetDecoderPreferences(mpegInInfo* info)
{
    // Audio instances and missing states keep the options as they were.
    if (!mIsVideo || !info) return;
    mDecodeOptions.hardwareAcceleration =
        Kls::SerializeableValue<bool>(Kls::IProperties::Preferences(), Kls::kPrefsEnableh264Acceleration,
                                      mDecodeOptions.hardwareAcceleration);
    mDecodeOptions.enableNV12 = GetDebugDatabaseBool("Pellam.enable_bq_NV12_decode", false);
    mDecodeOptions.enableResolution = GetDebugDatabaseBool("Pellam.enable_bq_rez_decode", true);
    mDecodeOptions.allowHEVC = GetDebugDatabaseBool("Pellam.enable_bq_HEVC_decode", true);
    // ChooseDecoderPath reads the acceleration flag, so that is set first. CheckChroma then has
    // the last word on the path.
    mDecodeOptions.useHardwarePath = CheckChroma(*info, ChooseDecoderPath(*info));
}

// Answers whether the choice takes the hardware path.
bool MPEGInstance::ChooseDecoderPath(const mpegInInfo& info)
{
    const std::string preference = zebcore::debug::DebugDatabase::Instance().GetEntry(
        "Pellam.decoder_pref (default/hw/sw/native_sw)", "default");
    DecoderPath& mode = mDecodeOptions.decodeMode;
    // Software is the starting point, and it remains for "sw", for "native_sw" on anything but
    // HEVC, and for the default without acceleration. Unknown text counts as the default.
    mode = DecoderPath::VendorSoftware;
    if (preference == "hw") {
        mode = DecoderPath::Hardware;
    } else if (preference == "native_sw") {
        if (info.isHEVC) mode = DecoderPath::NativeSoftware;
    } else if (preference != "sw") {
        if (mDecodeOptions.hardwareAcceleration)
            mode = DecoderPath::Automatic;
        else
            IMPORTER_TRACE(tovrin::kDecoderTrace, 6, "Using Main Concept SW Decompression");
    }
    // The options keep Automatic for the engine, but GetDecoderPath reports it as Hardware.
    mDecoderPath = mode == DecoderPath::Automatic ? DecoderPath::Hardware : mode;
    // Native software counts as the hardware path too, since it also runs through the demux-decode
    // engine.
    return mode != DecoderPath::VendorSoftware;
}

bool MPEGInstance::NeedsVendorDecoder() const
{
    return !mIsVideo || !mDecodeOptions.useHardwarePath || mHardwareFallback;
}

HostResult MPEGInstance::FallBackToVendorDecoder()
{
    // Set before the reopening, because ConfirmHEVCDecoding asks NeedsVendorDecoder during the
    // allocation.
    mHardwareFallback = true;
    // The open states were already made with the SDK's decoder in mind, so they can stay.
    if (mVendorDecodingConfirmed) return HostResult::Ok;
    // Everything goes, the snapshot and the file included; AllocateMPEGInfo checks the file out
    // again.
    Close();
    Allocation allocation = AllocateMPEGInfo(false);
    if (allocation.info) AddRecord(std::move(allocation.info));
    return allocation.error;
}

mpegInInfo* MPEGInstance::FindRecord(int32_t frame)
{
    if (frame == kNoFrame) return mCurrentInfo;
    if (const std::optional<size_t> selected = SelectRecord(frame)) {
        MPEGInstanceRecord& record = MarkAsUsedLast(*selected);
        record.positionKey = frame;
        return record.info ? record.info.get() : mCurrentInfo;
    }
    // When no new state can be made, the current one is used, however far it is from the frame.
    if (MPEGInfoPtr info = AllocateMPEGInfo(false).info) AddRecord(std::move(info), frame);
    return mCurrentInfo;
}

// Moves the record to the end and shifts the later ones down: A, B, C with index 0 becomes B, C,
// A. Indexes found earlier are no longer valid afterwards.
MPEGInstanceRecord& MPEGInstance::MarkAsUsedLast(size_t record)
{
    const auto used = mRecords.begin() + static_cast<ptrdiff_t>(record);
    std::rotate(used, used + 1, mRecords.end());
    return mRecords.back();
}

// Nothing when the frame is better served by a new state.
std::optional<size_t> MPEGInstance::SelectRecord(int32_t frame,
                                                 std::optional<uint32_t> hardwareDistance) const
{
    if (mRecords.empty()) return std::nullopt;
    if (frame == kNoFrame) return mRecords.size() - 1;

    // A hardware decoder that is a little before the frame only has to play on, which beats any jump.
    const auto distanceTo = [&](size_t record) { return int64_t{frame} - mRecords[record].positionKey; };
    // Pairs compare by their first part, so playing on wins over a shorter distance. With a
    // hardware distance of 10 and frame 100, a record at 95 costs (false, 5) and beats one at 101,
    // which costs (true, 1).
    const auto cost = [&](size_t record) {
        const int64_t distance = distanceTo(record);
        const bool playsOn = hardwareDistance && distance > 0 && distance < *hardwareDistance;
        return std::pair(!playsOn, std::abs(distance));
    };
    size_t best = 0;
    // On a tie the later record wins, which is the more recently used one.
    for (size_t record = 1; record < mRecords.size(); ++record)
        if (cost(record) <= cost(best)) best = record;

    const int64_t distance = distanceTo(best);
    // Going back is costlier than going on. For frame 10 without a hardware distance, a record at
    // 12 is reused, while one at 13 reaches the limit of 3 and asks for a new state.
    int64_t threshold = distance >= 0 ? GetDistanceToNeedNewMPEGInfo() : kBackwardDistanceForNewState;
    // A hardware decoder at or past the frame gets the limit 0, so it asks for a new one as long
    // as there is room.
    if (hardwareDistance) threshold = distance > 0 ? *hardwareDistance : 0;
    // A record that has served no frame yet is used before another is made, and once the limit on
    // records is reached the nearest one has to do.
    const bool wantsNewState = !IsMPEGMultipleOpensDisabled() && std::abs(distance) >= threshold &&
                               mRecords.size() < kMaxStates && mRecords[best].positionKey != kNoFrame;
    return wantsNewState ? std::nullopt : std::optional(best);
}

} // namespace Importer
