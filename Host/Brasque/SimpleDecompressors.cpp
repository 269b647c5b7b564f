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

// What libavcodec's CineForm decoder said while it decoded a picture: which of its messages, in order, with
// the sizes and kinds that they gave, and how many bands it found shorter than they were.
struct CineformPath {
    static constexpr int kMostPlanes = 4;
    struct Size {
        int width = 0;
        int height = 0;
    };

    uint64_t messages = 0; // a hash of where their texts are, which is the same while the process lives
    int heard = 0;
    int partialBands = 0;
    std::array<Size, kMostPlanes> rebuilt{}; // each plane's, by the last level of its wavelet

    void Mix(uint64_t value)
    {
        constexpr uint64_t kPrime = 0x100000001b3;
        messages = (messages ^ value) * kPrime;
    }
};

// The messages whose numbers say how the decoder lays out its planes and bands. One that differs from the
// picture before has the decoder lay them out again in memory that it doesn't clear, or fill less of what it
// kept, so the picture would show whatever was there. Their numbers are all ints; the numbers of the other
// messages, such as quantisers and offsets, change from picture to picture. Like the decoder's own texts, all
// but one end in a new line.
constexpr std::string_view kCineformLayouts[] = {
    "Sample type? %u\n",
    "Transform type %u\n",
    "Frame type %u\n",
    "Progressive? %u\n",
    "interlaced frame ? %d",
    "Prescale table: %x\n",
    "Width %u\n",
    "Height %u\n",
    "Cropped height %u\n",
    "Channel Count: %u\n",
    "Subband Count: %u\n",
    "Channel number %u\n",
    "Subband number %u\n",
    "Subband number actual %u\n",
    "Input format %i\n",
    "Sample format? %i\n",
    "Precision %i\n",
    "Lowpass precision bits: %u\n",
    "Lowpass width %u\n",
    "Lowpass height %u\n",
    "Highpass width %i channel %i level %i subband %i\n",
    "Highpass height %i\n",
    "Highpass width2 %i\n",
    "Highpass height2 %i\n",
    "Decoding level 1 plane %i %i %i %i\n",
    "Level 2 lowpass plane %i %i %i %i\n",
    "Level 2 plane %i %i %i %i\n",
    "Level 3 plane %i %i %i %i\n",
    "temporal level %i %i %i %i\n",
};

void FollowCineformPath(void* context, const char* format, va_list arguments)
{
    static constexpr std::string_view kBandRead = "End subband coeffs %i extra %i\n";
    static constexpr std::string_view kLastLevel = "Level 3 plane %i %i %i %i\n";
    auto& path = *static_cast<CineformPath*>(context);
    path.Mix(reinterpret_cast<uintptr_t>(format));
    ++path.heard;
    const std::string_view text(format);
    if (text == kBandRead) {
        va_arg(arguments, int);
        const int extra = va_arg(arguments, int); // less than 0 where the band ended early
        path.partialBands += extra != 0;
        return;
    }
    const auto* layout = std::ranges::find(kCineformLayouts, text);
    if (layout == std::end(kCineformLayouts)) return;
    std::array<int, 4> numbers{};
    const auto count = std::ranges::count(*layout, '%');
    for (int index = 0; index < count; ++index) {
        numbers[index] = va_arg(arguments, int);
        path.Mix(static_cast<unsigned>(numbers[index]));
    }
    // The plane, then the height and width of what the last level starts from, which it doubles.
    const int plane = numbers[0];
    if (text == kLastLevel && plane >= 0 && plane < CineformPath::kMostPlanes)
        path.rebuilt[plane] = {2 * numbers[2], 2 * numbers[1]};
}

// Whether the wavelets that the decoder rebuilt cover each plane of the picture. A header that claims a
// larger picture or planes than its bands hold has the decoder show the rest from buffers that it never
// cleared, so the picture would differ from run to run, and so does a plane that no band was given for.
// Pictures coded in more planes than they have, as Bayer patterns are, or whose last levels go unheard, are
// taken as they come.
bool CoversPicture(const CineformPath& path, const AVFrame& frame)
{
    const AVPixFmtDescriptor* format = Libav::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format) return false;
    const auto isHeard = [](const CineformPath::Size& size) { return size.width > 0; };
    const auto planes = std::ranges::count_if(path.rebuilt, isHeard);
    const int framePlanes =
        static_cast<int>(std::ranges::count_if(std::span(frame.data, CineformPath::kMostPlanes),
                                               [](const uint8_t* data) { return data != nullptr; }));
    if (planes == 0 || planes > framePlanes) return true;
    for (int plane = 0; plane < framePlanes; ++plane) {
        const bool isChroma = plane == 1 || plane == 2;
        const int width = isChroma ? AV_CEIL_RSHIFT(frame.width, format->log2_chroma_w) : frame.width;
        const int height = isChroma ? AV_CEIL_RSHIFT(frame.height, format->log2_chroma_h) : frame.height;
        if (path.rebuilt[plane].width < width || path.rebuilt[plane].height < height) return false;
    }
    return true;
}

} // namespace

void CineformDecompressor::Opened(AVCodecContext&)
{
    mFirstPath.reset();
}

// The decoder keeps whatever a picture doesn't set again, and says what a picture set only in its messages. A
// new decoder gives a picture only where the sample had every band, so a picture that takes the same path as
// the decoder's first, with the same layout, and reads every band whole sets it all again. Where nothing is
// heard, no picture is taken for whole, and each gets a new decoder as before.
const AVFrame* CineformDecompressor::DecodeOn(Libav::Decoder& decoder, const CompressedSample& sample,
                                              bool& isDamaged)
{
    CineformPath path;
    const AVFrame* frame = nullptr;
    {
        const Libav::MessageListener listener(FollowCineformPath, &path);
        frame = LibavDecompressor::DecodeOn(decoder, sample, isDamaged);
    }
    if (frame && !CoversPicture(path, *frame)) frame = nullptr;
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
