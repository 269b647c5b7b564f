/*
 * Checks how a DV frame's repeated packs are put to the vote, and what is read when they are
 * damaged, in conflict or cut off. Each test fills a frame with DVFrameBuilder and reads it
 * through CDVFrame, or through DVFrameData where user data or derived values matter.
 */
#include "DVFrameBuilder.h"
#include "DVFrameData.h"

#include <gtest/gtest.h>

namespace Tarquil {
namespace {

using Testing::DVFrameBuilder;

// The digits are binary-coded decimal, from frames up to hours: 29, 58, 07 and 21. The 0x40 beside
// the frames is a flag and must not be read as part of the number.
constexpr DVFrameBuilder::Pack kTimecode{0x13, 0x40 | 0x29, 0x58, 0x07, 0x21};
constexpr DVFrameBuilder::Pack kOtherTimecode{0x13, 0x01, 0, 0, 0};

TEST(DVFrame, ATimecodeNeedsAClearMajorityAndAPlausibleValue)
{
    const auto timecode = [](const DVFrameBuilder::Pack& pack, int votes, int against) {
        return CDVFrame(DVFrameBuilder().Subcode(kOtherTimecode, against).Subcode(pack, votes).Get())
            .GetTimecode();
    };
    // Of 50 packs, 31 are enough and 30 are not. Ten packs fail even unopposed, and a value of all
    // zeros or an hour of 24 fails with all 50 votes.
    EXPECT_EQ(timecode(kTimecode, 31, 19), (DVTimecode{{21, 7, 58}, 29, true}));
    EXPECT_FALSE(timecode(kTimecode, 30, 20));
    EXPECT_FALSE(timecode(kTimecode, 10, 0));
    EXPECT_FALSE(timecode({0x13, 0, 0, 0, 0}, 50, 0));
    EXPECT_FALSE(timecode({0x13, 0, 0, 0, 0x24}, 50, 0));
}

TEST(DVFrame, DamagedAndBlankPacksDontDecideTheRecordingDate)
{
    DVFrameBuilder frame;
    frame.Subcode({0x62, 0, 0x3f, 0x1f, 0xff}, 30).Subcode({0x62, 0, 0x01, 0x01, 0x01}, 1);
    EXPECT_FALSE(CDVFrame(frame.Get()).GetRecordingDate());
    // Two equal dates outweigh the thirty blank packs and the single other date. The upper bits
    // are masked off: 0xf1 is day 31 and 0xf2 month 12.
    frame.Subcode({0x62, 0, 0xf1, 0xf2, 0x99}, 2);
    EXPECT_EQ(CDVFrame(frame.Get()).GetRecordingDate(), (DVRecordingDate{31, 12, 2019}));
}

TEST(DVFrame, ATiedVoteOnTheDisplayModeIsNotWide)
{
    const auto isWide = [](size_t wideVotes) {
        DVFrameBuilder frame;
        frame.SourceControl(1, 1, 0, wideVotes).SourceControl(0, 0, wideVotes, 10 - wideVotes);
        return DVFrameData(CDVFrame(frame.Get()), {}).isWide;
    };
    EXPECT_FALSE(isWide(5));
    EXPECT_TRUE(isWide(6));
}

TEST(DVFrame, WellFormedUserDataStandsInForTheAspectPack)
{
    DVFrameBuilder builder;
    const CDVFrame frame(builder.Auxiliary({0x64, 0xc0, 0x24, 2, 0}, 3, 44).Get());
    Testing::Bytes userData{1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(DVFrameData(frame, userData).FormatCode(), 3U);
    // With eleven bytes in place of twelve the user data is ignored, and the code comes from the
    // pack.
    userData.pop_back();
    EXPECT_EQ(DVFrameData(frame, userData).FormatCode(), 9U);
}

TEST(DVFrame, ReadsOnlyTheBytesThatExist)
{
    const Testing::Bytes whole = DVFrameBuilder().Subcode(kTimecode, 120).Get();
    // A DIF sequence is 150 blocks of 80 bytes, 12000 in all; one byte less yields no timecode.
    for (const size_t size : {0, 3, 11999, 12000}) {
        const Testing::Bytes part(whole.begin(), whole.begin() + size);
        EXPECT_EQ(DVFrameData(CDVFrame(part), {}).timecode.has_value(), size == 12000);
    }
}

} // namespace
} // namespace Tarquil
