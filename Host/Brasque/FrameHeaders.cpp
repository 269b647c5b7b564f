/*
 * Reads what an importer needs from the first bytes of a ProRes or CineForm sample, without
 * decoding it. ProRes has a fixed layout, which is copied into a struct and checked as a whole
 * before a field is used. CineForm has a list of tags, gathered into a map from which the formats
 * and field order are then derived. Both answer nothing when the header is cut short or doesn't
 * make sense.
 */
#include <Brasque/FrameHeaders.h>

#include "BigEndian.h"
#include "DecodedPicture.h"

#include <zebmediatypes/PixelFormat.h>

#include <PixelFormatTable.h>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Brasque {
namespace {

// The start of a frame, as in SMPTE RDD 36.
struct ProResFrameStart {
    // Numbers are kept as byte arrays, so the struct has no alignment gaps and ReadBigEndian
    // settles the byte order.
    std::array<uint8_t, 4> frameSize;
    std::array<uint8_t, 4> identifier;
    std::array<uint8_t, 2> headerSize;
    std::array<uint8_t, 6> versionAndEncoder;
    std::array<uint8_t, 2> width;
    std::array<uint8_t, 2> height;
    // The lowest bits are listed first: 0x84 has interlaceMode 1 in bits 2 and 3, and chromaFormat
    // 2 in bits 6 and 7.
    uint8_t : 2, interlaceMode : 2, : 2, chromaFormat : 2;
    uint8_t aspectAndRate;
    uint8_t primaries;
    uint8_t transfer;
    uint8_t matrix;
    uint8_t alphaType : 4, : 4;
    std::array<uint8_t, 2> matrixFlags;
};
static_assert(sizeof(ProResFrameStart) == 28);

enum ProResChromaFormat { kProRes422 = 2, kProRes444 = 3 };

bool IsSoundProRes(const ProResFrameStart& start, size_t sampleSize)
{
    constexpr size_t kHeaderOffset = offsetof(ProResFrameStart, headerSize);
    // The header's size counts from its own field, 8 bytes into the sample. A size of 20 therefore
    // ends at 28, the least that covers this struct.
    const size_t headerEnd = kHeaderOffset + *ReadBigEndian<uint16_t>(start.headerSize, 0);
    // The bound on interlaceMode lets AnalyzeFrame cast it to FieldType. The reads can be
    // dereferenced unchecked because each array is exactly as long as its number.
    return FourCC{*ReadBigEndian<uint32_t>(start.identifier, 0)} == "icpf"_fourcc &&
           headerEnd >= sizeof start && headerEnd <= sampleSize &&
           (start.chromaFormat == kProRes422 || start.chromaFormat == kProRes444) &&
           start.interlaceMode <= static_cast<int>(FieldType::LowerFirst);
}

bool IsSpecified(uint8_t code)
{
    // libavutil's lists of primaries and of matrices share the code 2 for unspecified, so one test
    // serves both.
    return code != 0 && code != AVCOL_PRI_UNSPECIFIED;
}

enum class CineformTag {
    SampleIndex = 2,
    Marker = 4,
    Width = 20,
    Height = 21,
    SampleFlags = 68,
    EncodedFormat = 84,
};
enum CineformEncoding { kCineformYUV = 1, kCineformBayer = 2, kCineformRGB = 3, kCineformRGBA = 4 };

// A header is pairs of a 16-bit tag, negative when optional, and a 16-bit value, up to the first marker.
std::map<CineformTag, uint16_t> ReadCineformTags(std::span<const uint8_t> sample)
{
    constexpr int kSmallChunk = 0x4000; // its value, like the index's, counts the words that follow
    std::map<CineformTag, uint16_t> tags;
    size_t offset = 0;
    // The value is read first: if it is there, so is the tag before it. Each round moves on by at
    // least 4 bytes, so the loop ends.
    while (const auto value = ReadBigEndian<uint16_t>(sample, offset + sizeof(uint16_t))) {
        // The sign only marks a tag as optional, so 0xFFBC, or -68, counts as SampleFlags. A tag
        // that comes twice keeps its last value.
        const int number = std::abs(static_cast<int16_t>(*ReadBigEndian<uint16_t>(sample, offset)));
        const CineformTag tag{number};
        if (tag == CineformTag::Marker) return tags;
        tags[tag] = *value;
        const bool hasPayload = tag == CineformTag::SampleIndex || number & kSmallChunk;
        // An index with value 3 takes 4 * (1 + 3) = 16 bytes, which skips its three entries.
        offset += sizeof(uint32_t) * (1 + (hasPayload ? *value : 0));
    }
    // The sample ended before a marker, so the tags found so far are dropped. The caller then sees
    // a width of 0 and refuses.
    return {};
}

std::vector<HostPixelFormat> CineformFormats(int encoding, int height)
{
    using namespace Pixels;
    switch (encoding) {
    case kCineformYUV:
        if (Lmb::UsualMatrix(height) == HostPixels::YUVMatrix::Rec601) return {kV210_601, kUYVY8_601, kBGRX8};
        return {kV210_709, kUYVY8_709, kBGRX8};
    case kCineformBayer:
    case kCineformRGB: return {kBGRX16, kBGRX8};
    case kCineformRGBA: return {kBGRA16, kBGRA8};
    default: return {};
    }
}

} // namespace

