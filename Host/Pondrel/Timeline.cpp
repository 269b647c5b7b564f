#include "Timeline.h"

namespace QT {
namespace {

struct Edit {
    int64_t duration = 0;
    int64_t mediaTime = 0;
    bool hasNormalSpeed = true;

    bool IsEmpty() const { return mediaTime == -1; }
};

std::vector<Edit> ParseEdits(ByteSpan payload)
{
    constexpr size_t kNarrowEntrySize = 12;
    constexpr size_t kWideEntrySize = 20;
    constexpr uint32_t kNormalSpeed = 0x10000;
    FullBoxReader reader(payload);
    const bool isWide = reader.Version() == 1;
    const EntryTable entries(reader, isWide ? kWideEntrySize : kNarrowEntrySize);

    std::vector<Edit> edits(entries.Count());
    for (size_t i = 0; i < edits.size(); ++i) {
        FieldReader entry = entries[i];
        edits[i] = {isWide ? entry.I64() : entry.U32(), isWide ? entry.I64() : entry.I32(),
                    entry.U32() == kNormalSpeed};
        Require(edits[i].duration >= 0 && edits[i].duration <= Limits::kTime);
        Require(edits[i].mediaTime >= -1 && edits[i].mediaTime <= Limits::kTime);
    }
    return edits;
}

// Edits that take no time show nothing, and neither does emptiness after the last one that does.
void DropIdleEdits(std::vector<Edit>& edits)
{
    const auto shows = [](const Edit& edit) { return !edit.IsEmpty() && edit.duration > 0; };
    if (std::ranges::none_of(edits, shows)) return;
    std::erase_if(edits, [](const Edit& edit) { return edit.duration == 0; });
    while (edits.back().IsEmpty())
        edits.pop_back();
}

int64_t NearestMultiple(int64_t value, uint32_t step)
{
    return step == 0 ? value : (value + step / 2) / step * step;
}

// A time that is only just past the start of a frame is taken for a writer's rounding of it.
int64_t NextFrameStart(int64_t time, uint32_t frameDuration)
{
    constexpr uint32_t kRoundingsPerFrame = 16;
    if (frameDuration == 0) return time;
    return (time - frameDuration / kRoundingsPerFrame + frameDuration - 1) / frameDuration * frameDuration;
}

// The part of the first edit that comes before the media's first picture, in the track's timescale. Writers
// that don't shift the composition times of reordered pictures leave one there when the edit starts at 0.
int64_t BlankStart(const EditList& edits, const MediaTimes& media, const TrackClock& clock)
{
    if (!edits.mediaTime || *edits.mediaTime >= media.firstDisplayTime) return 0;
    const int64_t blank = media.firstDisplayTime - *edits.mediaTime;
    if (edits.duration == 0) return blank;
    return std::min(blank, RescaleTime(edits.duration, clock.movieTimescale, clock.timescale));
}

} // namespace

int64_t RescaleTime(uint64_t value, uint64_t from, uint64_t to)
{
    if (from == 0) return 0;
    const __uint128_t scaled = (__uint128_t{value} * to + from / 2) / from;
    return static_cast<int64_t>(std::min<__uint128_t>(scaled, Limits::kTime));
}

EditList ParseEditList(ByteSpan payload)
{
    const std::optional<ByteSpan> table = BoxList::Strict(payload).Find("elst"_fourcc);
    std::vector<Edit> edits = table ? ParseEdits(*table) : std::vector<Edit>();
    EditList list{.count = edits.size()};
    DropIdleEdits(edits);

    for (const Edit& edit : edits) {
        if (list.mediaTime) {
            list.status = Status::SeveralEdits;
        } else if (!edit.IsEmpty()) {
            list.mediaTime = edit.mediaTime;
            if (!edit.hasNormalSpeed) list.status = Status::Unsupported;
        }
        int64_t& total = list.mediaTime ? list.duration : list.delay;
        total = std::min(total + edit.duration, Limits::kTime);
    }
    if (!edits.empty() && !list.mediaTime) list.status = Status::Unsupported;
    return list;
}

bool Timeline::Shows(const MediaSample& sample) const
{
    const int64_t time = sample.DisplayTime();
    // A last sample of no duration belongs to the media, but no edit reaches it unless it is all there is.
    if (sample.record.duration == 0 && time == end) return !isEdited || start == end;
    if (sample.record.duration == 0) return time >= start && time < end;
    return time + sample.record.duration > start && time < end && start < end;
}

int64_t LeadOf(const EditList& edits, const MediaTimes& media, const TrackClock& clock)
{
    const int64_t blank = RescaleTime(BlankStart(edits, media, clock), clock.timescale, clock.movieTimescale);
    return std::min(edits.delay + blank, Limits::kTime);
}

Timeline WholeMedia(const MediaTimes& media)
{
    return {.start = media.firstDisplayTime, .end = media.displayEnd};
}

Timeline MakeTimeline(const EditList& edits, const MediaTimes& media, const TrackClock& clock)
{
    const auto toMedia = [&clock](int64_t time) {
        return RescaleTime(time, clock.movieTimescale, clock.timescale);
    };
    Timeline timeline = WholeMedia(media);
    timeline.isEdited = edits.duration != 0;
    timeline.start = std::clamp(edits.mediaTime.value_or(timeline.start), timeline.start, timeline.end);

    // Nothing is shown before the first picture, as in an empty edit. Of the lead, the part that every track
    // has is left out: the empty edits first, then the blank.
    const int64_t blank = BlankStart(edits, media, clock);
    const int64_t sharedBlank = std::max<int64_t>(clock.sharedLead - edits.delay, 0);
    timeline.delay = toMedia(std::max<int64_t>(edits.delay - clock.sharedLead, 0)) +
                     std::max<int64_t>(blank - toMedia(sharedBlank), 0);

    // The movie's timescale is often too coarse to name the media's last unit, and writers round either way.
    const bool reachesEnd =
        edits.duration == 0 || timeline.start - blank + toMedia(edits.duration + 1) > media.displayEnd;

    // Frames are asked for by number, so there is no room for part of one. A frame that began before the edit
    // is one that the trim meant to lose.
    if (clock.keepsWholeFrames) {
        const uint32_t step = media.hasVariableDurations ? 0 : media.firstSampleDuration;
        const int64_t skipped = NextFrameStart(timeline.start - media.firstDisplayTime, step);
        timeline.start = std::min(media.firstDisplayTime + skipped, media.displayEnd);
        timeline.delay = NearestMultiple(timeline.delay, media.firstSampleDuration);
    }

    const int64_t statedEnd = timeline.start + toMedia(edits.duration) - blank;
    if (edits.status != Status::Ok)
        timeline.end = statedEnd;
    else if (!reachesEnd)
        timeline.end = std::min(statedEnd, media.displayEnd);
    return timeline;
}

SampleTable ShownSamples(const SampleTables& media, const SampleAllowance& allowance,
                         const Timeline& timeline)
{
    Require(media.SampleCount() <= allowance.count);
    SampleTable table;
    table.reserve(media.SampleCount());
    media.ForEachSample(allowance, [&](const MediaSample& sample) {
        if (!timeline.Shows(sample)) return;
        const int64_t sinceStart = std::max<int64_t>(sample.DisplayTime() - timeline.start, 0);
        table.emplace_back(sample.record).timeOffset = timeline.delay + sinceStart;
    });
    const auto place = [](const SampleRecord& record) {
        return std::pair(record.timeOffset, record.fileOffset);
    };
    if (!std::ranges::is_sorted(table, {}, place)) std::ranges::sort(table, {}, place);
    return table;
}

} // namespace QT
