// The picture tracks that the codec SDK's demultiplexer finds, where libavformat leaves something out.
#include "PictureScan.h"
#include "Ffmpeg.h"
#include "MediaFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Testing;

std::optional<std::vector<CodecSDK::OrderedPictures>> Scanned(const std::filesystem::path& movie)
{
    CodecSDK::DiskFile file(movie.u16string());
    return CodecSDK::ScanPictures(file);
}

// Only the decoder knows an MPEG-4 picture's size, and only from a picture that it takes.
TEST(PictureScan, AnMPEG4TrackIsSizedByTheFirstPictureThatTheDecoderTakes)
{
    const auto whole =
        GeneratedClip("mpeg4-small.mp4", "-f lavfi -i testsrc2=s=100x70:r=25:d=0.4 -c:v mpeg4 -g 5");
    const auto tracks = Scanned(whole);
    ASSERT_TRUE(tracks && tracks->size() == 1 && tracks->front().coded.size() > 1);
    EXPECT_EQ(tracks->front().format.width, 100U);
    EXPECT_EQ(tracks->front().format.height, 70U);

    const CodecSDK::CodedPicture first = tracks->front().coded.front();
    Bytes bytes = ReadBytes(whole);
    std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(first.offset), first.size, 0xee);
    ScratchFolder scratch;
    WriteBytes(scratch / "damaged.mp4", bytes);
    const auto damaged = Scanned(scratch / "damaged.mp4");
    ASSERT_TRUE(damaged && damaged->size() == 1);
    EXPECT_EQ(damaged->front().format.width, 100U);
    EXPECT_EQ(damaged->front().format.height, 70U);
}

} // namespace
