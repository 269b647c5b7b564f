#include "LocalizedText.h"
#include "SampleDescriptionText.h"

#include <HostSDK/Records.h>

#include <gtest/gtest.h>

using namespace Tarquil;
using namespace TimeDisplayFlags;

TEST(TimeValueText, FollowsTheDisplayFlags)
{
    constexpr uint32_t kHours = kHourUnits | kHourTens;
    constexpr TimeContext k25{25, 1};
    constexpr TimeContext kOldNTSC{2997, 100};
    const struct {
        int64_t value;
        TimeContext context;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {250, kOldNTSC, kFrameCount, "3"},
        {-250, kOldNTSC, kFrameCount, "-3"},
        {35, k25, kFeetAndFrames | 16, "2+03"},
        {48'048, {48'000, 1}, kFeetAndFrames | 16, "1+14"},
        {25 * 45'296 + 7, k25, kTimecode | kHours | 25, "12:34:56:07"},
        {25 * 45'296 + 7, k25, kTimecode | kSecondsOnly | 25, "56:07"},
        {-26, k25, kTimecode | 25, "-00:01:01"},
        {26, k25, kTimecode | kHours | kTrimLeadingZeros | 25, "1:01"},
        {0, k25, kTimecode | kTrimLeadingZeros | 25, "0"},
        {1, {120, 1}, kTimecode | 120, "00:00:001"},
        {180'000, kOldNTSC, kDropFrameTimecode | 2997, "01;00;02"},
        {10'789'200, kOldNTSC, kDropFrameTimecode | kHours | 2997, "01;00;00;00"},
        {75, k25, kTimecode, "00:03:00"},
        {1, k25, kFrameCount | kTimecode, "----"},
        {1, {0, 1}, kFrameCount, ""},
        {1, {25, 0}, kFeetAndFrames, ""},
    };
    for (const auto& [value, context, flags, text] : cases)
        EXPECT_EQ(FormatTimeValue(value, context, flags), text);
}

TEST(Placeholders, AreReplacedByTheirArguments)
{
    const std::string longName(5000, 'x');
    const Placeholder arguments[] = {50, "a ^0 name", "$$$/Key=Stereo", longName};
    const std::pair<const char*, std::string> cases[] = {
        {"^0 of /1, &2", "50 of a ^0 name, Stereo"},
        {"%0 }0", "0:00:02:00 00:02:00"},
        {"^^ // ^x &1", "^ / x a ^0 name"},
        {"[/3]", "[" + longName + "]"},
        {"[^9|/0|^1]^", "[||]"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SubstitutePlaceholders(text, arguments, {25, 1}, kTimecode | 25), expected);
}

TEST(ChannelLayoutText, NamesTheSpeakersInTheFilesOrder)
{
    EXPECT_EQ(DescribeChannelLayout({0, 2, 1, 5, 3, 4}), "L, C, R, Ls, Rs, LFE");
    EXPECT_EQ(DescribeChannelLayout({1, QT::kNoChannel, 0}), "C, L, N/A");
    EXPECT_EQ(DescribeChannelLayout({0, 1, 2, 3, 6, 7, 4, 5}), "L, R, C, LFE, N/A, N/A, Ls, Rs");
    EXPECT_EQ(DescribeChannelLayout({QT::kNoChannel, QT::kNoChannel, QT::kNoChannel}), "unchannelized");
}
