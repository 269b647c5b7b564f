#include "SampleTiming.h"

#include <gmock/gmock.h>

namespace Tarquil {
namespace {

// Each sample's file offset is its number.
QT::SampleTable Lasting(const std::vector<uint32_t>& durations, uint64_t time = 0)
{
    QT::SampleTable samples;
    for (const uint32_t duration : durations) {
        samples.push_back({.fileOffset = samples.size(), .duration = duration, .timeOffset = time});
        time += duration;
    }
    return samples;
}

std::vector<uint64_t> Shown(const QT::SampleTable& samples, uint32_t frameDuration, uint32_t frameCount)
{
    std::vector<uint64_t> numbers;
    for (uint32_t frame = 0; frame < frameCount; ++frame)
        numbers.push_back(FindSampleOfFrame(frame, frameDuration, samples)->fileOffset);
    return numbers;
}

TEST(SampleTiming, TheRateIsTheHighestSteadyOne)
{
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

TEST(SampleTiming, AFrameShowsTheSampleOfItsTime)
{
    using testing::ElementsAre;
    EXPECT_THAT(Shown(Lasting({10, 30, 10}), 10, 6), ElementsAre(0, 1, 1, 1, 2, 2)) << "a held picture";
    EXPECT_THAT(Shown(Lasting({10, 10}, 20), 10, 4), ElementsAre(0, 0, 0, 1)) << "a delayed track";
    EXPECT_THAT(Shown(Lasting({34, 33, 34, 33}), 33, 4), ElementsAre(0, 1, 2, 3)) << "rounded times";
    EXPECT_THAT(Shown(Lasting({1U << 31, 1U << 31, 1U << 31}), 1U << 31, 3), ElementsAre(0, 1, 2));
    EXPECT_FALSE(FindSampleOfFrame(0, 1, {}));
}

} // namespace
} // namespace Tarquil
