#include "RecycledFrames.h"

#include "RecycledBlocks.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace Libav {
namespace {

// What libavcodec's pool leaves past each plane, for its vector code's reads.
constexpr size_t kPlaneOverread = 16;

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

RecycledFrames::RecycledFrames(AVCodecContext& context)
{
    context.opaque = this;
    context.get_buffer2 = GetBuffer;
}

bool RecycledFrames::Layout::Fits(const AVFrame& frame) const
{
    return frame.format == format && frame.width == width && frame.height == height;
}

int RecycledFrames::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    if (context->codec_type != AVMEDIA_TYPE_VIDEO || context->hw_frames_ctx)
        return Libav::avcodec_default_get_buffer2(context, frame, flags);
    return static_cast<RecycledFrames*>(context->opaque)->GiveBuffer(*context, *frame) ? 0 : AVERROR(ENOMEM);
}

// As libavcodec lays out a picture: the size padded as the decoder asks, and the rows widened together until
// each plane's are aligned, since decoders rely on the ratios between the planes' rows. The planes follow
// each other in one block, each aligned and with room to be read past.
bool RecycledFrames::LayOut(AVCodecContext& context, const AVFrame& frame, Layout& layout)
{
    const auto format = static_cast<AVPixelFormat>(frame.format);
    int width = frame.width;
    int height = frame.height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    Libav::avcodec_align_dimensions2(&context, &width, &height, strideAlign);
    const auto isAligned = [&] {
        for (int plane = 0; plane < kPlanes; ++plane)
            if (strideAlign[plane] > 0 && layout.linesize[plane] % strideAlign[plane] != 0) return false;
        return true;
    };
    for (;;) {
        if (width <= 0 || Libav::av_image_fill_linesizes(layout.linesize, format, width) < 0) return false;
        if (isAligned()) break;
        width += width & -width;
    }
    ptrdiff_t linesizes[kPlanes];
    std::copy_n(layout.linesize, kPlanes, linesizes);
    size_t sizes[kPlanes] = {};
    if (Libav::av_image_fill_plane_sizes(sizes, format, height, linesizes) < 0) return false;

    const size_t alignment =
        static_cast<size_t>(std::max(*std::max_element(strideAlign, strideAlign + kPlanes), 1));
    size_t at = 0;
    for (int plane = 0; plane < kPlanes; ++plane) {
        if (sizes[plane] == 0) continue;
        if (sizes[plane] > INT32_MAX) return false;
        layout.offset[plane] = at;
        at += RoundUp(sizes[plane] + kPlaneOverread + alignment - 1, alignment);
    }
    layout.format = format;
    layout.width = frame.width;
    layout.height = frame.height;
    layout.size = at;
    return at > 0;
}

bool RecycledFrames::GiveBuffer(AVCodecContext& context, AVFrame& frame)
{
    if (!mPool || !mLayout.Fits(frame)) {
        Layout layout;
        if (!LayOut(context, frame, layout)) return false;
        AVBufferPool* pool = Libav::av_buffer_pool_init2(layout.size, nullptr, Allocate, nullptr);
        if (!pool) return false;
        // Pictures of the old size that are still out go back to the recycler when they are let go.
        mPool.reset(pool);
        mLayout = layout;
    }
    AVBufferRef* buffer = Libav::av_buffer_pool_get(mPool.get());
    if (!buffer) return false;
    frame.buf[0] = buffer;
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
        const bool isUsed = plane < kPlanes && mLayout.linesize[plane] > 0;
        frame.data[plane] = isUsed ? buffer->data + mLayout.offset[plane] : nullptr;
        frame.linesize[plane] = isUsed ? mLayout.linesize[plane] : 0;
    }
    frame.extended_data = frame.data;
    return true;
}

// Called by the pool, only when it has no block to give again. libavutil can't take an exception.
AVBufferRef* RecycledFrames::Allocate(void* /*opaque*/, size_t size)
{
    try {
        const zebcore::allocator::RecycledBlock block = zebcore::allocator::TakeClearedBlock(size);
        AVBufferRef* buffer =
            Libav::av_buffer_create(block.memory, size, Release, reinterpret_cast<void*>(block.capacity), 0);
        if (!buffer) zebcore::allocator::GiveBlock(block);
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RecycledFrames::Release(void* opaque, uint8_t* data)
{
    zebcore::allocator::GiveBlock({data, reinterpret_cast<uintptr_t>(opaque)});
}

} // namespace Libav
