/*
 * Tests calendar time, the timers and the statistics of measured durations. The Calendar tests fix
 * the time zone, so local fields can be compared with the system's date program and with
 * written-out values. The timer tests check whole-microsecond conversion, unique readings across
 * threads and a clock set backwards; the statistics tests check a ring of samples and the report
 * written from it.
 */
#include "CQelTime.h"
#include "CQelTimeStatistics.h"
#include "CQelTimer.h"
#include "Environment.h"
#include "Process.h"
#include "QelTesting.h"

#include <set>

namespace {

// Central Europe, spelled out so that no zone database is needed.
class Calendar : public testing::Test {
    // One hour ahead of UTC, two from the last Sunday in March to the last Sunday in October. As a
    // member it is in force before a test body begins.
    const Testing::ScopedVariable mZone{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

constexpr int64_t kSpringChange = 1'616'893'200; // 2021-03-28 01:00 UTC
constexpr int64_t kAutumnChange = 1'635'642'000; // 2021-10-31 01:00 UTC

TEST_F(Calendar, AgreesWithDateAcrossBothChangesOfTheClocks)
{
    for (const int64_t change : {kSpringChange, kAutumnChange})
        for (const int64_t seconds : {change - 7201, change - 1, change, change + 3600}) {
            const CQelTime t(seconds);
            // The layout has to match the format given to date below. There %j counts days from
            // 001, whereas GetDayOfYear starts at 0, hence the + 1; %w has Sunday as 0.
            const CQelString fields = CQelString::Formatted(
                "%d %d %d %d %d %d %d %03d %d ", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                t.GetMinute(), t.GetSecond(), t.GetWeekday(), t.GetDayOfYear() + 1, t.GetQuarter());
            const auto date = Testing::RunProcess(
                {"date", "-d@" + std::to_string(seconds), "+%Y %-m %-d %-H %-M %-S %w %j %q %F %T"});
            EXPECT_EQ(fields + t.ToDateString(true) + " " + t.ToTimeString(true, true) + "\n",
                      date.output.c_str());
            EXPECT_EQ(CQelTime::Parse(t.ToUTCString()), t);
            // File times count units of 100 ns from 1601, which is 11,644,473,600 seconds before
            // 1970. The added 9,999,999 units fall just short of a second and must be cut off, not
            // rounded up.
            EXPECT_EQ(CQelTime::FromFileTime({uint64_t(seconds + 11'644'473'600) * 10'000'000 + 9'999'999}),
                      t);
        }
}

TEST_F(Calendar, SettingAFieldLeavesTheOthers)
{
    CQelTime time = CQelTime::FromTm(2021, 1, 15, 15, 4, 5);
    EXPECT_EQ(time.ToUTCString(), "2021-01-15 14:04:05");
    // The setters change the object itself, so each line builds on the one before. The local hour
    // stays at 15 although July has summer time, and day 32 of July runs on to 1 August.
    EXPECT_EQ(time.SetMonth(7).ToTimeString(false, true), "03:04:05:PM");
    EXPECT_EQ(time.SetDay(32).ToDateString(true), "2021-08-01");
    EXPECT_EQ(time.SetYear(2024).ToLocaleDateTimeString(), "Thu Aug  1 15:04:05 2024");
    // On this day 02:00 comes twice, an hour apart. Setting the minute must stay within the same
    // one of the two, so each moves by exactly 1800 seconds.
    for (const int64_t twoOClock : {kAutumnChange - 3600, kAutumnChange})
        EXPECT_EQ(CQelTime(twoOClock).SetMinute(30).GetValue(), twoOClock + 1800);
}

TEST_F(Calendar, ParsesOnlyWholeDatesInRange)
{
    EXPECT_EQ(CQelTime::Parse(" 1970-01-01 00:00:00\n").GetValue(), 0);
    // Dates are read as local midnight. 30 February 2020 runs on to 1 March, which begins at 23:00
    // UTC the day before; a month 13 is refused all the same.
    EXPECT_EQ(CQelTime::ParseDate("2020-02-30").ToUTCString(), "2020-02-29 23:00:00");
    // Besides missing and surplus parts, this covers a time before 1970 and a year that would
    // become -1 in signed 32 bits.
    for (const char* text : {"", "2020-13-01 00:00:00", "2020-01-01 00:00", "2020-01-01 00:00:00:00",
                             "1969-12-31 00:00:00", "4294967295-01-01 00:00:00"})
        EXPECT_EQ(CQelTime::Parse(text), InvalidTime) << text;
    EXPECT_EQ(CQelTime::ParseDate("2020-01-01 10:00:00"), InvalidTime);
}

TEST_F(Calendar, TheInvalidTimeReadsAsNothing)
{
    // A moment in 1601 lies before 1970 and gives the invalid time, which a setter then leaves
    // invalid.
    CQelTime time = CQelTime::FromFileTime({12345});
    EXPECT_EQ(time.SetYear(2020), InvalidTime);
    EXPECT_EQ(time.ToUTCString() + time.ToLocaleDateString(), "");
    EXPECT_THAT(
        (std::array{time.GetYear(), time.GetMonth(), time.GetQuarter(), time.GetDay(), time.GetHour()}),
        testing::ElementsAre(0, 1, 1, 1, 0));
}

TEST_F(Calendar, NamesMonths)
{
    EXPECT_EQ(CQelTime::GetMonthName(1) + CQelTime::GetMonthName(12), "JanuaryDecember");
    EXPECT_EQ(CQelTime::GetMonthName(0), "Invalid Month");
    EXPECT_EQ(CQelTime::GetMonthName(13), "Invalid Month");
}

TEST(Timer, ConvertsACenturyOfTicksToWholeMicroseconds)
{
    constexpr uint64_t kCentury = 100ULL * 365 * 86400 * kQelNanosecondsPerSecond;
    // The second argument is the number of ticks per millisecond. With one tick per nanosecond,
    // 1,234,567 is cut to 1,234 microseconds. Multiplying a century of ticks by a large factor
    // before dividing would overflow 64 bits.
    EXPECT_EQ(CQelTimer::TicksToNanoseconds(kCentury + 1'234'567, 1'000'000), kCentury + 1'234'000);
    // At 10,000 ticks per millisecond a tick is 100 ns, so 25 ticks are 2500 ns, cut to 2000.
    EXPECT_EQ(CQelTimer::TicksToNanoseconds(kCentury / 100 + 25, 10'000), kCentury + 2000);
}

TEST(Timer, NoTwoReadingsAreAlikeOnAnyThread)
{
    std::array<std::vector<uint64_t>, 4> readings;
    // Each thread fills only its own vector, so no lock is needed.
    Testing::OnThreads(readings.size(), [&](int thread) {
        for (int i = 0; i < 2000; ++i)
            readings[thread].push_back(GetGlobalCorrectableTimer().GetTime());
    });
    std::set<uint64_t> distinct;
    for (const auto& ofThread : readings) {
        EXPECT_TRUE(std::ranges::is_sorted(ofThread));
        distinct.insert(ofThread.begin(), ofThread.end());
    }
    // 4 threads of 2000 readings: a single value seen twice, even on different threads, would make
    // the set smaller.
    EXPECT_EQ(distinct.size(), 8000);
}

TEST(Timer, ACorrectionBackwardsShowsOnlyOnceTheFloorIsReset)
{
    constexpr uint64_t kDay = 86400 * kQelNanosecondsPerSecond;
    CQelCorrectableTimer timer;
    timer.SetOffset(kDay);
    EXPECT_TRUE(timer.HasPassedLast());
    const uint64_t before = timer.GetTime();
    EXPECT_GT(before, kDay);
    timer.SetTime(0);
    EXPECT_FALSE(timer.HasPassedLast());
    // The corrected clock now lies behind the last reading, so readings creep on by 1 from there
    // until the floor is reset.
    EXPECT_EQ(timer.GetTime(), before + 1);
    timer.ResetFloor();
    EXPECT_LT(timer.GetTime(), kDay);
}

TEST(TimeStatistics, ReportsTheLastSamplesInRingOrder)
{
    CQelTimeStatistics statistics("Decode", 3);
    // Samples are in nanoseconds. The ring has three places, so 1.5 ms overwrites the 9 ms and 7.5
    // ms overwrites the 1 ns, leaving 1.5, 7.5 and 3 with an average of 4. The report follows the
    // places, not the age of the samples.
    for (const uint64_t sample : {9'000'000, 1, 3'000'000, 1'500'000})
        statistics.AddSample(sample);
    statistics.AddSampleSeconds(0.0075);
    EXPECT_EQ(statistics.GetSampleMs(1), 7.5);
    // An index past the end reads as 0.
    EXPECT_EQ(statistics.GetSampleMs(3), 0);

    const Testing::ScratchFolder folder;
    ASSERT_TRUE(statistics.WriteReport(Testing::QelPath(folder / "report")));
    EXPECT_THAT(
        Testing::ReadText(folder / "report"),
        testing::MatchesRegex("Decode\r\n[^\r]+\r\n[^\r]+\r\n\r\nAll values in milliseconds\r\n"
                              "Min:     1.5\r\nAve:     4\r\nMax:     7.5\r\nSamples: 3\r\n\r\n"
                              "<---BEGIN SAMPLES--->\r\n1.5ms\r\n7.5ms\r\n3ms\r\n<---END SAMPLES--->\r\n"));
}

TEST(TimeStatistics, ARingWithoutRoomIgnoresSamples)
{
    CQelTimeStatistics statistics("None", 0);
    // With no places at all, neither the choice of a place nor the average may divide by the size.
    statistics.AddSample(5);
    EXPECT_EQ(statistics.GetCount() + statistics.GetMin() + statistics.GetAverage() + statistics.GetMax(), 0);
}

} // namespace
