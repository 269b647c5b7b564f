// One of libavcodec's decoders, for pictures or for sound. It works on the calling thread alone.
#pragma once

#include "LibavHandles.h"
#include "RecycledFrames.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace Libav {

// Decoders read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past a packet. One without that room is copied.
enum class Padding { Absent, Present };

// Where a picture decoder's frames come from: libavcodec's own pool, or the host's recycled memory.
enum class FrameMemory { Libav, Recycled };

class Decoder {
public:
    // `configure` sets what the stream doesn't say itself. Nothing when the decoder refuses the settings.
    static std::optional<Decoder> Open(AVCodecID codec,
                                       const std::function<void(AVCodecContext&)>& configure = {},
                                       std::span<const uint8_t> extradata = {},
                                       FrameMemory frameMemory = FrameMemory::Libav);

    // False when the packet is empty or damaged. The bytes are needed until Receive has answered null.
    // The timestamp comes back as the pts of the packet's frame.
    bool Send(std::span<const uint8_t> packet, Padding padding = Padding::Absent,
              int64_t timestamp = AV_NOPTS_VALUE);
    // Lets Receive have the frames that were being held back. Only Flush may follow those.
    void Drain();
    // The next frame, valid until the next call of any operation; null when there is none.
    const AVFrame* Receive();
    // Forgets all packets and frames.
    void Flush();

    // The frame of a packet that holds exactly one, or null.
    const AVFrame* DecodeOne(std::span<const uint8_t> packet, Padding padding);

    AVCodecContext& Context() { return *mContext; }

private:
    Decoder(std::unique_ptr<RecycledFrames> frames, Handle<AVCodecContext> context);

    std::unique_ptr<RecycledFrames> mFrames; // outlives the context that takes its frames
    Handle<AVCodecContext> mContext;
    Handle<AVPacket> mPacket;
    Handle<AVFrame> mFrame;
    bool mDrained = false;
};

} // namespace Libav
