/*
 * Turns the fixed fields of a sound sample entry and the boxes behind them into one
 * SoundDescription. The fields are gathered in a StatedSound first, so that later steps needn't
 * know the version. If the codec turns out to be PCM, its coding is worked out from its name,
 * flags or boxes, then matched with a table of sample formats; compressed sound keeps its codec as
 * the format. The reader moves strictly forward: the boxes are whatever remains after the
 * version's own fields, so each of those must be read or skipped.
 */
#include "SoundDescriptions.h"

#include "ChannelLayouts.h"
#include "MovieLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace QT {
namespace {

enum class PcmKind { Unsigned, Signed, Float };

struct PcmCoding {
    PcmKind kind = PcmKind::Signed;
    uint32_t bits = 0;
    bool isLittleEndian = false;

    bool operator==(const PcmCoding&) const = default;
};

struct NamedPcmCoding {
    FourCC name;
    PcmCoding coding;
};

// The sample formats. As codecs, those wider than 16 bits mean the same.
constexpr NamedPcmCoding kSampleFormats[] = {
    {"raw "_fourcc, {PcmKind::Unsigned, 8, false}}, {"twos"_fourcc, {PcmKind::Signed, 8, false}},
    {"16be"_fourcc, {PcmKind::Signed, 16, false}},  {"16le"_fourcc, {PcmKind::Signed, 16, true}},
    {"in24"_fourcc, {PcmKind::Signed, 24, false}},  {"42ni"_fourcc, {PcmKind::Signed, 24, true}},
    {"in32"_fourcc, {PcmKind::Signed, 32, false}},  {"23ni"_fourcc, {PcmKind::Signed, 32, true}},
    {"fl32"_fourcc, {PcmKind::Float, 32, false}},   {"23lf"_fourcc, {PcmKind::Float, 32, true}},
    {"fl64"_fourcc, {PcmKind::Float, 64, false}},   {"46lf"_fourcc, {PcmKind::Float, 64, true}},
};

// The flags of 'lpcm'.
constexpr uint32_t kFloatFlag = 0x01;
constexpr uint32_t kBigEndianFlag = 0x02;
constexpr uint32_t kSignedFlag = 0x04;
constexpr uint32_t kAlignedHighFlag = 0x10;
constexpr uint32_t kNonInterleavedFlag = 0x20;

struct StatedSound {
    uint32_t channels = 0;
    uint32_t bits = 0;
    double rate = 0;
    uint32_t bytesPerPacket = 0; // Of all channels; 0 where the version doesn't say.
    uint32_t framesPerPacket = 0;
    std::optional<uint32_t> flags;

