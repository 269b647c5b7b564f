#include "SimpleDecompressors.h"

#include "HostConfiguration.h"
#include "Messages.h"
#include "Palettes.h"

#include <Brasque/CodecSettings.h>

#include <PixelFormatTable.h>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace Brasque {
namespace {

// What follows the key and the four-byte length that wrap IMX frames taken from MXF files.
std::span<const uint8_t> WithoutKLVHeader(std::span<const uint8_t> sample)
{
    constexpr std::array<uint8_t, 4> kKeyStart{0x06, 0x0E, 0x2B, 0x34};
    constexpr size_t kHeaderBytes = 20;
    const bool isWrapped =
        sample.size() > kHeaderBytes && std::equal(kKeyStart.begin(), kKeyStart.end(), sample.begin());
    return isWrapped ? sample.subspan(kHeaderBytes) : sample;
}

// The tag under which libavcodec decodes this sample, or 0.
uint32_t HapTagOf(std::span<const uint8_t> sample)
{
    constexpr size_t kSectionTypeOffset = 3;
    constexpr uint8_t kTextureMask = 0x0F;
    enum Texture { kDXT1 = 0x0B, kColorAndAlpha = 0x0D, kDXT5 = 0x0E, kScaledYCoCg = 0x0F };
    if (sample.size() <= kSectionTypeOffset) return 0;
    switch (sample[kSectionTypeOffset] & kTextureMask) {
    case kDXT1: return MKTAG('H', 'a', 'p', '1');
    case kDXT5: return MKTAG('H', 'a', 'p', '5');
    case kScaledYCoCg: return MKTAG('H', 'a', 'p', 'Y');
    case kColorAndAlpha: return MKTAG('H', 'a', 'p', 'M');
    default: return 0;
    }
}

// What libavcodec's CineForm decoder said while it decoded a picture: which of its messages, in order, and
// how many bands it found shorter than they were.
struct CineformPath {
    uint64_t messages = 0; // a hash of where their texts are, which is the same while the process lives
    int heard = 0;
    int partialBands = 0;
};

void FollowCineformPath(void* context, const char* format, va_list arguments)
{
    constexpr uint64_t kPrime = 0x100000001b3;
    static constexpr std::string_view kBandRead = "End subband coeffs %i extra %i\n";
    auto& path = *static_cast<CineformPath*>(context);
    path.messages = (path.messages ^ reinterpret_cast<uintptr_t>(format)) * kPrime;
    ++path.heard;
    if (format != kBandRead) return;
    va_arg(arguments, int);
    const int extra = va_arg(arguments, int); // less than 0 where the band ended early
    path.partialBands += extra != 0;
}

} // namespace

void CineformDecompressor::Opened(AVCodecContext&)
{
    mFirstPath.reset();
}

// The decoder keeps whatever a picture doesn't set again, and says what a picture set only in its messages. A
// new decoder gives a picture only where the sample had every band, so a picture that takes the same path as
// the decoder's first and reads every band whole sets it all again. Where nothing is heard, no picture is
// taken for whole, and each gets a new decoder as before.
const AVFrame* CineformDecompressor::DecodeOn(Libav::Decoder& decoder, const CompressedSample& sample,
                                              bool& isDamaged)
{
    CineformPath path;
    const AVFrame* frame = nullptr;
    {
        const Libav::MessageListener listener(FollowCineformPath, &path);
        frame = LibavDecompressor::DecodeOn(decoder, sample, isDamaged);
    }
    const bool isWhole = frame && path.heard > 0 && path.partialBands == 0;
    if (isWhole && !mFirstPath) mFirstPath = path.messages;
    isDamaged = isDamaged || !isWhole || path.messages != mFirstPath;
    return frame;
}

bool JPEGDecompressor::TakeSettings(const CodecParams&, const zebcore::proplist::PropList& properties)
{
    const bool isLowerFirst = properties.Get<bool>(Property::kStoresLowerFieldFirst).value_or(false);
    if (isLowerFirst != mStoresLowerFieldFirst) CloseDecoder();
    mStoresLowerFieldFirst = isLowerFirst;
    return true;
}

void JPEGDecompressor::Configure(AVCodecContext& context) const
{
    if (mStoresLowerFieldFirst) context.field_order = AV_FIELD_BB;
}

