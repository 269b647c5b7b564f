/*
 * Sums up a track's sample table as a few lines of frame counts and durations. CountDurations
 * scales each sample to the movie's timescale and groups equal ones, MergeIntoDominant folds near
 * misses into the commonest group, and DescribeClass writes what is left, with Simplify shortening
 * the fraction of a second. The steps depend on this order: merging needs at least one group, and
 * it puts the merged group last, so sorting has to follow it.
 */
#include "FrameDurations.h"

#include "Text.h"
#include "Wording.h"

#include <algorithm>
#include <unordered_map>

namespace Tarquil {

namespace {

struct DurationClass {
    int64_t duration = 0; // in the movie's timescale
    int64_t count = 0;
};
using DurationClasses = std::vector<DurationClass>;

struct Fraction {
    int64_t numerator = 0;
    int64_t denominator = 0;

    // Changes both parts or neither, so the value of the fraction stays the same whatever the
    // answer.
    bool DivideBy(int64_t factor)
    {
        if (numerator % factor != 0 || denominator % factor != 0) return false;
        numerator /= factor;
        denominator /= factor;
        return true;
    }
};

// One frame at 29.97 a second, in the two timescales that movies use for it.
constexpr Fraction kOldNTSCFrame{100, 2997};
constexpr Fraction kNTSCFrame{1001, 30000};

// 29.97 has no exact duration in 600ths, so such movies vary round 20.
int64_t SmoothClassicJitter(int64_t duration, uint32_t timescale)
{
    constexpr Fraction kClassicFrame{20, 600};
    // In 600ths, 19 and 21 become 20, while 18 and 22 stay as they are. In other timescales
    // nothing changes.
    const bool isJitter =
        timescale == kClassicFrame.denominator && std::abs(duration - kClassicFrame.numerator) == 1;
    return isJitter ? kClassicFrame.numerator : duration;
}

// In order of first appearance.
DurationClasses CountDurations(const QT::SampleTable& samples, uint32_t mediaTimescale,
                               uint32_t movieTimescale)
{
    DurationClasses classes;
    std::unordered_map<int64_t, size_t> indexOfDuration;
    for (const QT::SampleRecord& sample : samples) {
        // Cut to whole units: 1,001 in 30,000ths is 20.02 in 600ths and counts as 20. The media
        // timescale must not be 0, which DescribeFrameDurations checks. A duration too large for
        // int32_t turns negative here and is dropped below.
        const int64_t scaled =
            int64_t{movieTimescale} * static_cast<int32_t>(sample.duration) / mediaTimescale;
        const int64_t duration = SmoothClassicJitter(std::min<int64_t>(scaled, INT32_MAX), movieTimescale);
        // Also drops a sample too short for one unit of the movie's timescale, such as 1 in
        // 90,000ths when the movie has 600ths.
        if (duration < 1) continue;

        // The map holds positions in the vector. A new duration gets the current size, which is
        // the place the next line gives it.
        const auto [entry, isNew] = indexOfDuration.try_emplace(duration, classes.size());
        if (isNew) classes.push_back({duration, 0});
        ++classes[entry->second].count;
    }
    return classes;
}

// Durations near the commonest one are that one, and so is a rare frame held for twice as long.
void MergeIntoDominant(DurationClasses& classes)
{
    constexpr int64_t kTolerancePercent = 15;
    constexpr int64_t kFramesPerDoubleFrame = 1000;

    // Needs a class to exist, since the result of max_element is dereferenced. Of equally common
    // durations the first to appear wins. The count starts at 0 because the first pass absorbs the
    // dominant class itself along with its neighbours.
    DurationClass dominant{std::ranges::max_element(classes, {}, &DurationClass::count)->duration, 0};
    const auto absorb = [&](const auto& belongs) {
        std::erase_if(classes, [&](const DurationClass& other) {
            if (!belongs(other)) return false;
            dominant.count += other.count;
            return true;
        });
    };
    // For a duration of 20 this is 3, so 17 to 23 are merged.
    const int64_t tolerance = dominant.duration * kTolerancePercent / 100;
    absorb([&](const DurationClass& other) {
        return std::abs(other.duration - dominant.duration) <= tolerance;
    });
    // The limit is taken after the first pass has raised the count. With 1,500 frames of 20 it is
    // 1, so a single frame of 40 or 41 is merged, but a class of two isn't. Below 1,000 frames it
    // is 0 and nothing is.
    absorb([&, limit = dominant.count / kFramesPerDoubleFrame](const DurationClass& other) {
        return other.duration / 2 == dominant.duration && other.count <= limit;
    });
    classes.push_back(dominant);
}

// Stops at 2997ths, which have a name of their own.
Fraction Simplify(Fraction seconds)
{
    constexpr int64_t kLargestFactor = 29;
    // Timescales are often multiples of a simpler one by one of these.
    constexpr int64_t kUsualFactor = 20;
    constexpr int64_t kOtherFactor = 24;
    // These come before the small factors so that 2997 isn't missed: 6000/59940 becomes 300/2997
    // at once, where dividing by 2 and 3 first would go past it.
    if (seconds.denominator != kOldNTSCFrame.denominator && !seconds.DivideBy(kUsualFactor))
        seconds.DivideBy(kOtherFactor);
    if (seconds.denominator == kOldNTSCFrame.denominator) return seconds;

    for (int64_t factor = 2; factor <= kLargestFactor; ++factor) {
        // Repeats a factor until it no longer divides both, as 4/8 needs 2 twice. A shared prime
        // above the largest factor stays in the fraction.
        while (seconds.DivideBy(factor)) {
        }
    }
    return seconds;
}

TextHandle DescribeClass(const DurationClass& frames, uint32_t timescale, const TextFormatter& formatter)
{
    using Importer::LocalizeToUTF8;
    const auto line = [&](int64_t numerator, const std::string& denominator, bool isFraction, bool isPlural) {
        return formatter.LocalizeAndFormat(frames.count > 1 ? Wording::kFrameCount : Wording::kSingleFrame,
                                           frames.count, std::to_string(numerator), denominator,
                                           isFraction ? LocalizeToUTF8(Wording::kFractionSuffix) : "",
                                           isPlural ? LocalizeToUTF8(Wording::kPluralSuffix) : "");
    };

    const auto [numerator, denominator] = Simplify({frames.duration, timescale});
    // A whole number of NTSC frames is given as such: 300/2997 is written as 3 and 1001/30000 as
    // 1, both with the rate's name for a denominator.
    for (const Fraction& frame : {kNTSCFrame, kOldNTSCFrame}) {
        if (denominator == frame.denominator && numerator % frame.numerator == 0)
            return line(numerator / frame.numerator, LocalizeToUTF8(Wording::kNTSCRateName), true, false);
    }
    if (denominator == 1) return line(numerator, LocalizeToUTF8(Wording::kSecond), false, numerator > 1);
    return line(numerator, std::to_string(denominator), true, numerator > 1);
}

} // namespace

FrameDurationReport DescribeFrameDurations(const QT::IQTMovie& movie, const QT::IQTTrack& track,
                                           const TextFormatter& formatter)
{
    FrameDurationReport report{TextHandle(formatter.memory)};
    const auto samples = track.GetSamples();
    // The report then has an empty text and no frames. The timescale is checked here because
    // CountDurations divides by it.
    if (!samples || track.GetTimescale() == 0) return report;

    DurationClasses classes = CountDurations(samples.value, track.GetTimescale(), movie.GetTimescale());
    if (classes.empty()) return report;
    MergeIntoDominant(classes);
    std::ranges::sort(classes, {}, &DurationClass::duration);

    // More than one class left after merging is all this means; the durations aren't compared with
    // each other again.
    report.hasDroppedFrames = classes.size() > 1;
    // Gathered here, since a host may copy a handle whenever it grows, and there may be a line for each
    // frame.
    std::string text;
    if (report.hasDroppedFrames) text = formatter.LocalizeAndSubstitute(Wording::kDroppedFrames).Text();
    for (const DurationClass& frames : classes) {
        report.countedFrames += frames.count;
        if (!text.empty()) text += kLineBreak;
        // The view points into a temporary handle, which lives just long enough for its text to be
        // copied here.
        text += DescribeClass(frames, movie.GetTimescale(), formatter).Text();
    }
    report.text = TextHandle(formatter.memory, text);
    return report;
}

} // namespace Tarquil
