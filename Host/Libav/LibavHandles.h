// Owners of FFmpeg's objects.
#pragma once

#include "LibavFunctions.h"

#include <memory>
#include <new>

namespace Libav {

struct Deleter {
    void operator()(AVBufferPool* pool) const { Libav::av_buffer_pool_uninit(&pool); }
    void operator()(AVCodecContext* context) const { Libav::avcodec_free_context(&context); }
    void operator()(AVFormatContext* context) const { Libav::avformat_close_input(&context); }
    void operator()(AVFrame* frame) const { Libav::av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { Libav::av_packet_free(&packet); }
    void operator()(SwsContext* context) const { Libav::sws_freeContext(context); }
    void operator()(AVIOContext* context) const
    {
        Libav::av_free(context->buffer);
        Libav::avio_context_free(&context);
    }
};

template <class Object>
using Handle = std::unique_ptr<Object, Deleter>;

// Takes over what an allocating function answered; null means that memory ran out.
template <class Object>
Handle<Object> Own(Object* object)
{
    if (!object) throw std::bad_alloc();
    return Handle<Object>(object);
}

} // namespace Libav
