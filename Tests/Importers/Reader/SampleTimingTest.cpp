/*
 * Checks how a frame rate is found from sample durations, and which sample each frame then shows.
 * Lasting turns durations into a sample table, DetermineFrameRate derives a rate from it, and
 * AlignToFrames moves the sample times onto that rate. Shown reads the outcome back as sample
 * numbers through FindSampleOfFrame.
 */
#include "SampleTiming.h"

#include <gmock/gmock.h>

namespace Tarquil {
namespace {

// Each sample's file offset is its number.
QT::SampleTable Lasting(const std::vector<uint32_t>& durations, uint64_t time = 0)
{
    QT::SampleTable samples;
    for (const uint32_t duration : durations) {
        // Start times are the running sum of the durations: {10, 30, 10} gives 0, 10 and 40.
        samples.push_back({.fileOffset = samples.size(), .duration = duration, .timeOffset = time});
        time += duration;
    }
    return samples;
}

std::vector<uint64_t> Shown(const QT::SampleTable& samples, uint32_t frameDuration, uint32_t frameCount)
{
    // The lookup's result is dereferenced unchecked, so the table must not be empty.
    std::vector<uint64_t> numbers;
    for (uint32_t frame = 0; frame < frameCount; ++frame)
        numbers.push_back(FindSampleOfFrame(frame, frameDuration, samples)->fileOffset);
    return numbers;
}

TEST(SampleTiming, TheRateIsTheHighestSteadyOne)
{
    // An expected 0 means no rate, as for a lone sample. The 20 wins over 21 and 60, but a single
    // 5 or a short last sample is passed over.
    const std::pair<std::vector<uint32_t>, uint32_t> cases[] = {
        {{20}, 0},
        {{0, 0}, 0},
        {{0, 20, 20}, 20},
        {{21, 20, 21}, 20},
        {{20, 5, 20}, 20},
        {{60, 20, 20}, 20},
        {{20, 20, 20, 1}, 20},
        {{20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 19}, 20}};
    for (const auto& [durations, expected] : cases)
        EXPECT_EQ(DetermineFrameRate(600, Lasting(durations)), (TrackRate{expected ? 600U : 0U, expected}))
            << testing::PrintToString(durations);
}

// The durations of frames at the rate, when their times are rounded to the timescale.
std::vector<uint32_t> Rounded(const TrackRate& rate, uint32_t timescale, int count)
{
    // Subtracting rounded start times keeps rounding errors from adding up. A frame at 30000/1001
    // lasts 33.37 ticks of 1000, so the durations mix 33 and 34.
    const auto startOf = [&](int64_t frame) {
        return RescaleTime(frame * rate.frameDuration, rate.timescale, timescale);
    };
    std::vector<uint32_t> durations;
    for (int frame = 0; frame < count; ++frame)
        durations.push_back(startOf(frame + 1) - startOf(frame));
    return durations;
}

TEST(SampleTiming, ARateThatTheTimescaleCannotExpressIsInferred)
{
    const std::pair<TrackRate, uint32_t> cases[] = {{{30000, 1001, true}, 1000}, {{30000, 1001, true}, 600},
                                                    {{24000, 1001, true}, 600},  {{60000, 1001, true}, 90000},
                                                    {{30, 1, true}, 1000},       {{24, 1, true}, 60}};
    for (const auto& [rate, timescale] : cases) {
        for (const int count : {200, 100'000}) {
            const QT::SampleTable samples = Lasting(Rounded(rate, timescale, count));
            ASSERT_EQ(DetermineFrameRate(timescale, samples), rate) << rate.timescale << " in " << timescale;
            EXPECT_EQ(AlignToFrames(samples, timescale, rate).back().timeOffset,
                      (count - 1) * rate.frameDuration);
        }
    }
}

TEST(SampleTiming, OnlyATrackThatKeepsStepThroughoutHasItsRateInferred)
{
    // 2997/100 and 30000/1001 are only half a tick apart after 5000 frames, yet the track must
    // keep its own rate.
    EXPECT_EQ(DetermineFrameRate(2997, Lasting(std::vector(5000, 100U))), (TrackRate{2997, 100}));

    std::vector durations(100, 20U);
    durations[50] = 40;
    EXPECT_EQ(DetermineFrameRate(600, Lasting(durations)), (TrackRate{600, 20})) << "a dropped frame";

    durations[50] = 20;
    durations[0] = 1;
    const TrackRate rate = DetermineFrameRate(600, Lasting(durations));
    ASSERT_EQ(rate, (TrackRate{30, 1, true})) << "a sliver of a first frame";
    // Samples 1, 2 and 3 start at ticks 1, 21 and 41, which align to frames 0, 1 and 2, so the
    // sliver is not shown.
    EXPECT_THAT(Shown(AlignToFrames(Lasting(durations), 600, rate), 1, 3), testing::ElementsAre(1, 2, 3));
    EXPECT_THAT(Shown(AlignToFrames(Lasting({20, 21, 20}, 40), 600, rate), 1, 5),
                testing::ElementsAre(0, 0, 0, 1, 2))
        << "a delayed track";
}

TEST(SampleTiming, AFrameShowsTheSampleOfItsTime)
{
    using testing::ElementsAre;
    EXPECT_THAT(Shown(Lasting({10, 30, 10}), 10, 6), ElementsAre(0, 1, 1, 1, 2, 2)) << "a held picture";
    EXPECT_THAT(Shown(Lasting({10, 10}, 20), 10, 4), ElementsAre(0, 0, 0, 1)) << "a delayed track";
    // The samples start at 0, 34, 67 and 101 but the frames at 0, 33, 66 and 99; an exact
    // comparison would show each later sample a frame late.
    EXPECT_THAT(Shown(Lasting({34, 33, 34, 33}), 33, 4), ElementsAre(0, 1, 2, 3)) << "rounded times";
    // The third sample starts at 2^32, which 32-bit times could not hold.
    EXPECT_THAT(Shown(Lasting({1U << 31, 1U << 31, 1U << 31}), 1U << 31, 3), ElementsAre(0, 1, 2));
    EXPECT_THAT(Shown(Lasting({10, 0, 10, 10}), 10, 3), ElementsAre(0, 2, 3)) << "a sample of no duration";
    EXPECT_FALSE(FindSampleOfFrame(0, 1, {}));
}

} // namespace
} // namespace Tarquil
