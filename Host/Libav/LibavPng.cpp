#include "LibavPng.h"

#include "LibavHandles.h"

#include <algorithm>
#include <stdexcept>

namespace Libav {
namespace {

void RequireEncoded(int result)
{
    if (result < 0) throw std::runtime_error("can't encode a PNG file");
}

Handle<AVFrame> RgbFrameOf(std::span<const uint8_t> pixels, int width, int height, bool keepAlpha)
{
    enum { kBlue, kGreen, kRed, kAlpha, kPixelBytes };
    Handle<AVFrame> frame = Own(Libav::av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = keepAlpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    RequireEncoded(Libav::av_frame_get_buffer(frame.get(), 0));

    const uint8_t* pixel = pixels.data();
    for (ptrdiff_t row = 0; row < height; ++row) {
        uint8_t* next = frame->data[0] + row * frame->linesize[0];
        for (int column = 0; column < width; ++column, pixel += kPixelBytes) {
            *next++ = pixel[kRed];
            *next++ = pixel[kGreen];
            *next++ = pixel[kBlue];
            if (keepAlpha) *next++ = pixel[kAlpha];
        }
    }
    return frame;
}

} // namespace

std::vector<uint8_t> EncodePng(std::span<const uint8_t> pixels, int width, int height, bool keepAlpha)
{
    constexpr int kFastestCompression = 1;
    const Handle<AVFrame> frame = RgbFrameOf(pixels, width, height, keepAlpha);
    const AVCodec* codec = Libav::avcodec_find_encoder(AV_CODEC_ID_PNG);
    const Handle<AVCodecContext> context = Own(Libav::avcodec_alloc_context3(codec));
    context->width = width;
    context->height = height;
    context->pix_fmt = static_cast<AVPixelFormat>(frame->format);
    context->time_base = {1, 1};
    context->compression_level = kFastestCompression;
    RequireEncoded(Libav::avcodec_open2(context.get(), codec, nullptr));

    const Handle<AVPacket> packet = Own(Libav::av_packet_alloc());
    RequireEncoded(Libav::avcodec_send_frame(context.get(), frame.get()));
    RequireEncoded(Libav::avcodec_receive_packet(context.get(), packet.get()));
    return {packet->data, packet->data + packet->size};
}

} // namespace Libav
