// A decoder's pictures in the host's recycled memory. A decoder that opens then takes the blocks that were
// freed a moment ago, likely still in the processor's caches, where libavcodec's own pool would ask the
// system for memory that it must first clear.
#pragma once

#include "LibavHandles.h"

namespace Libav {

// Hands out pictures as libavcodec's own pool does: one laid out as it lays them out, cleared when it is new
// to the decoder, and as the decoder left it when the decoder has had it before. So a decoder gives the same
// pictures with either, even from pictures that it can only partly decode.
class RecycledFrames {
public:
    // The context's pictures come from here once it opens. The context is to be freed first.
    explicit RecycledFrames(AVCodecContext& context);
    RecycledFrames(const RecycledFrames&) = delete;
    RecycledFrames& operator=(const RecycledFrames&) = delete;

private:
    // As many as libavutil's image functions lay a picture out in.
    static constexpr int kPlanes = 4;

    struct Layout {
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int width = 0;
        int height = 0;
        int linesize[kPlanes] = {};
        size_t offset[kPlanes] = {};
        size_t size = 0;

        bool Fits(const AVFrame& frame) const;
    };

    static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    static bool LayOut(AVCodecContext& context, const AVFrame& frame, Layout& layout);
    static AVBufferRef* Allocate(void* opaque, size_t size);
    static void Release(void* opaque, uint8_t* data);
    bool GiveBuffer(AVCodecContext& context, AVFrame& frame);

    Layout mLayout;
    Handle<AVBufferPool> mPool; // of blocks of the layout's size; lives on while its buffers are out
};

} // namespace Libav
