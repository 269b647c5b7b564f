/*
 * Turns codec configurations and stored packets into the bytes that are delivered, and reads the
 * headers of packets that already have one. FieldReader and FieldWriter do the bit work for all of
 * it, highest bit first. PictureFraming and ADTSFraming each take what they need from the
 * configuration once, and their Frame methods then use it for every packet without changing it. In
 * both, the stored bytes must not lie in the delivered vector, which is overwritten.
 */
#include "StreamFraming.h"

#include <algorithm>
#include <climits>

namespace CodecSDK {
namespace {

// Past the end every bit is 0, and there are no more bytes.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    // Takes the highest bit first: from the bytes 12 10 (hex), Bits(5) gives 2, Bits(4) gives 4
    // and the next Bits(4) gives 2. More than 32 bits at once would push the first ones out of the
    // value.
    uint32_t Bits(size_t count)
    {
        uint32_t value = 0;
        for (; count > 0; --count, ++mBit) {
            const uint8_t byte = mBit / CHAR_BIT < mBytes.size() ? mBytes[mBit / CHAR_BIT] : 0;
            value = value << 1 | (byte >> (CHAR_BIT - 1 - mBit % CHAR_BIT) & 1);
        }
        return value;
    }
    void SkipBytes(size_t count) { mBit += count * CHAR_BIT; }
    // A length of that many bytes, and what it counts.
    std::span<const uint8_t> Unit(size_t lengthBytes)
    {
        const size_t length = Bits(lengthBytes * CHAR_BIT);
        // The position is rounded down to a byte, so a unit has to start on a byte boundary.
        // Bits() may have moved it past the end, where subspan would be undefined without the
        // clamp.
        const std::span<const uint8_t> rest = mBytes.subspan(std::min(mBit / CHAR_BIT, mBytes.size()));
        // Skips the stated length, not the available one, so a unit that claims too much leaves
        // the reader at its end and stops the caller's loop.
        SkipBytes(length);
        return rest.first(std::min(length, rest.size()));
    }
    bool IsAtEnd() const { return mBit >= mBytes.size() * CHAR_BIT; }

private:
    std::span<const uint8_t> mBytes;
    size_t mBit = 0;
};

// Appends to the bytes; the last one is filled up with zeros.
class FieldWriter {
public:
    explicit FieldWriter(std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    uint32_t Bits(size_t count, uint32_t value)
    {
        for (; count > 0; --count, ++mBit) {
            // The writer counts its own bits, so a new one starts a new byte behind whatever the
            // vector holds. Nobody else may append until its last byte is full or finished.
            if (mBit % CHAR_BIT == 0) mBytes.push_back(0);
            mBytes.back() |= (value >> (count - 1) & 1) << (CHAR_BIT - 1 - mBit % CHAR_BIT);
        }
        // Handing the value back lets CopyProgram copy a count and use it in one step.
        return value;
    }

private:
    std::vector<uint8_t>& mBytes;
    size_t mBit = 0;
};

// ---- ISO/IEC 14496-15

void AppendParameterSets(FieldReader& fields, uint32_t count, std::vector<uint8_t>& header)
{
    // A damaged count may promise more sets than there are bytes; the end of the data stops the
    // loop.
    for (; count > 0 && !fields.IsAtEnd(); --count) {
        const std::span<const uint8_t> unit = fields.Unit(sizeof(uint16_t));
        // The two-byte length is replaced by a start code.
        header.insert(header.end(), {0, 0, 0, 1});
        header.insert(header.end(), unit.begin(), unit.end());
    }
}

size_t ReadLengthBytes(FieldReader& fields, size_t offset)
{
    fields.SkipBytes(offset);
    fields.Bits(6);
    // The two bits hold the length less one, so 3 means 4 bytes and the result lies between 1 and
    // 4.
    return fields.Bits(2) + 1;
}

// ---- ISO/IEC 14496-3

constexpr uint32_t kADTSSync = 0xfff;
constexpr size_t kADTSHeaderBytes = 7;
constexpr size_t kADTSLengthBits = 13;

// A program_config_element, from where the configuration has it to where a packet can.
std::vector<uint8_t> CopyProgram(FieldReader& from)
{
    constexpr uint32_t kProgramElement = 5;
    std::vector<uint8_t> program;
    FieldWriter to(program);
    const auto copy = [&](size_t count) { return to.Bits(count, from.Bits(count)); };

    to.Bits(3, kProgramElement);
    copy(4 + 2 + 4); // tag, object type, rate
    // The front, side, back, low-frequency, data and coupling elements: the bits of each count and entry.
    constexpr std::pair<size_t, size_t> kLists[] = {{4, 5}, {4, 5}, {4, 5}, {2, 4}, {3, 4}, {4, 5}};
    size_t listBits = 0;
    // The counts come first and the entries only after the mixdown fields, so their bits are added
    // up here and copied later. One front, one back and one low-frequency element make 5 + 5 + 4 =
    // 14 bits.
    for (const auto& [countBits, entryBits] : kLists)
        listBits += copy(countBits) * entryBits;
    for (const size_t mixdownBits : {4, 4, 3})
        if (copy(1)) copy(mixdownBits);
    // Goes bit by bit because the entries together can be far longer than the 32 bits that one
    // call can carry.
    for (; listBits > 0; --listBits)
        copy(1);
    // The writer has filled its last byte with zeros, so this byte, the length of the comment,
    // starts on a boundary, and so does the packet that follows the program.
    program.push_back(0); // no comment
    return program;
}

} // namespace

PictureFraming::PictureFraming(StreamType type, std::span<const uint8_t> codecData)
{
    constexpr size_t kAVCLengthField = 4;
    constexpr size_t kHEVCLengthField = 21;

    FieldReader fields(codecData);
    if (type == StreamType::H264) {
        lengthBytes = ReadLengthBytes(fields, kAVCLengthField);
        fields.Bits(3);
        AppendParameterSets(fields, fields.Bits(5), header);
        AppendParameterSets(fields, fields.Bits(8), header);
    } else if (type == StreamType::HEVC) {
        lengthBytes = ReadLengthBytes(fields, kHEVCLengthField);
        for (uint32_t kinds = fields.Bits(8); kinds > 0; --kinds) {
            // Each kind starts with a byte for its type, which isn't needed: the sets are appended
            // in their stored order.
            fields.SkipBytes(1);
            AppendParameterSets(fields, fields.Bits(16), header);
        }
    } else {
        // For other types lengthBytes keeps its default, so Frame copies their samples unchanged.
        header.assign(codecData.begin(), codecData.end());
    }
}

void PictureFraming::Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const
{
    if (lengthBytes == kDeliveredLengthBytes) return delivered.assign(stored.begin(), stored.end());
    delivered.clear();
    for (FieldReader fields(stored); !fields.IsAtEnd();) {
        // A last unit that is cut short gets the length of what is left, so lengths and bytes
        // agree. With lengthBytes 2, 00 03 AA BB CC becomes 00 00 00 03 AA BB CC.
        const std::span<const uint8_t> unit = fields.Unit(lengthBytes);
        FieldWriter(delivered).Bits(kDeliveredLengthBytes * CHAR_BIT, unit.size());
        delivered.insert(delivered.end(), unit.begin(), unit.end());
    }
}

std::optional<ADTSFraming> ADTSFraming::FromConfiguration(std::span<const uint8_t> codecData)
{
    constexpr uint32_t kLastObjectType = 4;
    constexpr uint32_t kSpectralBandReplication = 5;
    constexpr uint32_t kParametricStereo = 29;
    constexpr uint32_t kLastChannelLayout = 7;

    FieldReader fields(codecData);
    ADTSFraming framing;
    // The configuration 12 10 (hex) gives object type 2, rate index 4, which is 44,100, and
    // channel layout 2. Its last three bits are 0, so it is plain and gets profile 1.
    uint32_t objectType = fields.Bits(5);
    framing.mRateIndex = fields.Bits(4);
    framing.mChannelLayout = fields.Bits(4);
    // The header names the core; the decoder finds the extensions in the packets.
    if (objectType == kSpectralBandReplication || objectType == kParametricStereo) {
        fields.Bits(4);
        objectType = fields.Bits(5);
    }
    const bool isPlain = fields.Bits(3) == 0; // frames of 1,024, no core coder, no extension
    // The header has two bits for the profile and three for the layout, so only object types 1 to
    // 4 and layouts up to 7 fit. A rate outside the table has no index to write.
    if (!isPlain || objectType == 0 || objectType > kLastObjectType ||
        framing.mRateIndex >= std::size(kAACSampleRates) || framing.mChannelLayout > kLastChannelLayout)
        return std::nullopt;
    framing.mProfile = objectType - 1;
    if (framing.mChannelLayout == 0) framing.mProgram = CopyProgram(fields);
    return framing;
}

void ADTSFraming::Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const
{
    constexpr uint32_t kVariableRate = 0x7ff;
    const size_t size = kADTSHeaderBytes + mProgram.size() + stored.size();
    delivered.clear();
    FieldWriter header(delivered);
    header.Bits(12, kADTSSync);
    header.Bits(4, 1); // MPEG-4, no checksum
    header.Bits(2, mProfile);
    header.Bits(4, mRateIndex);
    // The layout is at most 7, so the first of these four bits stays 0.
    header.Bits(1 + 3, mChannelLayout);
    header.Bits(4, 0); // copyright
    header.Bits(kADTSLengthBits, size);
    header.Bits(11, kVariableRate);
    header.Bits(2, 0); // one block
    // The length field ends at 8,191, header and program included. The fields above add up to 56
    // bits, seven full bytes, so what is appended next starts on a boundary.
    if (size >> kADTSLengthBits) return;
    delivered.insert(delivered.end(), mProgram.begin(), mProgram.end());
    delivered.insert(delivered.end(), stored.begin(), stored.end());
}

size_t ADTSFrameSize(std::span<const uint8_t> bytes)
{
    FieldReader fields(bytes);
    if (fields.Bits(12) != kADTSSync) return 0;
    // The length starts at bit 30, after the 12 bits of the sync word and these 18. It isn't
    // compared with the bytes at hand, so it may be larger than they are.
    fields.Bits(18);
    const size_t size = fields.Bits(kADTSLengthBits);
    return size >= kADTSHeaderBytes ? size : 0;
}

// ISO/IEC 11172-3 and 13818-3.
std::optional<MPEGAudioHeader> MPEGAudioHeader::Read(std::span<const uint8_t> bytes)
{
    constexpr uint32_t kSync = 0x7ff;
    constexpr uint32_t kVersion1 = 3;
    constexpr uint32_t kMono = 3;
    constexpr uint32_t kRates[] = {44100, 48000, 32000, 0};
    constexpr uint32_t kRateDivisors[] = {4, 0, 2, 1}; // by version
    // By layer, for version 1 and then for the later ones.
    constexpr uint16_t kKilobits[][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    constexpr uint32_t kFramesPerPacket[] = {384, 1152, 1152, 384, 1152, 576};
    constexpr uint32_t kLayers = 3;

    FieldReader fields(bytes);
    // Without the check of the size, missing bytes would be read as zeros and taken for fields.
    if (bytes.size() < sizeof(uint32_t) || fields.Bits(11) != kSync) return std::nullopt;
    const uint32_t version = fields.Bits(2);
    // The layers are numbered backwards: 3 is layer 1, and 0 would be layer 4, which is refused
    // before it can index a row that doesn't exist.
    const uint32_t layer = kLayers + 1 - fields.Bits(2);
    if (layer > kLayers || kRateDivisors[version] == 0) return std::nullopt;
    fields.Bits(1);
    const uint32_t row = (version == kVersion1 ? 0 : kLayers) + layer - 1;
    // Index 0 names no bit rate, and index 15 falls on the element that each row leaves out and
    // that is therefore 0. Both are refused below, before the division by the rate.
    const size_t bytesPerSecond = kKilobits[row][fields.Bits(4)] * 1000 / CHAR_BIT;
    const uint32_t rate = kRates[fields.Bits(2)] / kRateDivisors[version];
    if (bytesPerSecond == 0 || rate == 0) return std::nullopt;

    const size_t slotBytes = layer == 1 ? 4 : 1;
    // Layer 3 of version 1 at 128 kbit/s and 44,100 Hz: 1152 * 16000 / 44100 gives 417 bytes, or
    // 418 with the padding bit. Layer 1 counts in slots of four bytes, so it is rounded and padded
    // by whole slots.
    const size_t slots = kFramesPerPacket[row] * bytesPerSecond / slotBytes / rate + fields.Bits(1);
    fields.Bits(1);
    return MPEGAudioHeader{fields.Bits(2) == kMono ? 1u : 2u, slots * slotBytes};
}

} // namespace CodecSDK
