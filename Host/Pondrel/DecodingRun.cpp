#include "DecodingRun.h"

#include <utility>

namespace QT {
namespace {

// The sync sample at or before the index; without one, the first sample.
size_t SyncSampleFor(std::span<const MediaSample> media, size_t index)
{
    while (index > 0 && !media[index].record.isSync)
        --index;
    return index;
}

// From the first sample that a shown one needs to the last that is displayed before one that is needed.
std::pair<size_t, size_t> NeededRange(std::span<const MediaSample> media, const Timeline& timeline)
{
    const auto isShown = [&timeline](const MediaSample& sample) { return timeline.Shows(sample); };
    const auto firstShown = std::ranges::find_if(media, isShown);
    if (firstShown == media.end()) return {};
    size_t first = SyncSampleFor(media, firstShown - media.begin());
    size_t end = media.rend() - std::find_if(media.rbegin(), media.rend(), isShown);

    // Pictures displayed before their group's sync sample may need the group before it.
    if (first > 0 && media[first].DisplayTime() > timeline.start) first = SyncSampleFor(media, first - 1);

    const int64_t latest =
        std::ranges::max(media.subspan(first, end - first), {}, &MediaSample::DisplayTime).DisplayTime();
    while (end < media.size() && media[end].DisplayTime() < latest)
        ++end;
    return {first, end};
}

// Links the pictures, given in decoding order, to their references. The container doesn't name picture types,
// but they follow from it: an I picture is a sync sample, and a B picture is displayed before one decoded
// earlier.
class ReferenceLinker {
public:
    ReferenceLinker(size_t pictureCount, bool trustsSyncSamples,
                    const DecodingRun::GroupHeaderReader& readGroupHeader)
        : mRecords(pictureCount), mTrustsSyncSamples(trustsSyncSamples), mReadGroupHeader(readGroupHeader)
    {}

    // Answers whether the planner can decode the picture.
    bool Add(const MediaSample& sample, int64_t stored, int64_t displayed)
    {
        mRecords[displayed].storageDelta = Delta(displayed, stored);
        if (mLatest && displayed < mLatest->displayed) {
            Require(!sample.record.isSync && (!mEarlier || displayed > mEarlier->displayed));
            return LinkBidirectional(displayed);
        }
        // The decoder numbers pictures from the place of their group's first sample, so none may be left over
        // from before an anchor.
        Require(stored == (mLatest ? mLatest->displayed + 1 : 0));
        mEarlier = std::exchange(
            mLatest, Anchor{displayed, 0, sample.record.isSync, sample.isPartialSync, sample.record, {}});
        if (!sample.record.isSync) mLatest->steps = ChainBack(displayed);
        return mLatest->steps <= kMaxDependencySteps;
    }

    std::vector<FrameDependencyRecord> TakeRecords() { return std::move(mRecords); }

private:
    // An I or P picture.
    struct Anchor {
        int64_t displayed = 0;
        int steps = 0; // Back to its I picture.
        bool isIntra = false;
        bool opensOpenGroup = false;
        SampleRecord record;
        std::optional<std::optional<bool>> closedByItsHeader; // once its group header has been read
    };

    static constexpr int kUnreachable = kMaxDependencySteps + 1;

    static int8_t Delta(int64_t from, int64_t to)
    {
        Require(std::in_range<int8_t>(to - from));
        return static_cast<int8_t>(to - from);
    }

    int StepsThroughEarlier() const
    {
        return mEarlier ? std::min(mEarlier->steps + 1, kUnreachable) : kUnreachable;
    }

    int ChainBack(int64_t displayed)
    {
        if (mEarlier) mRecords[displayed].chainDelta = Delta(displayed, mEarlier->displayed);
        return StepsThroughEarlier();
    }

    // Whether the B pictures after the latest sync sample need only that. The group header's word goes first,
    // where there is one. Otherwise: some writers call every I picture a sync sample. Reading the group
    // before a closed one does no harm, so their word is taken only where that group is out of reach. The B
    // pictures that open the track have no group before them in any case.
    bool OpensClosedGroup()
    {
        if (!mLatest->isIntra) return false;
        if (mEarlier && mReadGroupHeader) {
            // Read once for the anchor, however many B pictures follow it.
            if (!mLatest->closedByItsHeader) mLatest->closedByItsHeader = mReadGroupHeader(mLatest->record);
            if (const std::optional<bool> isClosed = *mLatest->closedByItsHeader) return *isClosed;
        }
        return !mLatest->opensOpenGroup && (mTrustsSyncSamples || StepsThroughEarlier() == kUnreachable);
    }

