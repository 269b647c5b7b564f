#include "AVCIntraDecompressor.h"

#include "BigEndian.h"

#include <Brasque/CodecSettings.h>

#include <PixelFormatTable.h>
#include <algorithm>

namespace Brasque {
namespace {

constexpr std::array<uint8_t, 4> kLongStartCode{0, 0, 0, 1};

// Where each unit's length stands, if the sample is exactly a row of units with their lengths.
std::vector<size_t> FindUnitLengths(std::span<const uint8_t> sample)
{
    std::vector<size_t> offsets;
    size_t offset = 0;
    while (const auto length = ReadBigEndian<uint32_t>(sample, offset)) {
        if (*length == 0) break;
        offsets.push_back(offset);
        offset += sizeof(uint32_t) + *length;
    }
    if (offset != sample.size()) offsets.clear();
    return offsets;
}

// Looks no further than the first slice.
bool BringsParameterSets(std::span<const uint8_t> sample)
{
    constexpr uint8_t kTypeMask = 0x1F;
    enum UnitType { kSlice = 1, kIDRSlice = 5, kSequenceParameterSet = 7 };
    const auto startCode = std::span(kLongStartCode).last<3>();
    while (true) {
        sample = {std::ranges::search(sample, startCode).end(), sample.end()};
        if (sample.empty()) return false;
        const int type = sample.front() & kTypeMask;
        if (type == kSequenceParameterSet) return true;
        if (type == kSlice || type == kIDRSlice) return false;
    }
}

} // namespace

// Decoders belong to their pools already, so they have no use for the ID.
CodecParams MakeMainConceptIntraCodecParams(PoolID)
{
    return {};
}

bool AVCIntraDecompressor::TakeSettings(const CodecParams&, const zebcore::proplist::PropList& properties)
{
    mTableIndex = properties.Get<int32_t>(Property::kSPSTableIndex).value_or(0);
    return true;
}

// Many of these streams have only one IDR picture, or none.
void AVCIntraDecompressor::Configure(AVCodecContext& context) const
{
    context.flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
}

LibavDecompressor::Decoded AVCIntraDecompressor::Decode(const CompressedSample& sample,
                                                        HostPixelFormat destination)
{
    // Samples come in any order, and the decoder would drop one that it thinks is late.
    ForgetPictures();
    Decoded picture = LibavDecompressor::Decode(MakeSelfContained(sample), destination);
    if (!picture) return picture;
    // The standard fixes both, whatever the parameter sets say.
    picture->matrix = HostPixels::YUVMatrix::Rec709;
    picture->range = HostPixels::ColorRange::Video;
    return picture;
}

CompressedSample AVCIntraDecompressor::MakeSelfContained(const CompressedSample& sample)
{
    const std::vector<size_t> lengths = FindUnitLengths(sample.bytes);
    if (lengths.empty() && BringsParameterSets(sample.bytes)) return {sample.bytes, sample.hasSlack};

    mRewritten.assign(sample.bytes.begin(), sample.bytes.end());
    for (const size_t offset : lengths)
        std::ranges::copy(kLongStartCode, &mRewritten[offset]);
    if (!BringsParameterSets(mRewritten)) {
        const std::vector<uint8_t>& sets = AVCIntraParameterSets(mTableIndex);
        mRewritten.insert(mRewritten.begin(), sets.begin(), sets.end());
    }
    const size_t size = mRewritten.size();
    mRewritten.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    return {std::span(mRewritten).first(size), true};
}

} // namespace Brasque