    // What one sample takes in the file, or 0.
    uint64_t StoredBits() const
    {
        // Two channels in 8 bytes give 32 bits each. Packets of several frames, or bytes that the
        // channels can't share evenly, give 0. Testing for no channels first keeps the remainder
        // from dividing by zero.
        if (framesPerPacket != 1 || channels == 0 || bytesPerPacket % channels != 0) return 0;
        return uint64_t{bytesPerPacket} / channels * CHAR_BIT;
    }
};

void ParseVersion1Fields(FieldReader& reader, StatedSound& stated)
{
    stated.framesPerPacket = reader.U32();
    // QuickTime's bytes per packet, skipped here, count a single channel. The bytes per frame
    // after them cover all channels, which is what the field wants.
    stated.bytesPerPacket = reader.Skip(sizeof(uint32_t)).U32();
    // Nothing uses the bytes per sample, but the extensions start right after them.
    reader.Skip(sizeof(uint32_t));
}

void ParseVersion2Fields(FieldReader& reader, StatedSound& stated)
{
    // In version 2 the older fields hold fixed filler, so the rate, channels and bits read from
    // them are replaced here.
    stated.rate = reader.Skip(sizeof(uint32_t)).F64();
    stated.channels = reader.U32();
    stated.bits = reader.Skip(sizeof(uint32_t)).U32();
    stated.flags = reader.U32();
    stated.bytesPerPacket = reader.U32();
    stated.framesPerPacket = reader.U32();
}

StatedSound ParseStatedSound(FieldReader& reader, const SoundContext& context)
{
    constexpr size_t kRevisionAndVendor = 6;
    constexpr size_t kCompressionIDAndPacketSize = 4;
    constexpr double kFixedPointOne = 0x10000;
    const uint16_t version = reader.U16();
    Require(version <= 2);
    // Braced initializers run in order, so these reads follow the file. The rate is 16.16 fixed
    // point: 0xAC440000 becomes 44,100.
    StatedSound stated{.channels = reader.Skip(kRevisionAndVendor).U16(),
                       .bits = reader.U16(),
                       .rate = reader.Skip(kCompressionIDAndPacketSize).U32() / kFixedPointOne};
    // In an ISO entry, reading these 16 bytes would eat into the extension boxes.
    if (version == 1 && !context.hasIsoEntries) ParseVersion1Fields(reader, stated);
    if (version == 2) ParseVersion2Fields(reader, stated);
    return stated;
}

uint32_t SampleRateOf(const StatedSound& stated, const BoxList& extensions, uint32_t timescale)
{
    // The box holds a whole 32-bit rate, so it takes precedence over the entry's field.
    if (const auto rate = extensions.Find("srat"_fourcc)) return FullBoxReader(*rate).U32();
    // NaN fails both comparisons and needs its own test, as rounding it has no defined result. An
    // impossible rate is answered as 0, not as the timescale.
    if (std::isnan(stated.rate) || stated.rate < 0 || stated.rate > Limits::kSampleRate) return 0;

    // The old field ends at 65,535 Hz. For more, writers leave it 0 or let it wrap.
    const auto rate = static_cast<uint32_t>(std::lround(stated.rate));
    // At a timescale of 96,000 a wrapped field says 30,464, which equals the timescale's low 16
    // bits, so 96,000 is answered.
    return rate == 0 || rate == static_cast<uint16_t>(timescale) ? timescale : rate;
}

PcmCoding CodingFromFlags(uint32_t flags, uint32_t bits)
{
    const PcmKind integer = (flags & kSignedFlag) != 0 ? PcmKind::Signed : PcmKind::Unsigned;
    // The float flag outranks the signed one, and a missing big-endian flag means little-endian.
    return {(flags & kFloatFlag) != 0 ? PcmKind::Float : integer, bits, (flags & kBigEndianFlag) == 0};
}

PcmCoding CodingFromIsoConfiguration(PcmKind kind, const BoxList& extensions)
{
    FullBoxReader reader(extensions.Get("pcmC"_fourcc));
    // The byte order comes before the sample size in the box, but after it in PcmCoding, so it is
    // read ahead.
    const bool isLittleEndian = (reader.U8() & 1) != 0;
    return {kind, reader.U8(), isLittleEndian};
}

// Empty for compressed sound.
std::optional<PcmCoding> CodingOfCodec(FourCC codec, const StatedSound& stated, const BoxList& extensions)
{
    // These names and the next ones take their width from the entry, so they must be handled
    // before the table, which would make 16-bit 'twos' 8 bits wide. Bytes are unsigned here, wider
    // samples signed and big-endian.
    if (codec == "raw "_fourcc || codec == "NONE"_fourcc || codec == FourCC::None)
        return PcmCoding{stated.bits == CHAR_BIT ? PcmKind::Unsigned : PcmKind::Signed, stated.bits};
    if (codec == "twos"_fourcc) return PcmCoding{PcmKind::Signed, stated.bits, false};
    if (codec == "sowt"_fourcc) return PcmCoding{PcmKind::Signed, stated.bits, true};
    // Without version 2's flags the coding is unknown. Its 0 bits make DescribePcm stop before it
    // picks a sample format.
    if (codec == "lpcm"_fourcc)
        return stated.flags ? CodingFromFlags(*stated.flags, stated.bits) : PcmCoding{};
    if (codec == "ipcm"_fourcc) return CodingFromIsoConfiguration(PcmKind::Signed, extensions);
    if (codec == "fpcm"_fourcc) return CodingFromIsoConfiguration(PcmKind::Float, extensions);

    const auto* format = std::ranges::find(kSampleFormats, codec, &NamedPcmCoding::name);
    if (format == std::end(kSampleFormats)) return std::nullopt;
    return format->coding;
}

bool SaysLittleEndian(const BoxList& extensions)
{
    const ByteSpan order = BoxList::Lenient(extensions.GetOrEmpty("wave"_fourcc)).GetOrEmpty("enda"_fourcc);
    // The payload is a big-endian number, so 00 01 says yes. A missing box is empty and says no.
    return std::ranges::any_of(order, [](uint8_t byte) { return byte != 0; });
}

// An integer in the high bits of a wider word reads as that word; in the low bits it has no sample format.
bool HasPlainLayout(const StatedSound& stated, const PcmCoding& coding)
{
    // Entries without flags count as aligned high. For a single channel, interleaved or not is the
    // same thing.
    const uint32_t flags = stated.flags.value_or(kAlignedHighFlag);
    if ((flags & kNonInterleavedFlag) != 0 && stated.channels > 1) return false;
    // Stored bits of 0, meaning unknown, pass as unpadded. Signed 20-bit samples in 3 bytes pass
    // if aligned high, and are then read as 24-bit.
    return stated.StoredBits() <= coding.bits ||
           (coding.kind == PcmKind::Signed && (flags & kAlignedHighFlag) != 0);
}

void DescribePcm(PcmCoding coding, const StatedSound& stated, SoundDescription& sound)
{
    // This much holds for PCM of any layout. The early returns below leave the sample format
    // unset.
    sound.format = "lpcm"_fourcc;
    sound.bitsPerSample = sound.sampleSizeInBits = coding.bits;
    if (coding.bits == 0 || !HasPlainLayout(stated, coding)) return;

    // Big-endian 24 bits in a 32-bit word stay 'in24' with a sample size of 32. The little-endian
    // kind is widened and becomes '23ni'.
    const bool isPaddedIn24 = coding == PcmCoding{PcmKind::Signed, 24, false} && stated.StoredBits() == 32;
    const uint64_t storedBits = std::max<uint64_t>(coding.bits, stated.StoredBits());
    // The cap stops a huge packet from wrapping to a believable width: 0x20000002 bytes for one
    // channel are 2^32 + 16 bits, which would become 16.
    if (!isPaddedIn24) coding.bits = std::min<uint64_t>(storedBits, UINT32_MAX);
    // A single byte has no order, and the table lists bytes as big-endian, so 8-bit 'sowt' has to
    // be found as 'twos'.
    if (coding.bits == CHAR_BIT) coding.isLittleEndian = false;

    const auto* format = std::ranges::find(kSampleFormats, coding, &NamedPcmCoding::coding);
    if (format == std::end(kSampleFormats)) return;
    sound.sampleFormat = format->name;
    sound.bitsPerSample = coding.bits;
    sound.sampleSizeInBits = storedBits;
}

} // namespace

BoxList ParseSoundFields(FieldReader reader, FourCC codec, const SoundContext& context,
                         SoundDescription& sound)
{
    const StatedSound stated = ParseStatedSound(reader, context);
    // Checked before the channel count is used to build the map.
    Require(stated.channels <= Limits::kChannelsInTrack);
    BoxList extensions = BoxList::Lenient(reader.Rest());
    sound = {.format = codec,
             .channelCount = stated.channels,
             .sampleRate = SampleRateOf(stated, extensions, context.timescale),
             .bitsPerSample = stated.bits,
             .sampleSizeInBits = stated.bits,
             .channelMap = ParseChannelMap(extensions.GetOrEmpty("chan"_fourcc), stated.channels)};

    if (std::optional<PcmCoding> coding = CodingOfCodec(codec, stated, extensions)) {
        // The box can turn big-endian into little-endian but not back: 'in24' becomes '42ni',
        // while 'sowt' stays as it is.
        coding->isLittleEndian |= SaysLittleEndian(extensions);
        DescribePcm(*coding, stated, sound);
    }
    return extensions;
}

} // namespace QT
