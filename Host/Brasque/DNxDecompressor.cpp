/*
 * Decodes DNx samples through LibavDecompressor and adds the alpha that may follow the frame.
 * TakeSettings must come first: it derives the frame's size and bit depth from the compression ID,
 * and Decode cuts the sample by them. A sample that is long enough goes straight to the base
 * class, a short one is first filled up with zeros, and one with alpha goes to DecodeWithAlpha.
 * That route collects the alpha in mAlpha, from a second frame or a packed plane, and attaches it
 * to the decoded picture.
 */
#include "DNxDecompressor.h"

#include <Brasque/CodecSettings.h>
#include <Brasque/DNx.h>
#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Brasque {
namespace {

// MakeDNxHDCodecParams writes these bytes and TakeSettings reads them back, so a change of the
// layout reaches both. Two 32-bit fields leave no padding between them.
struct DNxParams {
    int32_t compressionID;
    int32_t hasLegacyAlpha;
};

constexpr int kDeepBits = 10;
constexpr size_t kAlphaTrailerBytes = 4; // some writers end the sample with them

int SampleBytesOf(int bits)
{
    return bits > CHAR_BIT ? sizeof(uint16_t) : sizeof(uint8_t);
}

// Only the sample's own frame can say whether it is what the description promised.
bool Is422Of(const Lmb::DecodedPicture& picture, const FrameFormat& size, int bits)
{
    return picture.width == size.width && picture.height == size.height &&
           picture.format == (bits == kDeepBits ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P);
}

// Stretches video-range luma over all the values of the depth. At 10 bits the unit is 4 and the
// range 876, so 64 gives 0, 940 gives 1023, and 502 gives (438 * 1023 + 438) / 876 = 512. Values
// outside the range are clamped, and half the range is added to round to the nearest.
int VideoToFullRange(int luma, int bits)
{
    constexpr int kBlack = 16, kRange = 219; // at 8 bits
    const int unit = 1 << (bits - CHAR_BIT), range = kRange * unit, highest = (1 << bits) - 1;
    return (std::clamp(luma - kBlack * unit, 0, range) * highest + range / 2) / range;
}

} // namespace

CodecParams MakeDNxHDCodecParams(HostPixelFormat, int32_t compressionID, int32_t, DNxAlphaType alpha)
{
    const DNxParams values{compressionID, alpha == DNxAlphaType::Legacy};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&values);
    return {bytes, bytes + sizeof values};
}

bool DNxDecompressor::TakeSettings(const CodecParams& params, const zebcore::proplist::PropList&)
{
    DNxParams values{};
    if (params.size() != sizeof values) return false;
    std::memcpy(&values, params.data(), sizeof values);
    mFrameBytes =
        GetCompressedFrameSizeFromCompressionID(values.compressionID, Described().width, Described().height);
    mBits = IsDeepDNxHDFlavor(values.compressionID) ? kDeepBits : CHAR_BIT;
    mHasLegacyAlpha = values.hasLegacyAlpha != 0;
    // The size is 0 for an unknown ID, or for DNxHR dimensions that give no usable size. Such
    // settings are refused, since Decode can't split a sample without it.
    return mFrameBytes != 0;
}

