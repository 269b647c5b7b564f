/*
 * Compares what a movie says about a ProRes track with the header of its first frame, then turns
 * the result into a list of pixel formats. AnalyzeProResSource starts with pass-through allowed
 * and withdraws it for each disagreement. GetProResPixelFormats takes that source and builds the
 * offer, remembering the deepest decoded format and the 10-bit one. SelectClipFrameDescriptor
 * later uses those two to upgrade a frame request, after asking CanDecodeAtDraftSize whether the
 * size permits it.
 */
#include "ProResFormats.h"

#include "CodecFamilies.h"
#include "Diagnostics.h"
#include "PixelDescription.h"

#include <Brasque/CodecFactory.h>
#include <Brasque/FrameHeaders.h>
#include <Ostrel/PixelFormats.h>
#include <Vxm/Application.h>

namespace Tarquil {

namespace {

using zebmediatypes::ChannelBitDepth;
namespace Description = Importer::PixelDescription;

constexpr int32_t kTallestStandardDefinition = 576;

constexpr int32_t kDeepestDraftLevel = 3;
constexpr int32_t kNarrowestDraft = 160;
constexpr int32_t kShortestDraftSource = 120;
// This lies beyond kDeepestDraftLevel, so a request that ends here is refused.
constexpr int32_t kLevelOfAnySmallerSize = 5;

constexpr int32_t kBestDraftQuality = 1;
constexpr int32_t kHighQuality = 3;

// How an 'ALFA' record says that the fourth channel is to be taken.
enum class AlphaUse { Straight, Ignored, PremultipliedOrInverted };

AlphaUse ReadAlphaUse(QT::ByteSpan description)
{
    constexpr size_t kLowFlagsOffset = 5;
    constexpr size_t kKindOffset = 9;
    constexpr uint8_t kPremultipliedOrInvertedFlags = 0x03;
    enum Kind : uint8_t { kPremultiplied = 1, kIgnored = 2, kAbsent = 3 };

    // Bytes past the end read as 0, so an empty or short record counts as straight alpha unless a
    // byte that is there says otherwise.
    const auto byteAt = [&](size_t offset) { return offset < description.size() ? description[offset] : 0; };
    const int kind = byteAt(kKindOffset);
    // The kind is tested before the flags: a channel marked as ignored or absent stays so,
    // whatever the flags say.
    if (kind == kIgnored || kind == kAbsent) return AlphaUse::Ignored;
    const bool isFlagged = byteAt(kLowFlagsOffset) & kPremultipliedOrInvertedFlags;
    return kind == kPremultiplied || isFlagged ? AlphaUse::PremultipliedOrInverted : AlphaUse::Straight;
}

void DisablePassThrough(ProResSource& source, const auto&... reason)
{
    // Nothing sets this back to true, so the checks can run in any order and several may fail,
    // each leaving its own trace.
    source.allowsPassThrough = false;
    IMPORTER_TRACE("Tarquil", 6, reason..., " Smart rendering disabled for this source.");
}

bool IsRec601Source(const QT::ColorParameters& color, const Brasque::ProResHeaderInfo& header)
{
    // Without colour parameters in the movie the frame header decides. Otherwise the movie wins,
    // and a differing header is only traced.
    if (color == QT::ColorParameters{}) return header.IsRec601();
    const auto primaries = PrimariesCode{color.primaries};
    const bool isRec601 = primaries == PrimariesCode::BT601PAL || primaries == PrimariesCode::BT601NTSC;
    if (header.HasColorInfo() && header.IsRec601() != isRec601)
        IMPORTER_TRACE("Tarquil", 5,
                       "ProRes color data mismatch between wrapper and bitstream.  Using wrapper value: ",
                       isRec601 ? "Rec. 601" : "Rec. 709");
    return isRec601;
}

void AnalyzeAlpha(const ProResWrapper& wrapper, const Brasque::ProResHeaderInfo& header, ProResSource& source)
{
    const AlphaUse use = ReadAlphaUse(wrapper.alphaDescription);
    source.hasAlpha = wrapper.depthHasAlpha && use != AlphaUse::Ignored;
    // This doesn't depend on hasAlpha: the record alone stops pass-through, even if the depth
    // declares no alpha.
    if (use == AlphaUse::PremultipliedOrInverted)
        DisablePassThrough(source, "Premultiplied or inverted alpha detected. ");
    if (source.hasAlpha != header.hasAlpha)
        DisablePassThrough(source, "ProRes bitstream alpha flag does not match file metadata. ");
}

bool ContradictsCodec(FourCC codec, bool is422)
{
    // A 4444 codec should not be 4:2:2 and any other should be, so the two flags normally differ.
    // Equal values mean a contradiction, such as a 4444 codec over a 4:2:2 frame.
    return IsProRes4444Codec(codec) == is422;
}

// From the shallowest to the deepest, but for 4:2:2, where the 10-bit format comes first.
std::vector<HostPixelFormat> ListDecodedFormats(const ProResSource& source)
{
    using namespace Pixels;
    // GetProResPixelFormats relies on the order of these lists: it takes the last entry as the
    // full decoded format and, for 4:2:2, the first as the 10-bit one.
    if (source.is422 && source.isRec601) return {kV210_601, kUYVY8_601, kUYVYFloat_601};
    if (source.is422) return {kV210_709, kUYVY8_709, kUYVYFloat_709};
    if (source.isRec601 && source.hasAlpha) return {kVUYA8_601, kVUYAFloat_601};
    if (source.isRec601) return {kVUYX8_601, kVUYXFloat_601};
    if (source.hasAlpha) return {kVUYA8_709, kVUYAFloat_709};
    return {kVUYX8_709, kVUYXFloat_709};
}

int32_t DraftLevel(int32_t sourceWidth, int32_t wantedWidth)
{
    int32_t level = 0;
    // Stops at the first halving that is no wider than wanted. From 1920 to 500 the widths tried
    // are 1920, 960 and 480, which gives level 2. A wanted width of 0 ends at the limit.
    while (level < kLevelOfAnySmallerSize && (sourceWidth >> level) > wantedWidth)
        ++level;
    return level;
}

bool AllowsDraftWithAlpha(FourCC codec)
{
    if (Importer::GetDebugDatabaseBool("ProResDirectDecompressor.downsampleAll4444", false)) {
        IMPORTER_TRACE("CodecCanDoDecimatedSize", 6, "NOTE: Allowing downsampling of 4444 type ",
                       static_cast<uint32_t>(codec));
        return true;
    }
    IMPORTER_TRACE(
        "CodecCanDoDecimatedSize", 6,
        "rejected in-process ProRes draft size due to Alpha type - non-opaque alpha types not supported.");
    return false;
}

} // namespace

ProResSource AnalyzeProResSource(const ProResWrapper& wrapper, std::span<const uint8_t> firstSample)
{
    const bool is4444 = IsProRes4444Codec(wrapper.codec);
    // Without a decompressor the frame isn't examined. The codec alone then decides the
    // subsampling, alpha and Rec. 601 stay false, and pass-through remains allowed.
    if (!Brasque::CodecFactory::IsDecompressorAvailable("ap4x"_fourcc, Brasque::CodecVendor::Default))
        return {.is422 = !is4444, .allowsPassThrough = true};
    const auto header = Brasque::ProResHeaderInfo::AnalyzeFrame(firstSample);
    // An unreadable header leaves the defaults: 4:2:2 whatever the codec, and no pass-through.
    if (!header) return {};

    ProResSource source{.is422 = header->is422,
                        .isRec601 = IsRec601Source(wrapper.color, *header),
                        .allowsPassThrough = true};
    // Rec. 601 is expected exactly up to a height of 576. Both a 1080-line clip marked Rec. 601
    // and a 486-line clip not so marked lose pass-through.
    if (source.isRec601 != (wrapper.height <= kTallestStandardDefinition))
        DisablePassThrough(source, "Unexpected Rec 601 for ProRes media of height ", wrapper.height, ". ");
    if (is4444) AnalyzeAlpha(wrapper, *header, source);
    if (ContradictsCodec(wrapper.codec, source.is422))
        DisablePassThrough(source, "ProRes color subsampling does not match the codec type. ");
    const bool hasFields =
        wrapper.fieldType == FieldType::UpperFirst || wrapper.fieldType == FieldType::LowerFirst;
    // The header is compared only when the movie names a field order. A progressive or missing
    // type in the movie is accepted as it is.
    if (hasFields && wrapper.fieldType != header->fieldType)
        DisablePassThrough(source, "ProRes field type ", header->fieldType,
                           " does not match file metadata. ");
    if (wrapper.hasEmbeddedLook) DisablePassThrough(source, "ProRes clip has an embedded LUT.");
    return source;
}

ProResPixelFormats GetProResPixelFormats(FourCC codec, const ProResSource& source)
{
    ProResPixelFormats formats{.codec = codec};
    if (!source.is422 && Vxm::GetApplicationType() == Vxm::ApplicationType::Compositor) {
        formats.decoded = source.hasAlpha ? Pixels::kARGB16 : Pixels::kXRGB16;
        formats.offered = {*formats.decoded, source.hasAlpha ? Pixels::kARGB8 : Pixels::kXRGB8};
    } else {
        formats.offered = ListDecodedFormats(source);
        // Must be read before pass-through is appended below, or the last entry would no longer be
        // a decoded format.
        formats.decoded = formats.offered.back();
    }
    if (source.is422) formats.tenBit = formats.offered.front();
    if (source.allowsPassThrough) formats.offered.push_back(Pixels::PassThroughOf(codec));
    if (ContradictsCodec(codec, source.is422))
        IMPORTER_TRACE("ProResPixelFormat", 5, "ProRes color subsampling does not match the codec type.");
    return formats;
}

void SelectClipFrameDescriptor(const ProResPixelFormats& formats, FrameDescriptorRec& record,
                               int32_t sourceWidth, int32_t sourceHeight)
{
    const auto chosen = Ost::SDKToKlsPixelFormat(record.chosenFormat);
    // A chosen format that is already deeper than 8 bits is left alone.
    if (Description::IsOrdinary(chosen) && Description::DepthOf(chosen) != ChannelBitDepth::Int8) return;
    // Below quality 3 the request goes on only if the record allows low quality.
    if (record.quality < kHighQuality && record.allowsLowQuality != 1) return;

    const auto isUsable = [&](const std::optional<HostPixelFormat>& format) {
        return format && CanDecodeAtDraftSize(formats.codec, Ost::SDKToKlsPixelFormat(*format), sourceWidth,
                                              sourceHeight, DraftLevel(sourceWidth, record.chosenWidth));
    };
    // Only the lowest qualities try the 10-bit format, and they fall back to the full decoded one
    // if it can't be used.
    const auto candidate =
        record.quality <= kBestDraftQuality && isUsable(formats.tenBit) ? formats.tenBit : formats.decoded;
    // CanDecodeAtDraftSize refuses formats deeper than 8 bits above level 0, so such a candidate
    // gets through only if the chosen width is at least the source's.
    if (!isUsable(candidate)) return;

    record.chosenFormat = *candidate;
    IMPORTER_TRACE("ProResPixelFormatHelper", 6, "SelectClipFrameDescriptor(): queried for ",
                   record.queriedWidth, " x ", record.queriedHeight, "Quality ", record.quality, ", Field ",
                   record.field, ", PF: ", record.queriedFormat, "\nreturned: ", record.chosenWidth, " x ",
                   record.chosenHeight, ", PF: ", record.chosenFormat);
}

bool CanDecodeAtDraftSize(FourCC codec, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                          int32_t level)
{
    // Full size passes before any limit on depth or dimensions applies.
    if (level < 1) return true;
    if (level > kDeepestDraftLevel || Description::DepthOf(format) != ChannelBitDepth::Int8) return false;
    // The width is measured after halving, the height before it.
    if ((width >> level) < kNarrowestDraft || height < kShortestDraftSource) return false;
    // Both halved sides must be even. 1920x1080 passes at level 2 as 480x270 but fails at level 3,
    // where the height is 135; 3840x2160 passes at level 3.
    if ((width >> level) % 2 != 0 || (height >> level) % 2 != 0) return false;
    return !IsProRes4444Codec(codec) || !Description::HasAlpha(format) || AllowsDraftWithAlpha(codec);
}

} // namespace Tarquil
