/*
 * Checks the buffers that carry samples between the demultiplexer and the decoders: a ring buffer
 * behind a stream interface, a growing sample buffer, a scanner for start codes, and the frame
 * sizes and strides of pixel formats. The ring buffer is driven by random operations and compared
 * with a simple queue after each one, while the others use small inputs with known results.
 */
#include "BufstreamFifoAdapter.h"
#include "Files.h"
#include "SampleBuffers.h"
#include "VendorFrameLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <numeric>
#include <random>

using namespace tovrin;
using Testing::Bytes;

namespace {

TEST(RingBuffer, GivesBackWhatWentInHoweverItWraps)
{
    constexpr uint32_t kCapacity = 8;
    constexpr uint32_t kLookAhead = 4;
    // A look-ahead of 5 cannot fit into a capacity of 4.
    EXPECT_FALSE(RingBuffer::Create(4, 5, 1));
    const auto fifo = BufstreamFifoAdapter::Create(kCapacity, kLookAhead, nullptr);
    bufstream* in = &fifo->writer;
    bufstream* out = &fifo->reader;

    std::deque<uint8_t> model;
    // The fixed seed repeats the same operations in each run, so a failing step can be reproduced.
    std::mt19937 random(3);
    for (int step = 0; step < 5000; ++step) {
        const uint32_t count = 1 + random() % kLookAhead;
        Bytes bytes(count);
        std::iota(bytes.begin(), bytes.end(), step);
        // A write that leaves spare room has to succeed. One that would fill the buffer exactly
        // may go either way, and the checks below accept both.
        const bool hasRoom = count < in->usableBytes(in);
        uint32_t written = 0;
        if (const auto operation = random() % 4; operation == 0) {
            written = in->copyBytes(in, bytes.data(), count);
            ASSERT_TRUE(written == count || !hasRoom);
        } else if (operation == 1) {
            uint8_t* block = in->request(in, count);
            ASSERT_TRUE(block || !hasRoom);
            if (block) std::ranges::copy(bytes, block);
            // The writer may confirm fewer bytes than it requested, and only the confirmed ones
            // enter the model.
            if (block) written = in->confirm(in, 1 + random() % count);
        } else if (out->copyBytes(out, bytes.data(), count) == count) {
            ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), model.begin())) << step;
            model.erase(model.begin(), model.begin() + count);
        } else {
            ASSERT_LT(model.size(), count);
        }
        model.insert(model.end(), bytes.begin(), bytes.begin() + written);
        // The sizes are compared after failed operations too, so a refused read or write must not
        // have moved anything.
        ASSERT_EQ(out->usableBytes(out), model.size()) << step;
    }
}

TEST(RingBuffer, WidensSamplesUntilItIsFull)
{
    auto ring = RingBuffer::Create(2, 1, 2 * sizeof(int16_t));
    // Room for two stereo pairs takes two of the three offered. A sample becomes (value - 128) *
    // 256, so 0 gives -32768, 255 gives 32512 and 129 gives 256.
    EXPECT_EQ(ring->WriteU8AsS16(Bytes{0, 128, 255, 129, 1, 1}.data(), 3), 2);
    std::array<int16_t, 4> samples{};
    std::memcpy(samples.data(), ring->Peek(2), sizeof samples);
    EXPECT_EQ(samples, (std::array<int16_t, 4>{-32768, 0, 32512, 256}));
}

TEST(SampleBuffers, GrowByDoublingEvenFromNothing)
{
    EXPECT_EQ(GrowableSampleBuffer().Append(Bytes{1}), Status::MissingArgument);
    const auto buffer = GrowableSampleBuffer::Create(0);
    ASSERT_EQ(buffer->Append(Bytes{1, 2, 3, 4}), Status::Ok);
    ASSERT_EQ(buffer->Append(Bytes{5}), Status::Ok);
    // Five bytes do not fit into four, and doubling makes it 8. The reservation that cannot be met
    // leaves the contents as they were.
    EXPECT_EQ(buffer->Capacity(), 8);
    EXPECT_FALSE(buffer->Reserve(SIZE_MAX));
    EXPECT_TRUE(std::ranges::equal(buffer->Bytes(), Bytes{1, 2, 3, 4, 5}));
}

TEST(SampleBuffers, AStartCodeIsFoundAcrossCalls)
{
    StartCodeBuffer buffer;
    EXPECT_FALSE(buffer.FindAnnexBStartCode(Bytes{1, 9, 0, 0}).EndsInStartCode());
    buffer.Consume(1);
    // The two zeros of the first call and the 1 of this one make the start code. One new byte is
    // therefore consumed, and both sevens are left to the caller.
    const auto scan = buffer.FindAnnexBStartCode(Bytes{1, 7, 7});
    EXPECT_TRUE(scan.EndsInStartCode());
    EXPECT_EQ(scan.consumed, 1);
    EXPECT_TRUE(std::ranges::equal(buffer.Data(), Bytes{9, 0, 0, 1}));
}

TEST(VendorFrameLayout, FollowsTheFormat)
{
    // A v210 row takes 128 bytes for every 48 pixels begun: 1280 pixels need 27 such groups, or
    // 3456 bytes. BGR3 is stored bottom-up, so its stride is -30 and its first row starts at 3 *
    // 30 = 90. NV12 takes 10 * 4 * 3 / 2 = 60 bytes.
    EXPECT_EQ(GetFrameSizeAndStride(1280, 2, "v210"_pixels), (VendorFrameLayout{6912, 3456}));
    EXPECT_EQ(GetFrameSizeAndStride(10, 4, "BGR3"_pixels), (VendorFrameLayout{120, -30, 90}));
    EXPECT_EQ(GetFrameSizeAndStride(10, 4, "NV12"_pixels), (VendorFrameLayout{60, 10}));
    EXPECT_EQ(GetFrameSizeAndStride(10, 4, "none"_pixels).size, 0);
}

} // namespace
