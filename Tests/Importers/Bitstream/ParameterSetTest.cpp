/*
 * Checks the parsers of H.264 and HEVC sequence parameter sets in two ways. What x264 and x265
 * write is parsed and compared with what ffprobe reports for the same file. Syntax beyond that,
 * such as scaling lists, picture order cycles and absurd counts, is written by BitWriter in
 * InterlacedSPS and HEVCStart, and the bit reader underneath is tested with codes spelled out by
 * hand.
 */
#include "AnnexB.h"
#include "BitWriter.h"
#include "Ffmpeg.h"
#include "H264Parser.h"
#include "HEVCParser.h"

#include <boost/rational.hpp>
#include <gmock/gmock.h>

#include <map>
#include <sstream>

namespace {

using namespace BitstreamUtils;
using namespace Testing;

struct EncodedStream {
    Bytes sps; // without its NAL header
    std::map<std::string, std::string> probed;
};

EncodedStream Encode(const std::string& name, Standard standard, const std::string& arguments)
{
    const bool isHEVC = standard == Standard::HEVC;
    // Neither 100 nor 68 is a multiple of 8, so the coded picture is larger than the shown one and
    // the parsers have to apply the cropping.
    const auto path =
        GeneratedClip(name + (isHEVC ? ".hevc" : ".h264"),
                      "-f lavfi -i testsrc2=size=100x68:rate=30000/1001 -frames:v 2 " + arguments);
    EncodedStream stream;
    const Bytes bytes = ReadBytes(path);
    for (const NalUnit& unit : FindNalUnits(bytes, standard)) {
        // The NAL header has two bytes in HEVC and one in H.264. Should the stream repeat its
        // parameter set, the last one stays.
        if (unit.type == (isHEVC ? HevcNal::kSPS : AvcNal::kSPS))
            stream.sps.assign(unit.payload.begin() + (isHEVC ? 2 : 1), unit.payload.end());
    }
    std::istringstream lines(FfprobeOutput(path, "-show_entries stream -of default=nw=1"));
    // The key ends at the first equals sign and the value at the end of the line.
    for (std::string key, value; std::getline(lines, key, '=') && std::getline(lines, value);)
        stream.probed[key] = value;
    return stream;
}

std::string PixelFormatName(uint32_t chromaFormat, uint32_t bitDepth, bool isFullRange)
{
    // The format serves as an index, so 2 with 10 bits gives yuv422p10le; at throws for a number
    // above 3.
    const std::string planes = std::array{"", "420p", "422p", "444p"}.at(chromaFormat);
    return (isFullRange ? "yuvj" : "yuv") + planes + (bitDepth == 8 ? "" : std::to_string(bitDepth) + "le");
}

TEST(H264Parser, AgreesWithFfprobeOnWhatX264Writes)
{
    const std::map<std::string, std::string> cases{
        {"baseline", "-profile:v baseline -pix_fmt yuv420p"},
        {"interlaced", "-pix_fmt yuv420p -flags +ildct+ilme -top 1"},
        {"deep", "-pix_fmt yuv422p10le -x264-params nal-hrd=vbr:vbv-maxrate=2048:vbv-bufsize=2048"},
        {"full", "-pix_fmt yuvj444p -vf setsar=7/5 -colorspace bt709 -x264-params cqm=jvt"},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        auto [bytes, probed] = Encode(name, Standard::H264, "-c:v libx264 " + arguments);
        H264Parser::Impl parser;
        ASSERT_TRUE(parser.Parse(bytes));
        const H264SequenceInfo& sps = parser.GetSequenceInfo();

        EXPECT_EQ(std::to_string(sps.GetDisplaySize().width), probed["width"]);
        EXPECT_EQ(std::to_string(sps.GetDisplaySize().height), probed["height"]);
        EXPECT_EQ(std::to_string(sps.level_idc), probed["level"]);
        // Profiles such as baseline carry no chroma format in the parameter set, and 4:2:0 is
        // implied.
        EXPECT_EQ(PixelFormatName(sps.hasChromaBlock ? sps.GetChromaFormat() : kChroma420, sps.GetBitDepth(),
                                  sps.IsFullRange()),
                  probed["pix_fmt"]);
        EXPECT_EQ(sps.IsInterlaced(), probed["field_order"] != "progressive");
        EXPECT_EQ(std::to_string(sps.vui.max_num_reorder_frames), probed["has_b_frames"]);
        EXPECT_EQ(sps.GetFrameRate(), (PictureRate{30000, 1001}));
        // Only the deep case asks for HRD parameters; its 2048 kbit/s have to come back in bits.
        // Likewise only full sets an aspect ratio.
        EXPECT_EQ(sps.GetHRDBitRate(), name == "deep" ? 2'048'000U : 0U);
        EXPECT_EQ(sps.vui.sar_width, name == "full" ? 7U : 0U);
    }
}

TEST(HEVCParser, AgreesWithFfprobeOnWhatX265Writes)
{
    // The colon in the aspect ratio is escaped because colons separate the x265 parameters.
    const std::map<std::string, std::string> cases{
        {"main", "-pix_fmt yuv420p -x265-params log-level=0"},
        {"layers", "-pix_fmt yuv422p10le -x265-params log-level=0:temporal-layers=1:scaling-list=default"},
        {"pq", "-pix_fmt yuv444p12le -x265-params log-level=0:transfer=smpte2084:sar=7\\:5"},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        auto [bytes, probed] = Encode(name, Standard::HEVC, "-c:v libx265 " + arguments);
        HEVCParser parser;
        ASSERT_TRUE(parser.Parse(bytes));
        const HEVCSequenceInfo& sps = parser.GetSequenceInfo();

        EXPECT_EQ(std::to_string(parser.GetCroppedWidth()), probed["width"]);
        EXPECT_EQ(std::to_string(parser.GetCroppedHeight()), probed["height"]);
        EXPECT_EQ(std::to_string(sps.pic_width_in_luma_samples), probed["coded_width"]);
        EXPECT_EQ(std::to_string(sps.general.level_idc), probed["level"]);
        EXPECT_EQ(PixelFormatName(sps.chroma_format_idc, sps.bit_depth_luma_minus8 + 8, false),
                  probed["pix_fmt"]);
        // Comparing two truths also checks that the other cases do not report 16.
        EXPECT_EQ(sps.vui.transfer_characteristics == 16, probed["color_transfer"] == "smpte2084");
    }
}

TEST(BitReader, ReadsExpGolombCodesAndStepsOverEmulationPrevention)
{
    H264Parser::Impl bits;
    const Bytes codes{0b1'010'011'0, 0b0111'0010, 0b0'00101'00};
    bits.Attach(codes);
    // A braced list is evaluated from left to right, which the reads depend on. The codes are 1,
    // 010, 011, 00111, 00100 and 00101; the last two hold 3 and 4, which as signed values are 2
    // and -2.
    const std::array<int64_t, 6> values{bits.ReadUE(), bits.ReadUE(), bits.ReadUE(),
                                        bits.ReadUE(), bits.ReadSE(), bits.ReadSE()};
    EXPECT_THAT(values, testing::ElementsAre(0, 1, 2, 6, 2, -2));

    // The 3 after two zeros is skipped, so the first 24 bits are 0, 0, 1. The 3 at the end is no
    // data either: after two more zero bytes the reader is still good, and one further bit is past
    // the end.
    const Bytes escaped{0, 0, 3, 1, 0, 0, 3};
    bits.Attach(escaped);
    EXPECT_EQ(bits.ReadBits(24), 1U);
    EXPECT_EQ(bits.ReadBits(16), 0U);
    EXPECT_TRUE(bits.IsGood());
    bits.ReadFlag();
    EXPECT_EQ(bits.GetError(), ReadError::PastEnd);

    // 40 zero bits are more than the prefix of any 32-bit code, so the prefix is found too long
    // before the data runs out.
    const Bytes zeros(5);
    bits.Attach(zeros);
    EXPECT_EQ(bits.ReadUE(), 0U);
    EXPECT_EQ(bits.GetError(), ReadError::PrefixTooLong);
}

// 1920 x 1088 interlaced, with one scaling list and cyclic picture order.
Bytes InterlacedSPS(uint32_t unitsInTick)
{
    BitWriter sps;
    sps.Bits(8, 100).Bits(8, 0).Bits(8, 40).UE({0, 1, 0, 0}).Bits(2, 0b01);
    // List entries start from 8: the step of 2 makes the first one 10, and the step of -10 brings
    // the next to 0, which means that the rest repeat the 10.
    sps.Bits(1, 1).SE(2).SE(-10).Bits(7, 0);
    sps.UE({0, 1}).Bits(1, 0).SE(0).SE(0).UE({2}).SE(-3).SE(4);
    // 34 rows of macroblocks in each field make 2 * 34 * 16 = 1088 lines.
    sps.UE({1}).Bits(1, 0).UE({119, 33}).Bits(4, 0b0011).UE({0, 0, 0, 2});
    sps.Bits(4, 0b1001).Bits(3, 5).Bits(4, 0b0001).Bits(32, unitsInTick).Bits(32, 50).Bits(5, 0);
    return sps.Payload();
}

TEST(H264Parser, ReadsScalingListsOrderCyclesAndBothKindsOfCropping)
{
    H264Parser::Impl parser;
    ASSERT_TRUE(parser.Parse(InterlacedSPS(1)));
    const H264SequenceInfo& sps = parser.GetSequenceInfo();
    EXPECT_THAT(sps.scalingLists4x4[0].entries, testing::Each(10));
    EXPECT_EQ(sps.offset_for_ref_frame[1], 4);
    // The crop is 2 units. Counted as two lines each it leaves 1084, and counted as four, as
    // interlaced 4:2:0 has it, 1080.
    EXPECT_EQ(parser.GetCroppedHeight(), 1084U);
    EXPECT_EQ(sps.GetDisplaySize(), (PictureSize{1920, 1080}));
    EXPECT_EQ(sps.GetFrameRate(), (PictureRate{25, 1}));

    ASSERT_TRUE(parser.ParseSliceHeader(BitWriter().UE({0, 7, 0}).Payload()));
    EXPECT_EQ(sps.GetSliceType(), 7);

    ASSERT_TRUE(parser.Parse(InterlacedSPS(0)));
    // The reference still points at the information held by the parser, so it shows the newest
    // parse. A tick of zero units becomes a zero denominator.
    EXPECT_THROW(sps.GetFrameRate(), boost::bad_rational);

    // Nine bytes end within the parameter set. The failed parse must also clear the size left by
    // the one before.
    EXPECT_FALSE(parser.Parse(ByteSpan(InterlacedSPS(1)).first(9)));
    EXPECT_EQ(sps.GetDisplaySize(), PictureSize{});
}

TEST(H264Parser, PatchesTheFullRangeFlagOnlyInPatchableBytes)
{
    Bytes bytes = InterlacedSPS(1);
    H264Parser::Impl parser;
    ASSERT_TRUE(parser.Parse(bytes));
    // Parse takes the bytes for reading, so there is nothing to patch. After ParsePatchable the
    // flag is changed in the caller's own bytes, which the next parse confirms.
    EXPECT_FALSE(parser.SetFullRangeFlag(true));

    ASSERT_TRUE(parser.ParsePatchable(bytes));
    EXPECT_TRUE(parser.SetFullRangeFlag(true));
    ASSERT_TRUE(parser.Parse(bytes));
    EXPECT_TRUE(parser.GetSequenceInfo().IsFullRange());
}

// Up to the count of short-term reference picture sets.
BitWriter HEVCStart(uint32_t subLayers, uint32_t orderCountBitsMinus4)
{
    BitWriter sps;
    // The 96 bits after the nesting flag are the profile and the level, 120, in the last byte.
    // With sub-layers, 16 bits of presence flags and padding follow, all zero here.
    sps.Bits(4, 0).Bits(3, subLayers).Bits(1, 1).Bits(48, 0).Bits(48, 120).Bits(subLayers ? 16 : 0, 0);
    // The bottom crop of 4 units of two lines turns 1088 into 1080.
    sps.UE({0, 1, 1920, 1088}).Bits(1, 1).UE({0, 0, 0, 4, 0, 0, orderCountBitsMinus4});
    sps.Bits(1, 0).UE({4, 2, 0}).UE({0, 0, 0, 0, 0, 0}).Bits(4, 0);
    return sps;
}

TEST(HEVCParser, SurvivesHostileCounts)
{
    // Adding 4 to this in 32 bits would wrap to 2, a width that looks harmless.
    constexpr uint32_t kHuge = 0xfffffffe;
    const std::pair<BitWriter, ReadError> cases[] = {
        {HEVCStart(2, 4).UE({0}).Bits(4, 0), ReadError::None},
        {HEVCStart(7, 4).UE({0}).Bits(4, 0), ReadError::None},
        {HEVCStart(0, 4).UE({0}).Bits(1, 1).UE({6}).Bits(54, ~0ULL).Bits(3, 0), ReadError::None},
        {HEVCStart(0, 4).UE({2, 0, 0}).Bits(1, 1), ReadError::Unsupported},
        {HEVCStart(0, kHuge).UE({0}).Bits(1, 1).UE({1}).Bits(8, 0), ReadError::Unsupported},
        {HEVCStart(0, 4).UE({kHuge, kHuge, kHuge}), ReadError::PastEnd},
        {HEVCStart(0, 4).UE({0}).Bits(1, 1).UE({kHuge}), ReadError::PastEnd},
    };
    for (const auto& [sps, error] : cases) {
        HEVCParser parser;
        EXPECT_EQ(parser.Parse(sps.Payload()), error == ReadError::None);
        EXPECT_EQ(parser.GetError(), error);
        // The cropping precedes the bad counts in the syntax, so the height is known even where
        // parsing fails.
        EXPECT_EQ(parser.GetCroppedHeight(), 1080U);
    }
}

} // namespace
