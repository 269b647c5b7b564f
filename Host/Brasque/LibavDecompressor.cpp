#include "LibavDecompressor.h"

#include "HostConfiguration.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <Plenar/Plenar.h>

#include <algorithm>
#include <utility>

namespace Brasque {
namespace {

static_assert(zebcore::allocator::RecycledMemory::kSlack >= AV_INPUT_BUFFER_PADDING_SIZE);

constexpr int kMacroblockSize = 16;

// A sample may claim any size, and the decoder would allocate it. It is allowed the size in the description,
// and full HD more.
int64_t MostPixelsFor(const FrameFormat& described)
{
    constexpr int64_t kRowAlignment = 64;
    constexpr int64_t kExcess = 2048 * 1152;
    constexpr int64_t kMost = 18'432 * 8192;
    const int64_t pixels =
        (int64_t{described.width} + kRowAlignment) * (int64_t{described.height} + kMacroblockSize);
    return std::min(pixels + kExcess, kMost);
}

// Less than a macroblock over is the coder's padding. Any other difference is left for the scaler.
int WithoutPadding(int coded, int described)
{
    return coded > described && coded - described < kMacroblockSize ? described : coded;
}

// Where a decoder has skipped damaged slices without hiding them, its buffer still shows some other frame.
bool HasHoles(const AVFrame& frame)
{
    return frame.decode_error_flags != 0 && !(frame.decode_error_flags & FF_DECODE_ERROR_CONCEALMENT_ACTIVE);
}

// JPEG's decoder keeps from a picture what it uses for the next even where a damaged one lacks it: its
// tables, the rows that it didn't reach and whether pictures are fields. It doesn't say when, so each picture
// gets a decoder of its own.
bool KeepsWhatPicturesLeave(AVCodecID codec)
{
    return codec == AV_CODEC_ID_MJPEG;
}

} // namespace

std::optional<Lmb::Picture> PictureOf(Qpix frame, const FrameFormat& format)
{
    const Pln::PlenarPtr plenar = Pln::GetPlenarFromQpix(frame);
    if (!plenar || plenar->Format() != format) return std::nullopt;
    if (plenar->Pixels().size() <
        HostPixels::Describe(format.pixelFormat).BufferSize(format.width, format.height))
        return std::nullopt;
    return Lmb::Picture{plenar->Pixels().data(), plenar->RowBytes(), format.width, format.height,
                        format.pixelFormat};
}

LibavDecompressor::~LibavDecompressor()
{
    AbandonAfterFault();
}

CodecErrorType LibavDecompressor::BeginDecompression(const FrameFormat& format, const CodecParams& params,
                                                     const zebcore::proplist::PropList& properties)
{
    AbandonAfterFault();
    if (format.width != mDescribed.width || format.height != mDescribed.height) CloseDecoder();
    mDescribed = format;
    mBegun = format.width > 0 && format.height > 0 && TakeSettings(params, properties);
    return mBegun ? CodecErrorType::None : CodecErrorType::BadParameter;
}

CodecErrorType LibavDecompressor::DecompressPixels(const CompressedSample& sample, const FrameFormat& format,
                                                   Qpix& frame, const DecodeInfo&)
{
    if (!HostPixels::Describe(format.pixelFormat).IsUncompressed()) return CodecErrorType::Unsupported;
    const auto destination = frame ? PictureOf(frame, format) : Lmb::Picture{};
    if (!mBegun || !destination || (!frame && !DecodesWithoutFrame())) return CodecErrorType::BadParameter;

    AbandonAfterFault();
    mDecoding = true;
    const CodecErrorType result = DecodeInto(sample, *destination);
    mDecoding = false;
    return result;
}

CodecErrorType LibavDecompressor::DecodeInto(const CompressedSample& sample, const Lmb::Picture& destination)
try {
    mDestination = destination;
    mIsConverted = false;
    Decoded picture = Decode(sample, destination.format);
    mDestination = {};
    if (!picture) return CodecErrorType::DecodeFailed;
    picture->width = WithoutPadding(picture->width, mDescribed.width);
    picture->height = WithoutPadding(picture->height, mDescribed.height);
    const bool done =
        !destination.pixels || mIsConverted || mMachinery->converter.Convert(*picture, destination);
    return done ? CodecErrorType::None : CodecErrorType::Unsupported;
} catch (const std::bad_alloc&) {
    return CodecErrorType::OutOfMemory;
} catch (const std::runtime_error&) {
    return CodecErrorType::Unsupported; // libavcodec isn't installed
}

LibavDecompressor::Decoded LibavDecompressor::Decode(const CompressedSample& sample,
                                                     HostPixelFormat destination)
{
    const AVFrame* frame = DecodeFrame(sample);
    // A decoder may hide damage with what it kept of the pictures before, or fail only because of them, so a
    // damaged picture is decoded again on a decoder that has decoded nothing else.
    if (mMachinery && mMachinery->hasSeenDamage && mMachinery->hasDecodedBefore) frame = DecodeFrame(sample);
    if (!frame || HasHoles(*frame)) return std::nullopt;
    return Lmb::DecodedPicture(*frame, destination);
}

const AVFrame* LibavDecompressor::DecodeFrame(const CompressedSample& sample)
{
    const bool isSpent = mMachinery && (mMachinery->hasSeenDamage ||
                                        (mMachinery->hasDecoded && KeepsWhatPicturesLeave(mCodec)));
    if (isSpent ? !OpenDecoder() : !OpenedDecoder()) return nullptr;
    mMachinery->hasDecodedBefore = std::exchange(mMachinery->hasDecoded, true);
    bool isDamaged = false;
    const AVFrame* frame = DecodeOn(mMachinery->decoder, sample, isDamaged);
    mMachinery->hasSeenDamage = isDamaged || !frame || frame->decode_error_flags != 0;
    return frame;
}

const AVFrame* LibavDecompressor::DecodeOn(Libav::Decoder& decoder, const CompressedSample& sample, bool&)
{
    const auto padding = sample.hasSlack ? Libav::Padding::Present : Libav::Padding::Absent;
    return decoder.DecodeOne(sample.bytes, padding);
}

bool LibavDecompressor::Reconfigure(const FrameFormat& format, int32_t, int32_t)
{
    return mBegun && HostPixels::Describe(format.pixelFormat).IsUncompressed();
}

void LibavDecompressor::Flush()
{
    AbandonAfterFault();
    ForgetPictures();
}

void LibavDecompressor::EndDecompression()
{
    AbandonAfterFault();
    CloseDecoder();
    mBegun = false;
}

bool LibavDecompressor::OpenDecoder()
{
    if (const auto& prepare = Host::GetConfiguration().beforePictureDecoder)
        prepare(int64_t{mDescribed.width} * mDescribed.height);
    const auto configure = [this](AVCodecContext& context) {
        context.width = mDescribed.width;
        context.height = mDescribed.height;
        context.max_pixels = MostPixelsFor(mDescribed);
        Configure(context);
    };
    auto decoder = Libav::Decoder::Open(mCodec, configure, Header());
    if (!decoder) return false;
    // The converter stays, with what it has set up for the destination.
    if (mMachinery)
        *mMachinery = {std::move(*decoder), std::move(mMachinery->converter)};
    else
        mMachinery = std::make_unique<Machinery>(std::move(*decoder));
    Opened(mMachinery->decoder.Context());
    return true;
}

void LibavDecompressor::ForgetPictures()
{
    if (mMachinery) mMachinery->decoder.Flush();
}

void LibavDecompressor::CloseDecoder()
{
    mMachinery.reset();
}

void LibavDecompressor::DistrustDecoder()
{
    if (mMachinery) mMachinery->hasSeenDamage = true;
}

// What was at work during a fault can't be trusted even to free itself, so it is left where it lies.
void LibavDecompressor::AbandonAfterFault()
{
    if (std::exchange(mDecoding, false)) std::ignore = mMachinery.release();
}

} // namespace Brasque
