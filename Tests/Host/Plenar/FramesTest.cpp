/*
 * Checks how host frames are created, aligned, counted, refused, filled and cut into parts. Made
 * turns an SDK pixel format into a frame, or into null when the format is refused. NumberedFrame
 * gives the bytes rising numbers, so that the bytes of a sub-frame tell where in the picture they
 * came from. The allocation fault and the strict profile are set on the host first and act on the
 * frames created afterwards.
 */
#include "Files.h"
#include "FrameBytes.h"
#include "HostConfiguration.h"
#include "HostFrames.h"

#include <Ostrel/PixelFormats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using Testing::Bytes;

Pln::PlenarPtr Made(const FrameFormat& format)
{
    Pln::PlenarPtr frame;
    const int32_t status = Pln::CreatePlenar(&frame, Ost::SDKToKlsPixelFormat(format.pixelFormat),
                                             format.width, format.height, {1, 1}, false, false);
    // A negative status must come with a null frame and any other status with a real one, so
    // callers can rely on either.
    EXPECT_EQ(status < 0, frame == nullptr);
    return frame;
}

Pln::PlenarPtr NumberedFrame(const FrameFormat& format)
{
    Pln::PlenarPtr frame = Made(format);
    std::iota(frame->Pixels().begin(), frame->Pixels().end(), 0);
    return frame;
}

TEST(Frames, LiveUntilTheirLastReferenceGoes)
{
    const Qpix first = Pln::NewQpixWithPlenar(Pixels::kUYVY8_601, {0, 0, 16, 8}, {}, {1, 1});
    const Qpix second = Pln::NewQpixFromPlenar(Pln::GetPlenarFromQpix(first));
    Pln::DisposeQpixFromPlenar(first);
    EXPECT_EQ(Host::LiveFrameCount(), 1);
    Pln::DisposeQpixFromPlenar(second);
    EXPECT_EQ(Host::LiveFrameCount(), 0);
}

TEST(Frames, ImpossibleOnesAreRefused)
{
    // The sizes fail for different reasons: no width, a negative height, a row of INT32_MAX * 4
    // bytes that overflows 32 bits, and 32768 * 32768 * 16 bytes, which is 16 GiB.
    const FrameFormat impossible[] = {
        {0, 8, Pixels::kBGRA8}, {8, -8, Pixels::kBGRA8},  {INT32_MAX, 1, Pixels::kBGRA8},
        {8, 8, "@pch"_pixels},  {8, 8, Pixels::kInvalid}, {32768, 32768, Pixels::kBGRAFloat},
    };
    for (const FrameFormat& format : impossible)
        EXPECT_EQ(Made(format), nullptr) << format.width << " x " << format.height;
    EXPECT_EQ(Pln::NewQpixWithRawFrame(SIZE_MAX, 512), nullptr);
    EXPECT_EQ(Pln::NewQpixWithRawFrame(1, SIZE_MAX), nullptr);
}

TEST(Frames, OnlyTheChosenAllocationFails)
{
    // The count starts at one and the fault strikes once, so the third allocation succeeds again.
    Host::FrameAllocationFault().FailNth(2);
    for (const bool succeeds : {true, false, true})
        EXPECT_EQ(Host::CreateDataFrame({}, 1) != nullptr, succeeds);
}

TEST(Frames, ASectorAlignedReadFitsAroundThePixels)
{
    for (const size_t sector : {512, 4096, 65536}) {
        // The pixels begin 16 bytes before a sector boundary. With 512-byte sectors the offset is
        // 496, and 496 + 400 bytes of pixels reach into the second sector, so a read in whole
        // sectors writes 1024 bytes.
        const size_t offset = sector - 16;
        const auto frame = Host::CreatePictureFrame({{10, 10, Pixels::kBGRA8}}, {sector, offset});
        uint8_t* landing = frame->Pixels().data() - offset;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(landing) % sector, 0U);
        EXPECT_EQ(frame->Pixels().size(), 400U);
        EXPECT_GT(Host::FootprintOf(*frame), 2 * sector);
        std::fill_n(landing, 2 * sector, 1);
    }
}

// Memory that was zero would hide a picture that the importer left partly unwritten.
TEST(Frames, UnderTheStrictProfileNewOnesHoldGarbage)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const auto isGarbage = [](const Pln::PlenarPtr& frame) {
        return frame && std::ranges::all_of(frame->Pixels(), [](uint8_t byte) { return byte == 0xA5; });
    };
    EXPECT_TRUE(isGarbage(Made({64, 32, Pixels::kMPEG2Planar_709})));
    EXPECT_TRUE(isGarbage(Host::CreatePictureFrame({{10, 10, Pixels::kBGRA8}}, {4096, 4080})));
    const Qpix raw = Pln::NewQpixWithRawFrame(1000, 4096);
    EXPECT_TRUE(isGarbage(Pln::GetPlenarFromQpix(raw)));
    Pln::DisposeQpixFromPlenar(raw);
}

TEST(Frames, ASubFrameHoldsThatPartOfThePicture)
{
    // Areas are left, top, right, bottom. In the 4 x 4 planar picture, luma is bytes 0 to 15 and
    // the chroma planes start at 16 and 20, so the lower right quarter takes 19 and 23. The RGB
    // pictures are stored bottom row first, and the unused byte of XRGB reads as 255.
    const struct {
        FrameFormat whole;
        HostRect area;
        Bytes topDown;
    } cases[] = {
        {{4, 4, Pixels::kMPEG2Planar_709}, {0, 0, 4, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 20, 21}},
        {{4, 4, Pixels::kMPEG2Planar_709}, {2, 2, 4, 4}, {10, 11, 14, 15, 19, 23}},
        {{4, 2, Pixels::kYUYV8_709}, {2, 1, 4, 2}, {12, 13, 14, 15}},
        {{1, 3, Pixels::kBGRA8}, {0, 0, 1, 2}, {8, 9, 10, 11, 4, 5, 6, 7}},
        {{1, 2, Pixels::kXRGB8}, {0, 0, 1, 2}, {255, 5, 6, 7, 255, 1, 2, 3}},
    };
    const auto subFrame = [](const Pln::PlenarPtr& source, const HostRect& area) {
        Pln::PlenarPtr part;
        const int32_t status = Pln::CreateVideoSubFrame(&part, source, area);
        EXPECT_EQ(status < 0, part == nullptr);
        return part;
    };
    for (const auto& [whole, area, topDown] : cases)
        EXPECT_EQ(Client::TopDownBytes(*subFrame(NumberedFrame(whole), area)), topDown);

    // Refused are an area taller than the picture, one whose odd left edge splits a YUYV pixel
    // pair, and an empty one.
    for (const HostRect& area : {HostRect{0, 0, 4, 3}, HostRect{1, 0, 3, 2}, HostRect{2, 0, 2, 2}})
        EXPECT_EQ(subFrame(NumberedFrame({4, 2, Pixels::kYUYV8_709}), area), nullptr);
}

} // namespace
