// A picture decoder's frames from the host's recycled memory, held against libavcodec's own pool.
#include "LibavDecoder.h"
#include "RecycledBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Testing {
namespace {

struct Picture {
    std::string name;
    AVPixelFormat format;
    int width;
    int height;
};

Libav::Decoder OpenMPEG2(Libav::FrameMemory memory, const Picture& picture)
{
    auto decoder = Libav::Decoder::Open(AV_CODEC_ID_MPEG2VIDEO, {}, {}, memory);
    if (!decoder) throw std::runtime_error("no MPEG-2 decoder");
    AVCodecContext& context = decoder->Context();
    context.pix_fmt = picture.format;
    context.width = picture.width;
    context.height = picture.height;
    return std::move(*decoder);
}

// A frame as the decoder asks for one, of the decoder's picture size.
Libav::Handle<AVFrame> GetFrame(Libav::Decoder& decoder)
{
    AVCodecContext& context = decoder.Context();
    auto frame = Libav::Own(Libav::av_frame_alloc());
    frame->format = context.pix_fmt;
    frame->width = context.width;
    frame->height = context.height;
    if (context.get_buffer2(&context, frame.get(), AV_GET_BUFFER_FLAG_REF) < 0) return nullptr;
    return frame;
}

bool IsCleared(const AVFrame& frame)
{
    return std::all_of(frame.buf[0]->data, frame.buf[0]->data + frame.buf[0]->size,
                       [](uint8_t byte) { return byte == 0; });
}

class RecycledFramesTest : public testing::TestWithParam<Picture> {};

// The decoder's code relies on libavcodec's layout, and a picture that it can only partly decode shows what
// the frame held before: a frame new to the decoder must read as libavcodec's new ones do, as zeros, even
// where the recycler has just been given back dirty blocks of its size.
TEST_P(RecycledFramesTest, LaysOutAndClearsAFrameAsLibavcodecsPoolDoes)
{
    const Picture& picture = GetParam();
    Libav::Decoder libavs = OpenMPEG2(Libav::FrameMemory::Libav, picture);
    const auto expected = GetFrame(libavs);
    ASSERT_TRUE(expected);

    Libav::Decoder dirtying = OpenMPEG2(Libav::FrameMemory::Recycled, picture);
    const size_t blockSize = GetFrame(dirtying)->buf[0]->size;
    std::vector<zebcore::allocator::RecycledBlock> dirty;
    for (int block = 0; block < 3; ++block) {
        dirty.push_back(zebcore::allocator::TakeClearedBlock(blockSize));
        std::fill_n(dirty.back().memory, blockSize, uint8_t{0xA5});
    }
    for (const auto& block : dirty)
        zebcore::allocator::GiveBlock(block);

    Libav::Decoder recycled = OpenMPEG2(Libav::FrameMemory::Recycled, picture);
    std::vector<Libav::Handle<AVFrame>> held; // so that each frame takes another block
    for (int taken = 0; taken < 2; ++taken) {
        SCOPED_TRACE(taken);
        const AVFrame* frame = held.emplace_back(GetFrame(recycled)).get();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(IsCleared(*frame));
        for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
            SCOPED_TRACE(plane);
            EXPECT_EQ(frame->linesize[plane], expected->linesize[plane]);
            EXPECT_EQ(frame->data[plane] == nullptr, expected->data[plane] == nullptr);
            if (!frame->data[plane]) continue;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(frame->data[plane]) % 64, 0);
            // The plane's rows, and what libavcodec's vector code may read past them, lie in the block.
            const AVBufferRef& own = *expected->buf[plane];
            const ptrdiff_t room = frame->buf[0]->data + frame->buf[0]->size - frame->data[plane];
            EXPECT_GE(room, own.data + own.size - expected->data[plane]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecycledFramesTest,
                         testing::Values(Picture{"HD422", AV_PIX_FMT_YUV422P, 1920, 1080},
                                         Picture{"HDV", AV_PIX_FMT_YUV420P, 1440, 1080},
                                         Picture{"SD", AV_PIX_FMT_YUV420P, 720, 576}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace Testing
