/*
 * Turns the payload of 'stsd' into one SampleDescription for each entry that its count covers. An
 * entry opens with the same 16 bytes whatever the media; what follows goes to a parser chosen by
 * media type, which takes the fixed fields in the order in which they are stored and treats the
 * rest as extension boxes. The fields have no tags, so leaving out or reordering a read shifts the
 * ones after it. DataReferenceNumber goes back later to the entry's own bytes, which the
 * description keeps in data.
 */
#include "Descriptions.h"

#include "MovieLimits.h"
#include "MovieText.h"
#include "Palettes.h"
#include "SoundDescriptions.h"

#include <Pondrel/IQTTrack.h>

#include <algorithm>
#include <tuple>

namespace QT {
namespace {

// Size, codec and six reserved bytes.
constexpr size_t kDataReferenceOffset = 14;

std::vector<Extension> ListExtensions(const BoxList& boxes)
{
    std::vector<Extension> extensions;
    for (const Box& box : boxes.All())
        extensions.push_back({box.type, box.payload});
    return extensions;
}

// An 'nclc' may stand beside a 'colr' that holds an ICC profile.
std::optional<ColorParameters> ParseColor(const BoxList& extensions)
{
    // Four bytes of kind and three 16-bit codes: 4 + 3 * 2 = 10. A shorter 'colr' is passed over,
    // and the search goes on with the next box.
    constexpr size_t kKindAndCodes = 10;
    for (const Box& box : extensions.All()) {
        if (box.type != "colr"_fourcc || box.payload.size() < kKindAndCodes) continue;
        FieldReader reader(box.payload);
        const FourCC kind = reader.Code();
        // The braces matter: they evaluate the reads from left to right, which arguments in
        // parentheses would not guarantee.
        if (kind == "nclc"_fourcc || kind == "nclx"_fourcc)
            return ColorParameters{reader.U16(), reader.U16(), reader.U16()};
    }
    return std::nullopt;
}

std::optional<FieldInfo> ParseFieldInfo(const BoxList& extensions)
{
    FieldReader reader(extensions.GetOrEmpty("fiel"_fourcc));
    if (reader.Remaining() < 2 * sizeof(uint8_t)) return std::nullopt;
    return FieldInfo{reader.U8(), reader.U8()};
}

std::optional<PixelSpacing> ParsePixelSpacing(const BoxList& extensions)
{
    FieldReader reader(extensions.GetOrEmpty("pasp"_fourcc));
    if (reader.Remaining() < 2 * sizeof(uint32_t)) return std::nullopt;
    return PixelSpacing{reader.U32(), reader.U32()};
}

// Takes both words before it judges them, so the caller's reader moves on by 8 bytes either way.
// 1024 is lowered to 1023: 1024 and 512 give 1023 and 512, while 1025 in either word gives no
// quality at all.
std::optional<CodecQuality> ParseQuality(FieldReader& reader)
{
    constexpr uint32_t kMost = 1023;
    constexpr uint32_t kLossless = 1024;
    const uint32_t temporal = reader.U32();
    const uint32_t spatial = reader.U32();
    if (std::max(temporal, spatial) > kLossless) return std::nullopt;
    return CodecQuality{std::min(temporal, kMost), std::min(spatial, kMost)};
}

// QuickTime describes DVCPRO HD at the width to which a player stretches it.
uint16_t CodedWidth(FourCC codec, uint16_t described)
{
    static constexpr struct {
        FourCC codec;
        uint16_t shown;
        uint16_t coded;
    } kRasters[] = {{"dvh2"_fourcc, 1920, 1440}, {"dvh5"_fourcc, 1920, 1440}, {"dvh3"_fourcc, 1920, 1280},
                    {"dvh6"_fourcc, 1920, 1280}, {"dvhp"_fourcc, 1280, 960},  {"dvhq"_fourcc, 1280, 960}};
    // Codec and width must both match: 'dvh5' described as 1920 becomes 1440, but one already
    // described as 1440 keeps its width.
    for (const auto& raster : kRasters)
        if (raster.codec == codec && raster.shown == described) return raster.coded;
    return described;
}

BoxList ParseVideoFields(FieldReader reader, FourCC codec, VideoDescription& video)
{
    constexpr size_t kVersionAndVendor = 8;
    constexpr size_t kResolutionAndFrameCount = 14;
    constexpr size_t kNameField = 32;
    video.quality = ParseQuality(reader.Skip(kVersionAndVendor));
    video.width = CodedWidth(codec, reader.U16());
    video.height = reader.U16();
    video.compressorName = DecodeName(reader.Skip(kResolutionAndFrameCount).PascalString(kNameField));
    video.depth = reader.U16();
    video.palette = ParsePalette(reader, video.depth);
    // Compared by content, so a palette that equals the standard one for the depth doesn't count
    // as the entry's own.
    video.hasOwnPalette = video.palette != StandardPalette(video.depth);

    BoxList extensions = BoxList::Lenient(reader.Rest());
    video.color = ParseColor(extensions);
    video.fields = ParseFieldInfo(extensions);
    video.pixelSpacing = ParsePixelSpacing(extensions);
    return extensions;
}

BoxList ParseTimecodeFields(FieldReader reader, TimecodeDescription& timecode)
{
    constexpr uint32_t kDropFrameFlag = 1;
    timecode.dropFrame = (reader.Skip(sizeof(uint32_t)).U32() & kDropFrameFlag) != 0;
    timecode.timescale = reader.U32();
    timecode.frameDuration = reader.U32();
    timecode.framesPerSecond = reader.U8();

    // Some writers leave out the last byte when nothing follows it.
    if (reader.Remaining() > 0) timecode.keepsStartFrame = reader.U8() != 0;
    BoxList extensions = BoxList::Lenient(reader.Rest());
    timecode.reelName = DecodeName(InternationalText(extensions.GetOrEmpty("name"_fourcc)));
    return extensions;
}

SampleDescription ParseDescription(const Box& entry, FourCC mediaType, const SoundContext& sound)
{
    SampleDescription description{.codec = entry.type, .data = entry.whole};
    // 14 bytes up to the data reference number and 2 for the number itself, so the media's own
    // fields start at 16.
    const FieldReader fields = FieldReader(entry.whole).Skip(kDataReferenceOffset + sizeof(uint16_t));
    BoxList extensions;
    // For another media type the extensions stay empty, and only the codec and the entry's bytes
    // are filled in.
    if (mediaType == kVideoMedia) extensions = ParseVideoFields(fields, entry.type, description.video);
    if (mediaType == kSoundMedia) extensions = ParseSoundFields(fields, entry.type, sound, description.sound);
    if (mediaType == kTimecodeMedia) extensions = ParseTimecodeFields(fields, description.timecode);
    description.extensions = ListExtensions(extensions);
    return description;
}

// Ties references, not copies, so the description must outlive the result. Color, quality,
// compressor name and extensions are left out: entries that differ only there count as the same
// coding.
auto CodingOf(const SampleDescription& description)
{
    const VideoDescription& video = description.video;
    const SoundDescription& sound = description.sound;
    return std::tie(description.codec, video.width, video.height, video.depth, video.palette,
                    sound.sampleFormat, sound.channelCount, sound.sampleRate, sound.sampleSizeInBits);
}

} // namespace

std::vector<SampleDescription> ParseDescriptions(ByteSpan payload, FourCC mediaType, uint32_t timescale)
{
    FullBoxReader reader(payload);
    const uint32_t count = reader.U32();
    const BoxList entries = BoxList::Lenient(reader.Rest());
    // Taking the first `count` entries below needs that many to exist. Boxes beyond the count are
    // ignored.
    Require(count <= entries.All().size() && count <= Limits::kDescriptions);

    const SoundContext sound{.timescale = timescale, .hasIsoEntries = reader.Version() == 1};
    std::vector<SampleDescription> descriptions;
    for (const Box& entry : std::span(entries.All()).first(count))
        descriptions.push_back(ParseDescription(entry, mediaType, sound));
    return descriptions;
}

uint16_t DataReferenceNumber(const SampleDescription& description)
{
    return FieldReader(description.data).Skip(kDataReferenceOffset).U16();
}

// Protected video ('drmi') is left out: the importer has an answer of its own for it.
bool IsEncrypted(const SampleDescription& description)
{
    const FourCC codec = description.codec;
    return codec == "encv"_fourcc || codec == "enca"_fourcc || codec == "aavd"_fourcc;
}

bool DescribeSameCoding(const SampleDescription& a, const SampleDescription& b)
{
    return CodingOf(a) == CodingOf(b);
}

} // namespace QT
