// Every function of FFmpeg's that the host calls. Call them as Libav::name; the plain names don't link.
#pragma once

#include "DelayLoaded.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#define LIBAV_FUNCTION(library, name)                                                                        \
    inline constinit const auto(name) = DelayLoaded<decltype(::name)>(Library::library, #name)

namespace Libav {

LIBAV_FUNCTION(avutil, av_buffer_create);
LIBAV_FUNCTION(avutil, av_buffer_pool_get);
LIBAV_FUNCTION(avutil, av_buffer_pool_init2);
LIBAV_FUNCTION(avutil, av_buffer_pool_uninit);
LIBAV_FUNCTION(avutil, av_dict_free);
LIBAV_FUNCTION(avutil, av_dict_parse_string);
LIBAV_FUNCTION(avutil, av_frame_alloc);
LIBAV_FUNCTION(avutil, av_frame_clone);
LIBAV_FUNCTION(avutil, av_frame_apply_cropping);
LIBAV_FUNCTION(avutil, av_frame_free);
LIBAV_FUNCTION(avutil, av_frame_get_buffer);
LIBAV_FUNCTION(avutil, av_frame_unref);
LIBAV_FUNCTION(avutil, av_free);
LIBAV_FUNCTION(avutil, av_image_fill_linesizes);
LIBAV_FUNCTION(avutil, av_image_fill_plane_sizes);
LIBAV_FUNCTION(avutil, av_malloc);
LIBAV_FUNCTION(avutil, av_mallocz);
LIBAV_FUNCTION(avutil, av_max_alloc);
LIBAV_FUNCTION(avutil, av_opt_set_int);
LIBAV_FUNCTION(avutil, av_pix_fmt_desc_get);
LIBAV_FUNCTION(avutil, av_rescale_q);

LIBAV_FUNCTION(avcodec, av_get_audio_frame_duration2);
LIBAV_FUNCTION(avcodec, av_packet_alloc);
LIBAV_FUNCTION(avcodec, av_packet_free);
LIBAV_FUNCTION(avcodec, av_packet_unref);
LIBAV_FUNCTION(avcodec, avcodec_align_dimensions2);
LIBAV_FUNCTION(avcodec, avcodec_alloc_context3);
LIBAV_FUNCTION(avcodec, avcodec_default_get_buffer2);
LIBAV_FUNCTION(avcodec, avcodec_find_decoder);
LIBAV_FUNCTION(avcodec, avcodec_find_encoder);
LIBAV_FUNCTION(avcodec, avcodec_flush_buffers);
LIBAV_FUNCTION(avcodec, avcodec_free_context);
LIBAV_FUNCTION(avcodec, avcodec_open2);
LIBAV_FUNCTION(avcodec, avcodec_receive_frame);
LIBAV_FUNCTION(avcodec, avcodec_receive_packet);
LIBAV_FUNCTION(avcodec, avcodec_send_frame);
LIBAV_FUNCTION(avcodec, avcodec_send_packet);

LIBAV_FUNCTION(avformat, av_find_input_format);
LIBAV_FUNCTION(avformat, av_read_frame);
LIBAV_FUNCTION(avformat, avformat_alloc_context);
LIBAV_FUNCTION(avformat, avformat_close_input);
LIBAV_FUNCTION(avformat, avformat_index_get_entries_count);
LIBAV_FUNCTION(avformat, avformat_index_get_entry);
LIBAV_FUNCTION(avformat, avformat_open_input);
LIBAV_FUNCTION(avformat, avio_alloc_context);
LIBAV_FUNCTION(avformat, avio_context_free);

LIBAV_FUNCTION(swscale, sws_freeContext);
LIBAV_FUNCTION(swscale, sws_getCachedContext);
LIBAV_FUNCTION(swscale, sws_scale);

} // namespace Libav

#undef LIBAV_FUNCTION
