// What the intra-frame reader tells the host about a clip: its formats, its colours and its capabilities.
#include "QTNativeIFrameReader.h"

#include "AnimationFormats.h"
#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "IntraFrameCodecs.h"
#include "MovieMetadata.h"
#include "PixelDescription.h"
#include "ProResRawEnvironment.h"
#include "RawFormats.h"

#include <Brasque/DNx.h>
#include <Brasque/RawUtilities.h>
#include <Ferrox/Device.h>
#include <Ostrel/Environment.h>
#include <Ostrel/PixelFormats.h>

#include <cstring>

namespace Tarquil {

namespace {

void DescribeProRes(imFileInfoRec8& info)
{
    using namespace Capability;
    // The source settings bit is put only among the known capabilities, never among those the clip
    // has. Zero copy joins the latter only if the GPU and the Afterburner path both allow it.
    info.knownCapabilities |= kSourceSettings | kProRes | kProResPassThrough | kZeroCopy;
    info.capabilities |= kProRes | kProResPassThrough;
    if (Ost::IsGPUAccelerationAvailable() && Frx::EnableAfterburnerZeroCopy()) info.capabilities |= kZeroCopy;
    info.colorManaged = 1;
}

// Applications differ in where they write it.
QT::ByteSpan FindAlphaDescription(const QT::IQTMovie& movie, const QT::SampleDescription& description)
{
    constexpr FourCC kType = "ALFA"_fourcc;
    // The movie's user data wins over the extension in the sample description. With neither, the
    // span is empty.
    return movie.GetUserData(kType).value_or(description.FindExtension(kType).value_or(QT::ByteSpan{}));
}

// Copies by bytes, because the host's pointer has no promised alignment. It reads the full size of
// Settings, so the caller must be sure that the record is that long.
template <typename Settings>
Settings LoadSettings(const void* record)
{
    Settings settings;
    std::memcpy(&settings, record, sizeof settings);
    return settings;
}

HostResult AnswerColorCodes(const vmxSEIColorCodesRec& codes, ColorSpaceRec& record)
{
    record.codes = codes;
    record.kind = ColorKind::ColorCodes;
    return HostResult::Ok;
}

} // namespace

HostResult QTNativeIFrameReader::GetInfo(const FileAccessRec& file, imFileInfoRec8& info,
                                         QT::SampleScope scope, StreamDecisions& decisions)
{
    // Set before anything else, because LoadCanonRawMetadata loads by this scope.
    mSampleScope = scope;
    HostResult result = QueuedVideoReader::GetInfo(file, info, scope, decisions);
    // An answer that is no description, a clip without video, or video already left to another
    // reader goes back as the base class made it.
    if (!IsDescribed(result) || !info.hasVideo || decisions.deferVideo) return result;

    const CodecFamily family = FamilyOf(mVideo.codec);
    if (family == CodecFamily::DNx) DescribeDNx(info, decisions);
    // A CineForm clip whose header can't be had changes only the result; the rest of the
    // information is still filled in.
    if (family == CodecFamily::CineForm && !DescribeCineForm(info)) result = HostResult::CodecNotNative;
    if (family == CodecFamily::ProResRaw) DescribeProResRaw(info);
    if (family == CodecFamily::ProRes) DescribeProRes(info);
    info.supportsAsyncFrames = 1;
    return result;
}

void QTNativeIFrameReader::DescribeDNx(imFileInfoRec8& info, StreamDecisions& decisions)
{
    if (const AvidQTMetaHelper meta(mQTVideoTrack); meta.GotAllData()) {
        // Zero means no override. Any other width goes into both records, so that the host and the
        // decoder, which is set up from mVideo, agree: an override of 1440 makes both 1440.
        if (const int32_t width = Brasque::GetDNxOverrideThinRasterSize(meta.GetDNxHDCompressionID()))
            info.width = mVideo.width = width;
        // Off by default. When it is on, only a clip with compressed legacy alpha is given up by
        // this reader.
        if (Importer::GetDebugDatabaseBool("Tarquil.SendDNxHDCompressedAlphaToQuickTime", false) &&
            GetLegacyAlphaType(meta) == DNxHDAlphaType::Compressed)
            decisions.deferVideo = true;
    }
    // Uses what DetermineDNxFormats stored, so the formats must have been determined before this.
    SetAlphaType(info, mDNxFormats.hasAlpha);
    info.depth = static_cast<int16_t>(mDNxFormats.hasAlpha ? kDepthWithAlpha : kOpaqueDepth);
}

std::optional<Brasque::CineformHeaderInfo> QTNativeIFrameReader::GetCineFormHeaderInfo()
{
    // Checked first, so that a host without the decompressor doesn't pay for reading a sample.
    if (!HostHasDecompressor(mVideo.codec)) return std::nullopt;
    // The temporary sample owns the bytes and lives until the end of this statement, so the header
    // must be worked out within it.
    return Brasque::FillCineformHeaderInfo(ReadFirstSample().bytes);
}

// Only the frames know what they hold: the description says depth 24 even with alpha.
bool QTNativeIFrameReader::DescribeCineForm(imFileInfoRec8& info)
{
    const auto header = GetCineFormHeaderInfo();
    // Replaces the list from DeterminePixelFormats with what the frame itself holds, or empties it
    // when there is no header. The alpha type below is judged by the first entry alone.
    mVideo.pixelFormats = header ? header->pixelFormats : std::vector<HostPixelFormat>{};
    namespace Renderer = Importer::PixelDescription::Renderer;
    SetAlphaType(info, Renderer::HasStraightAlpha(Renderer::CodeOf(mVideo.FirstPixelFormat())));
    info.fieldType = header ? header->fieldType : FieldType::Progressive;
    return header.has_value();
}

void QTNativeIFrameReader::DescribeProResRaw(imFileInfoRec8& info)
{
    info.knownCapabilities |= Capability::kProResRaw | Capability::kSourceSettings;
    info.colorManaged = IsProResRawColorManaged();
    // Without the decoder, the capability is known but not claimed, and a placeholder becomes the
    // only format, so the clip can still be described.
    if (IsProResRawAvailable())
        info.capabilities |= Capability::kProResRaw;
    else
        mVideo.pixelFormats = {kProResRawPlaceholderFormat};
    // Called whether or not the decoder is there.
    AnnounceProResRawClip(GetMediaFilePath(), mSuites.basic);
}

void QTNativeIFrameReader::SetAlphaType(imFileInfoRec8& info, bool hasAlpha)
{
    info.alphaType = mVideo.alphaType = hasAlpha ? AlphaType::Straight : AlphaType::Opaque;
}

bool QTNativeIFrameReader::SupportsCodec(const QT::TrackRef& track, FourCC codec) const
{
    return CanDecodeNatively(track, codec);
}

// More than a query: some cases also set the chroma text in mVideo, and the ProRes and DNx ones
// store their whole result for later calls. The order of the list matters, as the Canon RAW colour
// spaces are worked out for its first entry.
std::vector<HostPixelFormat> QTNativeIFrameReader::DeterminePixelFormats()
{
    using enum CodecFamily;
    using namespace Pixels;
    const FourCC codec = mVideo.codec;
    switch (FamilyOf(codec)) {
    case JPEG: return {kVUYX8_601};
    case IMX: return {kYUYV8_601};
    case Animation: return GetAnimationPixelFormats(mVideo);
    case AVCIntra: mVideo.chromaSubsampling = kChroma422Text; return {kV210_709, kAVCIntraPassThrough};
    case CanonRaw:
        // An empty list, here and for CineForm, says that the host has no decompressor for the
        // codec.
        return HostHasDecompressor(codec) ? std::vector{kBGRX8, kXRGB16} : std::vector<HostPixelFormat>{};
    case CineForm:
        return HostHasDecompressor(codec) ? std::vector{kBGRA8, PassThroughOf(codec)}
                                          : std::vector<HostPixelFormat>{};
    case ProResRaw: return GetProResRawPixelFormats();
    case ProRes: return DetermineProResFormats();
    case DNx: return DetermineDNxFormats();
    default: return {kBGRA8};
    }
}

std::vector<HostPixelFormat> QTNativeIFrameReader::DetermineProResFormats()
{
    const QT::SampleDescription& description = mQTVideoTrack->GetDescription();
    // Gathers what the container says about the clip. The analysis sets it beside the first
    // frame's own bytes, which are empty if the read failed.
    const ProResWrapper wrapper{.codec = mVideo.codec,
                                .height = mVideo.height,
                                .depthHasAlpha = mVideo.DepthHasAlpha(),
                                .color = description.video.color.value_or(QT::ColorParameters{}),
                                .alphaDescription = FindAlphaDescription(GetMovie(), description),
                                .fieldType = GetFieldType(),
                                .hasEmbeddedLook = GetMovie().FindMetadata(kCameraLookKey) != nullptr};
    const ProResSource source = AnalyzeProResSource(wrapper, ReadFirstSample().bytes);
    mVideo.chromaSubsampling = source.is422 ? kChroma422Text : kChroma444Text;
    // Kept whole, because OnSelectClipFrameDescriptor chooses from it later.
    mProResFormats = GetProResPixelFormats(mVideo.codec, source);
    return mProResFormats.offered;
}

std::vector<HostPixelFormat> QTNativeIFrameReader::DetermineDNxFormats()
{
    const AvidQTMetaHelper meta(mQTVideoTrack);
    // Without complete metadata mDNxFormats and the chroma text stay as they were, and only plain
    // BGRA is offered.
    if (!meta.GotAllData()) return {Pixels::kBGRA8};
    mDNxFormats = GetDNxPixelFormats(meta, mVideo.codec, GetLegacyAlphaType(meta));
    mVideo.chromaSubsampling = mDNxFormats.is422 ? kChroma422Text : kChroma444Text;
    return mDNxFormats.offered;
}

DNxHDAlphaType QTNativeIFrameReader::GetLegacyAlphaType(const AvidQTMetaHelper& meta) const
{
    // Judged by the sample of frame 0 alone; if it can't be found, the clip counts as having no
    // legacy alpha.
    const auto first = FindSampleForFrame(0);
    return first ? GetDNxHDAlphaType(*first, meta, mVideo.width, mVideo.height) : DNxHDAlphaType::None;
}

HostResult QTNativeIFrameReader::OnSelectClipFrameDescriptor(FrameDescriptorRec& record)
{
    // Remembered only for the trace below, which speaks up when the format changed but not when
    // only the size did.
    const HostPixelFormat before = record.chosenFormat;
    if (FamilyOf(mVideo.codec) == CodecFamily::ProRes) {
        SelectClipFrameDescriptor(mProResFormats, record, mVideo.width, mVideo.height);
    } else if (IsDNxCodec(mVideo.codec)) {
        // With incomplete metadata the format already in the record stands, and the answer is
        // still Ok.
        if (const AvidQTMetaHelper meta(mQTVideoTrack); meta.GotAllData())
            record.chosenFormat = SelectDNxPixelFormat(meta, mQTVideoTrack->GetDescription().video, record);
    }
    if (record.chosenFormat != before)
        IMPORTER_TRACE("Tarquil", 6, "OnSelectClipFrameDescriptor(): queried for ", record.queriedWidth,
                       " x ", record.queriedHeight, ", PF: ", record.queriedFormat,
                       "\nreturned: ", record.chosenWidth, " x ", record.chosenHeight,
                       ", PF: ", record.chosenFormat);
    return HostResult::Ok;
}

bool QTNativeIFrameReader::HasRawColorSpaces() const
{
    // When this is false, the base class answers for indexed colour spaces, even for a raw clip.
    return Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled() &&
           (IsSupportedProResRaw(mVideo.codec) || IsCanonRawCodec(mVideo.codec));
}

std::vector<vmxSEIColorCodesRec> QTNativeIFrameReader::DetermineColorSpaces() const
{
    if (!HasRawColorSpaces()) return {};
    return IsCanonRawCodec(mVideo.codec) ? GetCanonRawColorSpaces(mVideo.FirstPixelFormat())
                                         : GetProResRawColorSpaces();
}

HostResult QTNativeIFrameReader::GetColorSpace(int32_t index, ColorSpaceRec& record) const
{
    if (!HasRawColorSpaces()) return QueuedVideoReader::GetColorSpace(index, record);
    // Counts from zero: with three colour spaces, 0 to 2 are answered and 3 gives NoSuchStream.
    // The signed size keeps a negative index from turning into a huge one.
    if (index < 0 || index >= std::ssize(mVideo.colorSpaces)) return HostResult::NoSuchStream;
    return AnswerColorCodes(mVideo.colorSpaces[index], record);
}

HostResult QTNativeIFrameReader::GetColorSpaceFromOpaqueData(const void* settings,
                                                             ColorSpaceRec& record) const
{
    if (!settings) return HostResult::OtherError;
    // Ok with the record untouched: the settings have no say in the colour space here.
    if (!HasRawColorSpaces()) return HostResult::Ok;
    if (IsCanonRawCodec(mVideo.codec)) {
        // The host doesn't say how long the record is; one of the other kind is shorter.
        if (LoadSettings<SourceSettingsType>(settings) != CanonRawSettings::kType)
            return HostResult::OtherError;
        // Worked out from the settings themselves, not looked up in mVideo.colorSpaces as for
        // ProRes RAW.
        return AnswerColorCodes(Brasque::GetSEIColorCodesFromOpaqueData(
                                    LoadSettings<CanonRawSettings>(settings), mVideo.FirstPixelFormat()),
                                record);
    }
    // The stored number counts from one, unlike the index in GetColorSpace. With three colour
    // spaces, 1 gives the first and 3 the last, while 0 and 4 are refused.
    const uint32_t number = LoadSettings<ProResRawSettings>(settings).colorSpace;
    if (number < 1 || number > mVideo.colorSpaces.size()) return HostResult::OtherError;
    return AnswerColorCodes(mVideo.colorSpaces[number - 1], record);
}

} // namespace Tarquil