LibavDecompressor::Decoded JPEGDecompressor::Decode(const CompressedSample& sample,
                                                    HostPixelFormat destination)
{
    // Each picture has a decoder of its own, for which it is the first: libavcodec tells fields from frames
    // only there.
    Decoded picture = LibavDecompressor::Decode(sample, destination);
    if (picture) picture->matrix = HostPixels::YUVMatrix::Rec601;
    return picture;
}

void IMXDecompressor::Configure(AVCodecContext& context) const
{
    context.flags |= AV_CODEC_FLAG_LOW_DELAY;
}

LibavDecompressor::Decoded IMXDecompressor::Decode(const CompressedSample& sample,
                                                   HostPixelFormat destination)
{
    constexpr int kMostBlankingLines = 32;
    // The MPEG-2 decoder counts on zeros after the sample to stop it, and the slack may hold anything.
    Decoded picture = LibavDecompressor::Decode({WithoutKLVHeader(sample.bytes)}, destination);
    if (!picture) return picture;
    picture->matrix = HostPixels::YUVMatrix::Rec601;
    const int extraLines = picture->height - Described().height;
    if (extraLines > 0 && extraLines <= kMostBlankingLines) picture->DropTopRows(extraLines);
    return picture;
}

void HapDecompressor::Configure(AVCodecContext& context) const
{
    context.codec_tag = mCodecTag;
}

LibavDecompressor::Decoded HapDecompressor::Decode(const CompressedSample& sample,
                                                   HostPixelFormat destination)
{
    const uint32_t tag = HapTagOf(sample.bytes);
    if (tag == 0) return std::nullopt;
    if (tag != mCodecTag) CloseDecoder();
    mCodecTag = tag;
    return LibavDecompressor::Decode(sample, destination);
}

bool AnimationDecompressor::TakeSettings(const CodecParams& params,
                                         const zebcore::proplist::PropList& properties)
{
    constexpr uint16_t kDirectDepths[] = {16, 24, 32};
    constexpr uint16_t kIndexedDepths[] = {1, 2, 4, 8, 33, 34, 36, 40};
    const uint16_t depth = properties.Get<uint16_t>(Property::kVideoBitDepth).value_or(0);
    if (depth != mDepth) CloseDecoder();
    mDepth = depth;
    mHasDeltaFrames = properties.Get<bool>(Property::kHasDeltaFrames).value_or(false);
    if (std::ranges::count(kDirectDepths, depth) != 0) return true;
    if (std::ranges::count(kIndexedDepths, depth) == 0) return false;
    // Codec-private bytes would be a colour table of the clip's own. Without them, QuickTime's serves.
    const std::vector<uint32_t> standard = QT::StandardPalette(depth);
    const std::span<const uint8_t> colors =
        params.empty()
            ? std::span(reinterpret_cast<const uint8_t*>(standard.data()), standard.size() * sizeof(uint32_t))
            : std::span<const uint8_t>(params);
    mPalette = {};
    std::memcpy(mPalette.data(), colors.data(), std::min(colors.size(), sizeof mPalette));
    return true;
}

// A real host's decompressor may want a frame for every sample that it draws.
bool AnimationDecompressor::DecodesWithoutFrame() const
{
    return !Host::GetConfiguration().Strict();
}

// libavcodec's decoder keeps its picture through a flush, and a key frame that draws only some rows would
// show the others as they were.
void AnimationDecompressor::ForgetPictures()
{
    DistrustDecoder();
}

void AnimationDecompressor::Configure(AVCodecContext& context) const
{
    context.bits_per_coded_sample = mDepth;
}

LibavDecompressor::Decoded AnimationDecompressor::Decode(const CompressedSample& sample,
                                                         HostPixelFormat destination)
{
    // A sample too short for a header repeats the picture, which is the right one only when they come in
    // order.
    constexpr size_t kShortestChange = 8;
    static constexpr std::array<uint8_t, 1> kNoChange{};
    const bool repeats = sample.bytes.size() < kShortestChange;
    if (repeats && !mHasDeltaFrames) return std::nullopt;
    Decoded picture = LibavDecompressor::Decode(repeats ? CompressedSample{kNoChange} : sample, destination);
    if (picture && picture->format == AV_PIX_FMT_PAL8)
        picture->planes[Lmb::DecodedPicture::kPalettePlane] =
            reinterpret_cast<const uint8_t*>(mPalette.data());
    return picture;
}

} // namespace Brasque
