// libavcodec holds pictures back until their turn to be shown. But on one thread a picture is complete as
// soon as its packet has gone in, so it is taken from the buffer that the decoder asked for, and what the
// decoder delivers later is thrown away.
#include "InterFrameDecompressor.h"

#include "BigEndian.h"

#include <algorithm>

namespace Brasque {
namespace {

// No slice has three zeros in a row, unless padding or a start code begins with them. The HEVC decoder would
// take a wiped stretch for the end of the slice, and leave some other picture showing in the rest.
bool IsWipedHEVCSlice(std::span<const uint8_t> unit)
{
    constexpr uint8_t kNotASlice = 0x40;
    if (unit.empty() || (unit.front() & kNotASlice)) return false;
    const auto zeros = std::ranges::search_n(unit, 3, 0);
    const auto after = std::find_if(zeros.end(), unit.end(), [](uint8_t byte) { return byte != 0; });
    return after != unit.end() && *after != 1;
}

// Whether an MPEG-4 sample holds a plane of any type but B.
bool HoldsReferencePlane(std::span<const uint8_t> sample)
{
    constexpr uint8_t kPlaneStartCode[] = {0, 0, 1, 0xb6};
    constexpr uint8_t kTypeMask = 0xc0;
    constexpr uint8_t kBidirectional = 0x80;
    const auto header = std::ranges::search(sample, kPlaneStartCode).end();
    return header != sample.end() && (*header & kTypeMask) != kBidirectional;
}

} // namespace

bool InterFrameDecompressor::TakeSettings(const CodecParams& params, const zebcore::proplist::PropList&)
{
    if (params != mHeader) CloseDecoder();
    mHeader = params;
    return true;
}

void InterFrameDecompressor::Configure(AVCodecContext& context) const
{
    context.get_buffer2 = NotePicture;
    // H.264 marks a damaged picture, and would also take the missing references of an open group for damage.
    if (Codec() != AV_CODEC_ID_H264) context.err_recognition |= AV_EF_EXPLODE;
}

// Stand-ins for missing references get buffers too: in H.264 before the picture, in the others after it.
int InterFrameDecompressor::NotePicture(AVCodecContext* context, AVFrame* picture, int flags)
{
    auto& self = *static_cast<InterFrameDecompressor*>(context->opaque);
    const int result = Libav::avcodec_default_get_buffer2(context, picture, flags);
    if (result >= 0 && (!self.mDecodersPicture || self.Codec() == AV_CODEC_ID_H264))
        self.mDecodersPicture = picture;
    return result;
}

LibavDecompressor::Decoded InterFrameDecompressor::Decode(const CompressedSample& sample,
                                                          HostPixelFormat destination)
{
    Libav::Decoder* decoder = OpenedDecoder();
    const bool hasUnits = Codec() != AV_CODEC_ID_MPEG4;
    if (!decoder || (hasUnits && !PutStartCodes(sample.bytes))) return std::nullopt;

    decoder->Context().opaque = this;
    mDecodersPicture = nullptr;
    const bool isTaken = decoder->Send(hasUnits ? mPacket : sample.bytes);
    mPicture = isTaken ? KeepPicture() : nullptr;
    if (!hasUnits && HoldsReferencePlane(sample.bytes)) {
        // The decoder passes over a plane that is marked as not coded, which stands for the one before it.
        if (isTaken && !mDecodersPicture) mPicture = mReferencePlane;
        mReferencePlane = mPicture;
    }
    while (decoder->Receive()) {
    }
    return mPicture ? Decoded({*mPicture, destination}) : std::nullopt;
}

void InterFrameDecompressor::ForgetPictures()
{
    LibavDecompressor::ForgetPictures();
    mReferencePlane.reset();
}

// False for a sample that is plainly damaged.
bool InterFrameDecompressor::PutStartCodes(std::span<const uint8_t> sample)
{
    constexpr uint8_t kStartCode[sizeof(uint32_t)] = {0, 0, 0, 1};
    mPacket.assign(sample.begin(), sample.end());
    size_t at = 0;
    while (const auto length = ReadBigEndian<uint32_t>(sample, at)) {
        std::ranges::copy(kStartCode, &mPacket[at]);
        at += sizeof kStartCode;
        if (*length > sample.size() - at) return false;
        if (Codec() == AV_CODEC_ID_HEVC && IsWipedHEVCSlice(sample.subspan(at, *length))) return false;
        at += *length;
    }
    return true;
}

// Null when the sample gave no picture, or a damaged one.
std::shared_ptr<AVFrame> InterFrameDecompressor::KeepPicture() const
{
    if (!mDecodersPicture || !mDecodersPicture->buf[0] || mDecodersPicture->decode_error_flags != 0)
        return nullptr;
    Libav::Handle<AVFrame> picture = Libav::Own(Libav::av_frame_clone(mDecodersPicture));
    if (Libav::av_frame_apply_cropping(picture.get(), AV_FRAME_CROP_UNALIGNED) < 0) return nullptr;
    return picture;
}

} // namespace Brasque