    bool LinkBidirectional(int64_t displayed)
    {
        if (OpensClosedGroup()) {
            mRecords[displayed].chainDelta = Delta(displayed, mLatest->displayed);
            return true;
        }
        mRecords[displayed].secondReferenceDelta = Delta(displayed, mLatest->displayed);
        if (!mEarlier) mRecords[displayed].chainDelta = mRecords[displayed].secondReferenceDelta;
        return ChainBack(displayed) <= kMaxDependencySteps;
    }

    std::vector<FrameDependencyRecord> mRecords;
    bool mTrustsSyncSamples;
    const DecodingRun::GroupHeaderReader& mReadGroupHeader;
    std::optional<Anchor> mEarlier;
    std::optional<Anchor> mLatest;
};

} // namespace

DecodingRun::DecodingRun(std::vector<MediaSample> media, const Timeline& timeline,
                         bool listsPartialSyncSamples, GroupHeaderReader readGroupHeader)
    : mSamples(std::move(media)),
      mTimeline(timeline),
      mListsPartialSyncSamples(listsPartialSyncSamples),
      mReadGroupHeader(std::move(readGroupHeader))
{
    const auto [first, end] = NeededRange(mSamples, timeline);
    mSamples.resize(end);
    mSamples.erase(mSamples.begin(), mSamples.begin() + static_cast<ptrdiff_t>(first));
}

SampleTable DecodingRun::Samples() const
{
    SampleTable table;
    table.reserve(mSamples.size());
    for (const MediaSample& sample : mSamples)
        table.emplace_back(sample.record).timeOffset -= mSamples.front().record.timeOffset;
    return table;
}

uint32_t DecodingRun::HiddenLeadingPictures() const
{
    return std::ranges::count_if(mSamples, [this](const MediaSample& sample) {
        return sample.DisplayTime() < mTimeline.start && !mTimeline.Shows(sample);
    });
}

bool DecodingRun::HasRegularTimes() const
{
    if (mSamples.empty()) return false;
    const uint32_t duration = mSamples.front().record.duration;
    const auto lastsAsLong = [duration](const MediaSample& sample) {
        return sample.record.duration == duration;
    };
    return duration != 0 && std::ranges::all_of(mSamples, lastsAsLong);
}

// Each sample's place in display order. Throws unless every place has exactly one picture.
std::vector<int64_t> DecodingRun::DisplayPositions() const
{
    Require(HasRegularTimes());
    const uint32_t duration = mSamples.front().record.duration;
    const int64_t origin = std::ranges::min(mSamples, {}, &MediaSample::DisplayTime).DisplayTime();
    std::vector<int64_t> positions;
    std::vector<bool> isTaken(mSamples.size());
    for (const MediaSample& sample : mSamples) {
        const int64_t position = (sample.DisplayTime() - origin + duration / 2) / duration;
        Require(position < std::ssize(isTaken) && !isTaken[position]);
        isTaken[position] = true;
        positions.push_back(position);
    }
    return positions;
}

std::vector<FrameDependencyRecord> DecodingRun::Dependencies() const
{
    const auto link = [this] {
        const std::vector<int64_t> positions = DisplayPositions();
        const int64_t frames =
            RescaleTime(mTimeline.end - mTimeline.start, mSamples.front().record.duration, 1);
        Require(HiddenLeadingPictures() + frames <= std::ssize(mSamples));
        ReferenceLinker linker(mSamples.size(), mListsPartialSyncSamples, mReadGroupHeader);
        for (int64_t stored = 0; stored < std::ssize(mSamples); ++stored) {
            const MediaSample& sample = mSamples[stored];
            Require(linker.Add(sample, stored, positions[stored]) || !mTimeline.Shows(sample));
        }
        return linker.TakeRecords();
    };
    return Attempt(link).value;
}

} // namespace QT
