#include "LibavDecoder.h"

#include <algorithm>
#include <climits>

namespace Libav {
namespace {

constexpr size_t kMaxPacketBytes = INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE;

void SetExtradata(AVCodecContext& context, std::span<const uint8_t> bytes)
{
    context.extradata = static_cast<uint8_t*>(Libav::av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context.extradata) throw std::bad_alloc();
    std::ranges::copy(bytes, context.extradata);
    context.extradata_size = static_cast<int>(bytes.size());
}

// libavcodec copies a packet unless it can count references to it; these references own nothing.
AVBufferRef* Lend(AVPacket& packet)
{
    const auto keep = [](void*, uint8_t*) {};
    return Libav::av_buffer_create(packet.data, packet.size + AV_INPUT_BUFFER_PADDING_SIZE, keep, nullptr,
                                   AV_BUFFER_FLAG_READONLY);
}

} // namespace

std::optional<Decoder> Decoder::Open(AVCodecID codec, const std::function<void(AVCodecContext&)>& configure,
                                     std::span<const uint8_t> extradata, FrameMemory frameMemory)
{
    const AVCodec* implementation = Libav::avcodec_find_decoder(codec);
    if (!implementation || extradata.size() > kMaxPacketBytes) return std::nullopt;
    auto context = Own(Libav::avcodec_alloc_context3(implementation));
    context->thread_count = 1;
    if (!extradata.empty()) SetExtradata(*context, extradata);
    std::unique_ptr<RecycledFrames> frames;
    if (frameMemory == FrameMemory::Recycled) frames = std::make_unique<RecycledFrames>(*context);
    if (configure) configure(*context);
    if (Libav::avcodec_open2(context.get(), implementation, nullptr) < 0) return std::nullopt;
    return Decoder(std::move(frames), std::move(context));
}

Decoder::Decoder(std::unique_ptr<RecycledFrames> frames, Handle<AVCodecContext> context)
    : mFrames(std::move(frames)),
      mContext(std::move(context)),
      mPacket(Own(Libav::av_packet_alloc())),
      mFrame(Own(Libav::av_frame_alloc()))
{}

bool Decoder::Send(std::span<const uint8_t> packet, Padding padding, int64_t timestamp)
{
    if (packet.empty() || packet.size() > kMaxPacketBytes) return false;
    // While we hold the last frame, the decoder can't use its buffer again.
    Libav::av_frame_unref(mFrame.get());
    mPacket->data = const_cast<uint8_t*>(packet.data());
    mPacket->size = static_cast<int>(packet.size());
    mPacket->pts = timestamp;
    if (padding == Padding::Present) mPacket->buf = Lend(*mPacket);
    const int result = Libav::avcodec_send_packet(mContext.get(), mPacket.get());
    Libav::av_packet_unref(mPacket.get());
    return result >= 0;
}

void Decoder::Drain()
{
    Libav::avcodec_send_packet(mContext.get(), nullptr);
    mDrained = true;
}

const AVFrame* Decoder::Receive()
{
    return Libav::avcodec_receive_frame(mContext.get(), mFrame.get()) >= 0 ? mFrame.get() : nullptr;
}

void Decoder::Flush()
{
    Libav::avcodec_flush_buffers(mContext.get());
    mDrained = false;
}

const AVFrame* Decoder::DecodeOne(std::span<const uint8_t> packet, Padding padding)
{
    if (mDrained) Flush();
    // Without this, a PNG is taken for the difference from the picture before it.
    mPacket->flags = AV_PKT_FLAG_KEY;
    if (!Send(packet, padding)) return nullptr;
    if (const AVFrame* frame = Receive()) return frame;
    Drain();
    return Receive();
}

} // namespace Libav
