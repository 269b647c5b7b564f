/*
 * Tests time codes as frame counts, texts and packed numbers, along with their error messages and
 * arithmetic. Most checks go there and back, or compare with values written out by hand, and
 * FullText shows the rate and drop-frame mark together with the fields. Errors are kept in the
 * time code itself and not thrown, so a result can be asked about them afterwards.
 */
#include "CQelTimeCode.h"

#include <gtest/gtest.h>

namespace {

std::string FullText(const CQelTimeCode& time)
{
    return time.ToString(CQelTimeCode::TextMode::WithRate).GetText();
}

// Counts labels as a clock does, skipping the dropped ones, which owes nothing to the class's arithmetic.
TEST(TimeCode, EveryFrameOfADropFrameDaySurvivesARoundTrip)
{
    int32_t count = 0;
    for (uint32_t second = 0; second < 86400; ++second) {
        // Two labels are dropped at the start of each minute except every tenth: frame 1799 is
        // 00:00:59:29, and 1800 is 00:01:00:02.
        const bool drops = second % 60 == 0 && second % 600 != 0;
        for (uint32_t frame = drops ? 2 : 0; frame < 30; ++frame, ++count) {
            const auto time = CQelTimeCode::FromFrames(count, 30, true);
            const uint32_t shown = time.GetHours() * 3600 + time.GetMinutes() * 60 + time.GetSeconds();
            if (shown != second || time.GetFrames() != frame || time.HasError() || time.ToFrames() != count)
                FAIL() << count << " gave " << FullText(time);
        }
    }
    // 86400 * 30 less 2 * (1440 - 144) dropped labels makes 2589408 frames. That count itself
    // wraps round to 0.
    EXPECT_EQ(CQelTimeCode::FramesPerDay(30, true), uint32_t(count));
    EXPECT_EQ(CQelTimeCode::FromFrames(count, 30, true).ToFrames(), 0);
}

TEST(TimeCode, SaysWhatIsWrong)
{
    // The rate of 25 holds only for texts that name none.
    const auto parse = [](const char* text) { return CQelTimeCode::ParseFormatString(text, 25, false); };
    const auto setRate = [](double fps) {
        CQelTimeCode time;
        time.SetFPS(fps, false);
        return time;
    };
    // Each message ends in a line break so that several can follow one another, as in the row with
    // hour 24 and second 256. The text reports 256 in full, though in eight bits it would turn
    // into 0.
    const std::pair<CQelTimeCode, const char*> rows[] = {
        {setRate(-1), "TimeCode's FPS value is < 0 - invalid\n"},
        {setRate(257), "FPS > 256 is not supported\n"},
        {{24, 0, 256, 0, 25},
         "TimeCode's Hour value exceeds 23 (24)\nTimeCode's Second value exceeds 59 (256)\n"},
        {{0, 0, 0, 25, 25}, "TimeCode's Frame value outside range 0..24(25)\n"},
        {{0, 0, 0, 0, -1}, "TimeCode's fps value is < 0 - invalid\n"},
        {{0, 1, 0, 1, 30, true}, "TimeCode's Frame value outside range valid for drop frame TimeCode (1)\n"},
        {CQelTimeCode::FromFrames(1, 0), "Invalid frames per second value (must be greater than 0)\n"},
        {CQelTimeCode::Parse("-", 25, false), "Empty timecode\n"},
        {parse("01:02"), "Invalid timecode format string: '01:02'\n"},
        {parse("01:x:03:04"), "Invalid timecode format string (minutes): '01:x:03:04'\n"},
        {parse("1:2:3:4 (x)"), "Invalid fps specification in timecode format string: '1:2:3:4 (x)'\n"},
        {parse("1:2:3:4 (30fps, DF)"),
         "Invalid drop frame specification in timecode format string - expected DropFrame instead of 'DF'\n"},
    };
    for (const auto& [time, message] : rows) {
        EXPECT_TRUE(time.HasError()) << message;
        EXPECT_EQ(time.GetErrorText().View(), message);
    }
    // A warning fills the error text without counting as an error, so the text alone does not tell
    // whether the value is usable.
    const CQelTimeCode warned(0, 10, 0, 0, 29.97, true);
    EXPECT_FALSE(warned.HasError());
    EXPECT_EQ(warned.GetErrorText(), "Drop frame unspecified for FPS values other than 30\n");
}

TEST(TimeCode, TextsGoBothWays)
{
    // What the text says wins over the arguments: the second one comes back without DropFrame
    // although true is passed.
    for (const char* text : {"01:00:00:00 (30 fps, DropFrame)", "-23:59:59:29 (29.97 fps)"})
        EXPECT_EQ(FullText(CQelTimeCode::ParseFormatString(text, 25, true)), text);
    const CQelTimeCode film(1, 2, 3, 4, 24000.0 / 1001);
    // The rate passed is 0, so equality holds only if 24000/1001 is recovered from the text.
    EXPECT_EQ(CQelTimeCode::ParseFormatString(FullText(film).c_str(), 0, false), film);
    // Digits are paired from the right: 04 frames, 03 seconds, 02 minutes, and the 1 that remains
    // is the hour.
    EXPECT_EQ(FullText(CQelTimeCode::Parse("-1020304", 25, false)), "-01:02:03:04 (25 fps)");
    EXPECT_EQ(FullText(CQelTimeCode::FromDecimalText("-1020304", 0, false)), "-01:02:03:04");
    // The short form leaves out leading hours and minutes that are zero, but keeps the seconds.
    EXPECT_EQ(CQelTimeCode(0, 0, 0, 10).ToString(CQelTimeCode::TextMode::Short), "00:10");
    EXPECT_EQ(CQelTimeCode(0, 3, 5, 10).ToString(CQelTimeCode::TextMode::Short), "03:05:10");
    EXPECT_EQ(CQelTimeCode(1, 0, 5, 10).ToString(CQelTimeCode::TextMode::Short), "01:00:05:10");
}

TEST(TimeCode, PackedForms)
{
    const CQelTimeCode time(12, 34, 56, 27, 30, true);
    // Each decimal digit takes four bits, with the hours in the top byte. The low-hours form has
    // the same four bytes in reverse.
    EXPECT_EQ(time.ToBCD(), 0x12345627U);
    EXPECT_EQ(CQelTimeCode::FromBCD(0x12345627).ToString(), "12:34:56:27");
    EXPECT_EQ(CQelTimeCode::FromBCDLowHours(time.ToBCDLowHours(), 30, true), time);
    EXPECT_EQ(time.ToBCDLowHours(), 0x27563412U);
    EXPECT_EQ(time.ToPacked(), 0x12000000U | uint32_t(time.ToFrames()));
    EXPECT_EQ(CQelTimeCode::FromPacked(time.ToPacked()), time);
    // The low 24 bits are the frame count, the top byte stands for the rate and drop-frame mark:
    // 0x1A is 26 frames, at 25 fps one second and one frame.
    EXPECT_EQ(FullText(CQelTimeCode::FromPacked(0x0700001A)), "00:00:01:01 (25 fps)");

    uint32_t userBits = 0; // every flag of the codeword is set
    // Each byte holds a time digit in its low half and a user digit in its high half, lowest byte
    // first. Flags share the tens digits and must be masked off: in 0x2E the low half is 1110, of
    // which only the lower two bits, 2, are tens of frames.
    EXPECT_EQ(CQelTimeCode::FromLTC(0x8D'72'6B'54'4D'36'2E'17, 30, true, &userBits), time);
    EXPECT_EQ(userBits, 0x87654321);
}

TEST(TimeCode, ArithmeticAndOrder)
{
    CQelTimeCode time(0, 0, 1, 0); // no rate, so 24
    time += 25;
    time.AddSeconds(2);
    // 24 + 25 + 48 is 97 frames, or 4 * 24 + 1. Taking away 98 then crosses zero to -1.
    EXPECT_EQ(FullText(time), "00:00:04:01 (24 fps)");
    time -= 98;
    EXPECT_EQ(FullText(time), "-00:00:00:01 (24 fps)");

    const CQelTimeCode second(0, 0, 1, 0);
    // The operand without a rate takes the other's, so one second is 30 frames here. 30 + 1770 is
    // 1800, the first frame after two dropped labels.
    EXPECT_EQ(FullText(second + CQelTimeCode(0, 0, 59, 0, 30, true)), "00:01:00:02 (30 fps, DropFrame)");
    EXPECT_EQ(FullText(CQelTimeCode(0, 0, 0, 5, 25) - second), "-00:00:00:20 (25 fps)");
    // INT32_MIN has no positive counterpart in 32 bits, so turning it round carelessly would
    // overflow.
    EXPECT_FALSE(CQelTimeCode::FromFrames(INT32_MIN, 25).HasError());

    EXPECT_NE(CQelTimeCode(0, 0, 0, 1, 25), CQelTimeCode(0, 0, 0, 1, 30));
    // Order goes by duration, not frame count: 25 frames at 25 fps last a second, 30 at 60 fps
    // only half of one.
    EXPECT_GT(CQelTimeCode(0, 0, 1, 0, 25), CQelTimeCode(0, 0, 0, 30, 60));
    EXPECT_LT(time, CQelTimeCode());
}

} // namespace