LibavDecompressor::Decoded DNxDecompressor::Decode(const CompressedSample& sample,
                                                   HostPixelFormat destination)
{
    // Alpha costs extra work, so it is decoded only if the destination has room for it.
    const bool wantsAlpha = mHasLegacyAlpha && HostPixels::Describe(destination).HasAlpha();
    // With a frame of 917,504 bytes, a sample of 917,508 is taken as a frame and its trailer,
    // without alpha.
    if (wantsAlpha && sample.bytes.size() > mFrameBytes + kAlphaTrailerBytes)
        return DecodeWithAlpha(sample, destination);
    if (sample.bytes.size() >= mFrameBytes) return LibavDecompressor::Decode(sample, destination);
    // libavcodec reads a row wherever the frame's header puts it, and on past the end of a sample that was
    // cut short, so it gets the frame's size with zeros for what is missing. A cut before the header's count
    // of rows leaves the decoder none to write, and its buffers would show a picture before; a new decoder's
    // are clear.
    mWhole.assign(mFrameBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::ranges::copy(sample.bytes, mWhole.begin());
    DistrustDecoder();
    // The true is hasSlack: the padding allotted above stands behind the span.
    Decoded picture = LibavDecompressor::Decode({std::span(mWhole).first(mFrameBytes), true}, destination);
    DistrustDecoder();
    return picture;
}

LibavDecompressor::Decoded DNxDecompressor::DecodeWithAlpha(const CompressedSample& sample,
                                                            HostPixelFormat destination)
{
    const auto alpha = sample.bytes.subspan(mFrameBytes);
    // Size alone tells the two forms apart: one more frame, with or without its trailer, or else a
    // packed plane.
    const bool isFrame = alpha.size() == mFrameBytes || alpha.size() == mFrameBytes + kAlphaTrailerBytes;
    // Alpha goes first because a second frame runs through the same base class as the picture. Its
    // luma is already copied to mAlpha when the colour is decoded.
    if (isFrame ? !DecodeAlphaFrame({alpha, sample.hasSlack}, destination) : !UnpackAlphaPlane(alpha))
        return std::nullopt;

    Decoded picture =
        LibavDecompressor::Decode({sample.bytes.first(mFrameBytes), sample.hasSlack}, destination);
    // mAlpha is laid out for the described size and depth, so a picture that differs can't take
    // it.
    if (!picture || !Is422Of(*picture, Described(), mBits)) return std::nullopt;
    picture->format = mBits == kDeepBits ? AV_PIX_FMT_YUVA422P10LE : AV_PIX_FMT_YUVA422P;
    // The picture borrows mAlpha, so the plane holds only until the next sample with alpha
    // overwrites it.
    picture->planes[Lmb::DecodedPicture::kAlphaPlane] = mAlpha.data();
    picture->rowBytes[Lmb::DecodedPicture::kAlphaPlane] = picture->width * SampleBytesOf(mBits);
    return picture;
}

bool DNxDecompressor::DecodeAlphaFrame(const CompressedSample& frame, HostPixelFormat destination)
{
    const Decoded picture = LibavDecompressor::Decode(frame, destination);
    if (!picture || !Is422Of(*picture, Described(), mBits)) return false;
    ReserveAlpha();
    size_t pixel = 0;
    for (int y = 0; y < picture->height; ++y) {
        // rowBytes counts bytes and may exceed the width, so the row is found before the cast to
        // 16-bit samples.
        const uint8_t* row = picture->planes[0] + ptrdiff_t{y} * picture->rowBytes[0];
        for (int x = 0; x < picture->width; ++x) {
            const int luma = mBits == kDeepBits ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
            StoreAlpha(pixel++, VideoToFullRange(luma, mBits));
        }
    }
    return true;
}

bool DNxDecompressor::UnpackAlphaPlane(std::span<const uint8_t> plane)
{
    const size_t pixels = PixelCount();
    // Bounds the reads below. At 10 bits, 1920 by 1080 pixels need 2,592,000 bytes; one byte less
    // holds 2,073,599 samples and is refused. Bytes beyond the need are ignored.
    if (plane.size() * CHAR_BIT / mBits < pixels) return false;
    ReserveAlpha();
    uint32_t bits = 0;
    int available = 0;
    for (size_t pixel = 0, next = 0; pixel < pixels; ++pixel) {
        // At most 9 bits are left over before a byte is added, so 32 bits are plenty. From FF C0
        // the first 10-bit sample is 1023, and 6 bits stay for the next; the mask drops those
        // already used.
        for (; available < mBits; available += CHAR_BIT)
            bits = bits << CHAR_BIT | plane[next++];
        available -= mBits;
        StoreAlpha(pixel, static_cast<int>(bits >> available & ((1U << mBits) - 1)));
    }
    return true;
}

size_t DNxDecompressor::PixelCount() const
{
    return static_cast<size_t>(Described().width) * Described().height;
}

// The scaler reads a little past the last row.
void DNxDecompressor::ReserveAlpha()
{
    mAlpha.resize(PixelCount() * SampleBytesOf(mBits) + AV_INPUT_BUFFER_PADDING_SIZE);
}

void DNxDecompressor::StoreAlpha(size_t pixel, int value)
{
    if (mBits == kDeepBits)
        reinterpret_cast<uint16_t*>(mAlpha.data())[pixel] = value;
    else
        mAlpha[pixel] = value;
}

} // namespace Brasque