std::optional<ProResHeaderInfo> ProResHeaderInfo::AnalyzeFrame(std::span<const uint8_t> sample)
{
    ProResFrameStart start{};
    if (sample.size() < sizeof start) return std::nullopt;
    // Copied because the sample's bytes may be unaligned.
    std::memcpy(&start, sample.data(), sizeof start);
    if (!IsSoundProRes(start, sample.size())) return std::nullopt;
    return ProResHeaderInfo{.height = *ReadBigEndian<uint16_t>(start.height, 0),
                            .is422 = start.chromaFormat == kProRes422,
                            .hasAlpha = start.alphaType != 0,
                            .fieldType = static_cast<FieldType>(start.interlaceMode),
                            .primaries = start.primaries,
                            .matrix = start.matrix};
}

bool ProResHeaderInfo::HasColorInfo() const
{
    return IsSpecified(primaries) || IsSpecified(matrix);
}

bool ProResHeaderInfo::IsRec601() const
{
    // The matrix outranks the primaries, and the height is only asked when neither is specified. A
    // BT.709 matrix with SMPTE 170M primaries is therefore not Rec. 601.
    if (IsSpecified(matrix)) return matrix == AVCOL_SPC_BT470BG || matrix == AVCOL_SPC_SMPTE170M;
    if (IsSpecified(primaries)) return primaries == AVCOL_PRI_BT470BG || primaries == AVCOL_PRI_SMPTE170M;
    return Lmb::UsualMatrix(height) == HostPixels::YUVMatrix::Rec601;
}

std::optional<CineformHeaderInfo> FillCineformHeaderInfo(std::span<const uint8_t> sample)
{
    constexpr uint16_t kProgressiveFlag = 1;
    auto tags = ReadCineformTags(sample);
    // The first encoders wrote nothing but 4:2:2, and didn't say so.
    tags.try_emplace(CineformTag::EncodedFormat, kCineformYUV);
    // Looking up a tag that is missing adds it as 0, so absent dimensions fail the next test just
    // as zero ones do.
    CineformHeaderInfo info{CineformFormats(tags[CineformTag::EncodedFormat], tags[CineformTag::Height])};
    if (info.pixelFormats.empty() || tags[CineformTag::Width] == 0 || tags[CineformTag::Height] == 0)
        return std::nullopt;
    // Added only after the test for emptiness, which would otherwise let an unknown encoding
    // through.
    info.pixelFormats.push_back(Pixels::PassThroughOf("CFHD"_fourcc));
    // Missing flags read as 0 and so count as interlaced.
    if (!(tags[CineformTag::SampleFlags] & kProgressiveFlag)) info.fieldType = FieldType::UpperFirst;
    return info;
}

} // namespace Brasque
