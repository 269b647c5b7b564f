/*
 * Picks an earlier frame to show when fast playback can't decode everything. Update measures the
 * coding distance from the key frame, or from its last substitute if that is later, and goes only
 * a share of it, which RatioFor sets per block of frames. After a jump back, requests come back
 * unchanged until they pass the last substitute, unless Reset is called.
 */
#include "GopRatio.h"

#include "Diagnostics.h"

#include <algorithm>

namespace tovrin {
namespace {

// Blocks of display numbers, whatever the file's key frames: frame 65 is number 5 of block 2.
constexpr uint32_t kGopLength = 30;
constexpr uint32_t kMostFramesSearched = 200;
constexpr double kKeepingUp = 0.999f;
constexpr double kRatioRise = 0.001;
constexpr double kRatioFall = 0.02;

// Coding order differs from display order, so the frame is searched for one by one from the key
// frame.
std::optional<SampleLocation> FindCoded(const VideoIndex& index, DisplayIndex from, CodingIndex coding)
{
    for (uint32_t i = 0; i < kMostFramesSearched; ++i) {
        const auto sample = index.demux->SeekInfo(DisplayIndex(from.Get() + i));
        if (!sample || sample->coding == coding) return sample;
    }
    return std::nullopt;
}

std::string PlaceInGroup(DisplayIndex frame)
{
    return Importer::Concatenate(frame, " GOP: ", frame.Get() / kGopLength,
                                 " Frame: ", frame.Get() % kGopLength);
}

} // namespace

DisplayIndex GopRatio::Update(const VideoIndex& index, DisplayIndex wanted, const PlayRecord& play)
{
    const auto sample = index.Locate(wanted);
    if (!sample) return wanted;
    const double ratio = RatioFor(wanted, play);
    const CodingIndex base = std::max(mGopAdjustedCoding, sample->keyCoding);
    if (base >= sample->coding) return wanted;

    const double distance = sample->coding.Get() - base.Get();
    // From base 60 to coding 80 at a ratio of 0.5 this gives 10 steps, hence coding 70. At least
    // one step is taken, so playback moves on.
    const double steps = std::max(1.0, distance * ratio);
    if (steps >= distance) return wanted;
    const auto chosen =
        FindCoded(index, sample->keyDisplay, CodingIndex(base.Get() + static_cast<uint32_t>(steps)));
    if (!chosen) return wanted;

    IMPORTER_TRACE(kGroupTrace, 7, "\n ADJUSTED FRAME  ", PlaceInGroup(wanted), " Changed to ",
                   PlaceInGroup(chosen->display), " Cur Ratio: ", play.ratio, " Gop Ratio: ", ratio);
    mGopAdjustedCoding = chosen->coding;
    return chosen->display;
}

double GopRatio::RatioFor(DisplayIndex frame, const PlayRecord& play)
{
    const double least = 1 / play.rate;
    if (!mGopRatio) mGopRatio = least;
    const auto [group, isNew] = mGopRatios.try_emplace(frame.Get() / kGopLength);
    // A block keeps the ratio of its first request. At double rate it starts from 0.5: keeping up
    // makes 0.501, and falling behind next makes 0.481.
    if (isNew) {
        if (play.ratio >= kKeepingUp)
            *mGopRatio += kRatioRise;
        else if (least < *mGopRatio)
            *mGopRatio -= kRatioFall;
        group->second = *mGopRatio;
    }
    return group->second;
}

} // namespace tovrin
