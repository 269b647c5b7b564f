/*
 * Checks timecode text for whole and fractional frame rates, including the drop-frame count.
 */
#include <zebcore/Strings.h>
#include <zebmediatypes/Time.h>

#include <gtest/gtest.h>

using namespace zebmediatypes;

TEST(Time, FramesAreWrittenAsTimecode)
{
    constexpr FrameRate k24{kTicksPerSecond / 24};
    // Drop-frame skips labels, not frames: 1800 becomes ;02 because two labels go each minute
    // except every tenth, so ten minutes are 18'000 - 18 = 17'982 frames. 59.94 skips four. At 24
    // the flag changes nothing, and 24 hours wrap to zero.
    const struct {
        FrameRate rate;
        bool dropFrame;
        int64_t frame;
        const char* text;
    } cases[] = {
        {k24, false, 86'400, "01:00:00:00"},           {k24, true, 24 * 86'400 + 25, "00:00:01:01"},
        {kFrameRate2997, false, 1800, "00:01:00:00"},  {kFrameRate2997, true, 1799, "00;00;59;29"},
        {kFrameRate2997, true, 1800, "00;01;00;02"},   {kFrameRate2997, true, 17'981, "00;09;59;29"},
        {kFrameRate2997, true, 17'982, "00;10;00;00"}, {kFrameRate2997, true, 107'892, "01;00;00;00"},
        {kFrameRate5994, true, 3600, "00;01;00;04"},   {FrameRate(INT64_MAX), false, 0, "00:00:00:00"},
    };
    for (const auto& [rate, dropFrame, frame, text] : cases) {
        const TimeDisplay display = GetTimeDisplayForFrameRate(rate, dropFrame, false, 102, false);
        EXPECT_EQ(zebcore::string::UTF16to8(TimeToTimecode(TickTime(frame, rate), rate, display, 0)), text);
    }
}
