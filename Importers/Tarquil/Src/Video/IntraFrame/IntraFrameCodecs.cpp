/*
 * Decides by codec family whether a track can be decoded here, and how the host's decompressor for
 * it is to be set up. CanDecodeNatively gives the yes or no, with closer checks for DNx and
 * Animation tracks. ChooseDecompressor then fills in the decoder parameters, and repeats only some
 * of those checks. A new family therefore needs a case in both switches. Several answers can be
 * overridden from the debug database.
 */
#include "IntraFrameCodecs.h"

#include "AvidQTMetaHelper.h"
#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "RawFormats.h"

#include <Brasque/CodecSettings.h>
#include <Ostrel/ColorSpaces.h>

#include <algorithm>

namespace Tarquil {

namespace {

using Brasque::DecoderStateParams;
using Importer::GetDebugDatabaseBool;
using Importer::GetDebugDatabaseInt;

struct ParameterSetIndex {
    FourCC codec;
    int32_t index;
};

// A codec of the AVC-Intra family that isn't listed here gets no decompressor, although
// CanDecodeNatively accepts the whole family.
constexpr std::array<ParameterSetIndex, 12> kAvcIntraParameterSets{{
    {"ai52"_fourcc, 9},
    {"ai53"_fourcc, 7},
    {"ai55"_fourcc, 8},
    {"ai56"_fourcc, 6},
    {"ai5p"_fourcc, 4},
    {"ai5q"_fourcc, 3},
    {"ai12"_fourcc, 16},
    {"ai13"_fourcc, 18},
    {"ai15"_fourcc, 17},
    {"ai16"_fourcc, 19},
    {"ai1p"_fourcc, 14},
    {"ai1q"_fourcc, 13},
}};

// Two fields, each coded by itself. The frames don't say which comes first.
constexpr QT::FieldInfo kLowerFieldStoredFirst{.count = 2, .detail = 6};

// The heavy decompressors have threads and memory of their own, so there are fewer of them than processors.
constexpr int kCoresPerProResRawInstance = 6;
constexpr int kProcessorsPerCanonInstance = 3;
constexpr int kProcessorsPerAvcIntraInstance = 2;
constexpr int kFewestSharedInstances = 4;

int32_t ProResRawInstanceLimit()
{
    // Zero stands for no override, so the limit is then worked out from the physical cores: 16
    // give 2, and 4 give 1 instead of 0.
    int32_t limit = GetDebugDatabaseInt("Tarquil.ProResRawInstanceCount", 0);
    if (limit == 0)
        limit = std::max(zebcore::utility::CPUCount_PhysicalCore() / kCoresPerProResRawInstance, 1);
    IMPORTER_TRACE("ProResRaw", 9, " Overriding instanceLimit to ", limit);
    return limit;
}

int32_t CanonInstanceLimit()
{
    if (const int32_t limit = GetDebugDatabaseInt("Tarquil.CanonRawInstanceCount", 0)) return limit;
    const int processors = zebcore::utility::CPUCount();
    // At least four instances, but no more than there are processors: 24 processors give 8, 6 give
    // 4, and 2 give 2.
    return std::min(processors, std::max(processors / kProcessorsPerCanonInstance, kFewestSharedInstances));
}

bool ChooseDNx(const QT::TrackRef& track, bool hasLegacyAlpha, DecoderStateParams& params)
{
    const AvidQTMetaHelper meta(track);
    // Without the complete metadata there is no compression ID to pass on, so this fails before
    // changing the parameters.
    if (!meta.GotAllData()) return false;
    params.codecType = Brasque::kCodecDNx;
    params.codecValue = meta.GetDNxHDCompressionID();
    params.properties.Set(Brasque::Property::kDNxLegacyAlpha, hasLegacyAlpha);
    return true;
}

bool ChooseAvcIntra(FourCC codec, DecoderStateParams& params)
{
    const auto* parameterSets = std::ranges::find(kAvcIntraParameterSets, codec, &ParameterSetIndex::codec);
    if (parameterSets == kAvcIntraParameterSets.end()) return false;
    params.codecType = Brasque::kCodecAVCIntra;
    params.usesSharedPool = true;
    // Half the processors, but at least four: 16 give 8 and 6 give 4. Unlike the Canon limit this
    // one isn't capped by the processor count, so 2 processors also give 4.
    params.instanceLimit =
        std::max(zebcore::utility::CPUCount() / kProcessorsPerAvcIntraInstance, kFewestSharedInstances);
    params.properties.Set(Brasque::Property::kSPSTableIndex, parameterSets->index);
    return true;
}

bool CanDecodeDNx(const QT::TrackRef& track)
{
    // ChooseDNx sets one compression ID for the whole track, so sample descriptions that disagree
    // rule the track out.
    return !GetDebugDatabaseBool("QT.DisableNativeDNxHDDecode", false) &&
           AvidQTMetaHelper(track).GotAllData() && track->DoDescriptionsAgree();
}

// Refuses what QTNativeAnimReader is there to take: delta frames, and depths other than 24 and 32.
bool CanDecodeAnimation(const QT::IQTTrack& track)
{
    if (const uint16_t depth = track.GetDescription().video.depth;
        depth != kOpaqueDepth && depth != kDepthWithAlpha) {
        IMPORTER_TRACE("QTFileUnsupported", 5, "Unsupported animation bit depth");
        return false;
    }
    if (track.HasDeltaFrames()) {
        IMPORTER_TRACE("QTFileUnsupported", 5, "Unsupported delta frames");
        return false;
    }
    return true;
}

} // namespace

// The codec is the caller's to give and isn't compared with the track's own; the track itself is
// looked at only for DNx and Animation.
bool CanDecodeNatively(const QT::TrackRef& track, FourCC codec)
{
    using enum CodecFamily;
    switch (FamilyOf(codec)) {
    case PNG:
    case ProRes:
    case AVCIntra:
    case IMX:
    case Hap: return true;
    case DNx: return CanDecodeDNx(track);
    case JPEG: return !GetDebugDatabaseBool("QT.DisableNativeJPEGDecode", false);
    case ProResRaw: return IsSupportedProResRaw(codec);
    case CanonRaw:
    case CineForm: return HostHasDecompressor(codec);
    case Animation:
        return IsAnimationNativeDecoderEnabled() && CanDecodeAnimation(Importer::GetMovieChecked(track));
    default: return false;
    }
}

bool CanDecodeTrackNatively(const QT::TrackRef& track)
{
    return CanDecodeNatively(track, Importer::GetMovieChecked(track).GetCodec());
}

bool HostHasDecompressor(FourCC codec)
{
    return Brasque::CodecFactory::IsDecompressorAvailable(codec, Brasque::CodecVendor::Default);
}

// On false the parameters may already be partly changed, at least in their codec type, so they
// aren't to be used then.
bool ChooseDecompressor(const QT::TrackRef& track, bool hasLegacyAlpha, DecoderStateParams& params)
{
    using enum CodecFamily;
    const QT::SampleDescription& description = Importer::GetMovieChecked(track).GetDescription();
    // The families that don't set a type of their own below keep the codec of the description.
    params.codecType = description.codec;
    switch (FamilyOf(description.codec)) {
    case PNG:
    case ProRes: return true;
    case JPEG:
        // Both the field count and the detail have to match; any other field layout leaves the
        // property false.
        params.properties.Set(Brasque::Property::kStoresLowerFieldFirst,
                              description.video.fields == kLowerFieldStoredFirst);
        return true;
    // CanDecodeNatively has no case for this family and so answers false for it.
    case JPEG2000: params.codecType = Brasque::kCodecJPEG2000; return true;
    case IMX: params.codecType = Brasque::kCodecIMX; return true;
    case Hap: params.codecType = Brasque::kCodecHap; return true;
    case DNx: return ChooseDNx(track, hasLegacyAlpha, params);
    case AVCIntra: return ChooseAvcIntra(description.codec, params);
    case ProResRaw: params.instanceLimit = ProResRawInstanceLimit(); return true;
    case CineForm: return HostHasDecompressor(description.codec);
    case CanonRaw:
        // The pool and the limit are set even when the host turns out to lack the decompressor.
        params.usesSharedPool = true;
        params.instanceLimit = CanonInstanceLimit();
        return HostHasDecompressor(description.codec);
    case Animation:
        params.codecType = Brasque::kCodecAnimation;
        // Passed on without a check; depth and delta frames are judged only in CanDecodeAnimation.
        params.properties.Set(Brasque::Property::kVideoBitDepth, description.video.depth);
        return IsAnimationNativeDecoderEnabled();
    default: return false;
    }
}

Brasque::HdrTransfer GetHdrTransfer(const QT::IQTTrack& track)
{
    using Brasque::HdrTransfer;
    const auto color = track.GetDescription().video.color.value_or(QT::ColorParameters{});
    // Only wide-gamut tracks count: PQ with BT.2020 primaries gives PQ, but PQ with BT.709
    // primaries gives None.
    if (PrimariesCode{color.primaries} != PrimariesCode::BT2020) return HdrTransfer::None;
    switch (TransferCode{color.transfer}) {
    case TransferCode::BT709: return HdrTransfer::BT709;
    case TransferCode::PQ: return HdrTransfer::PQ;
    case TransferCode::HLG: return HdrTransfer::HLG;
    default: return HdrTransfer::None;
    }
}

} // namespace Tarquil
