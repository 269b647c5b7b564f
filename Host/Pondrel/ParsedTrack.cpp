#include "ParsedTrack.h"

#include "CaptionSamples.h"
#include "Descriptions.h"

namespace QT {
namespace {

template <typename Record>
std::vector<Record> InOrder(std::vector<Record> records, SampleOrder order)
{
    if (order == SampleOrder::Storage) std::ranges::sort(records, {}, &Record::fileOffset);
    return records;
}

} // namespace

ParsedTrack::ParsedTrack(TrackBox box, uint32_t index, MovieContext movie)
    : mBox(std::move(box)), mIndex(index), mMovie(std::move(movie))
{
    mBox.edits.delay = std::max<int64_t>(mBox.edits.delay - mMovie.sharedDelay, 0);
    const TrackClock clock{.movieTimescale = mMovie.timescale,
                           .timescale = mBox.timescale,
                           .keepsWholeFrames = mBox.mediaType == kVideoMedia};
    mTimeline = MakeTimeline(mBox.edits, mBox.tables.Times(), clock);
}

const SampleDescription& ParsedTrack::GetDescription(size_t index) const
{
    static const SampleDescription kAbsent;
    return index < mBox.descriptions.size() ? mBox.descriptions[index] : kAbsent;
}

bool ParsedTrack::DoDescriptionsAgree() const
{
    return std::ranges::all_of(mBox.descriptions, [this](const SampleDescription& description) {
        return DescribeSameCoding(description, GetDescription());
    });
}

bool ParsedTrack::IsWhollyIn(DataReference::Place place) const
{
    return mBox.references.size() == 1 && mBox.references.front().place == place;
}

bool ParsedTrack::MayGrow() const
{
    if (mMovie.isBeingRecorded) return true;
    return IsSelfContained() && Attempt([this] { return EndOfMedia(); }).value > mMovie.box.fileSize;
}

uint64_t ParsedTrack::EndOfMedia() const
{
    Chunk furthest;
    mBox.tables.ForEachChunk([&furthest](const Chunk& chunk) {
        if (chunk.fileOffset >= furthest.fileOffset) furthest = chunk;
    });
    return furthest.fileOffset +
           (IsSupportedAudioFormat() ? MakePcmLayout().SizeOf(furthest) : mBox.tables.SizeOf(furthest));
}

const Timeline& ParsedTrack::HonouredTimeline() const
{
    Require(mBox.isReadable);
    Require(mBox.edits.status == Status::Ok, mBox.edits.status);
    return mTimeline;
}

SampleAllowance ParsedTrack::Allowance() const
{
    Require(mBox.isReadable);
    const uint64_t fileSize = mMovie.box.fileSize;
    const uint64_t unseenSamples = IsSelfContained() ? Limits::kUnwrittenSamples : Limits::kReferencedSamples;
    const uint64_t unseenSize = IsSelfContained() ? Limits::kUnwrittenSampleSize : Limits::kSampleSize;
    return {.count = std::min(fileSize + unseenSamples, Limits::kSamples),
            .size = std::clamp(fileSize, unseenSize, Limits::kSampleSize),
            .mediaInFile = IsSelfContained() ? fileSize : 0};
}

Result<SampleTable> ParsedTrack::GetSamples(SampleOrder order, SampleScope scope) const
{
    return Attempt([&] {
        const Timeline& timeline = HonouredTimeline();
        if (scope == SampleScope::Shown)
            return InOrder(ShownSamples(mBox.tables, Allowance(), timeline), order);
        Require(timeline.delay == 0, Status::SeveralEdits);
        return InOrder(MakeDecodingRun(timeline).Samples(), order);
    });
}

DecodingRun ParsedTrack::MakeDecodingRun(const Timeline& timeline) const
{
    return {mBox.tables.Expand(Allowance()), timeline, mBox.tables.ListsPartialSyncSamples()};
}

DecodingRun ParsedTrack::FindDecodingRun() const
{
    const Timeline timeline = mBox.edits.status == Status::Ok ? mTimeline : WholeMedia(mBox.tables.Times());
    return Attempt([&] { return MakeDecodingRun(timeline); }).value;
}

std::vector<FrameDependencyRecord> ParsedTrack::GetDependencyRecords() const
{
    return FindDecodingRun().Dependencies();
}

bool ParsedTrack::IsSupportedAudioFormat() const
{
    const SoundDescription& sound = GetDescription().sound;
    return sound.sampleFormat != "unkn"_fourcc && sound.channelCount > 0 && sound.sampleRate > 0 &&
           sound.sampleRate <= Limits::kSampleRate;
}

PcmLayout ParsedTrack::MakePcmLayout() const
{
    Require(mBox.isReadable);
    Require(IsSupportedAudioFormat() && DoDescriptionsAgree(), Status::Unsupported);
    return {mBox.tables, GetDescription().sound, mBox.timescale};
}

uint64_t ParsedTrack::GetAudioFrameCount() const
{
    return Attempt([this] { return MakePcmLayout().CountFrames(HonouredTimeline()); }).value;
}

Result<AudioRanges> ParsedTrack::GetAudioRanges(SampleOrder order) const
{
    return Attempt([&] { return InOrder(MakePcmLayout().ListRanges(HonouredTimeline()), order); });
}

Result<std::vector<CaptionSample>> ParsedTrack::GetCaptionSamples(const std::u16string& moviePath) const
{
    return Attempt([&] {
        const Timeline& timeline = HonouredTimeline();
        Require(IsSelfContained(), Status::Unsupported);
        return LocateCaptions(MovieFile(moviePath), ShownSamples(mBox.tables, Allowance(), timeline));
    });
}

std::optional<MediaSample> ParsedTrack::FindStartSample() const
{
    const std::vector<MediaSample> media = Attempt([this] { return mBox.tables.Expand(Allowance()); }).value;
    std::optional<MediaSample> found;
    for (const MediaSample& sample : media) {
        if (found && (found->DisplayTime() >= mTimeline.start || sample.DisplayTime() > mTimeline.start))
            break;
        found = sample;
    }
    return found;
}

std::optional<FileExtent> ParsedTrack::GetTimecodeSample() const
{
    const std::optional<MediaSample> sample = FindStartSample();
    if (!sample) return std::nullopt;
    return FileExtent{sample->record.fileOffset, sample->record.size};
}

void ParsedTrack::KeepOwnStartFrame(const MovieFile& file)
{
    constexpr size_t kFrameNumberSize = sizeof(int32_t);
    if (!GetDescription().timecode.keepsStartFrame || !IsSelfContained()) return;
    const std::optional<FileExtent> sample = GetTimecodeSample();
    if (!sample || sample->size < kFrameNumberSize) return;
    std::array<uint8_t, kFrameNumberSize> number{};
    if (file.ReadAt(sample->offset, number) == number.size()) mOwnStartFrame = GetTimecodeStartFrame(number);
}

std::optional<int64_t> ParsedTrack::GetTimecodeStartFrame(ByteSpan sample) const
{
    const std::optional<MediaSample> start = FindStartSample();
    if (!start || sample.size() < sizeof(int32_t)) return std::nullopt;

    // A trimmed movie keeps the sample of the whole recording, and its edit says how far in it starts.
    const TimecodeDescription& timecode = GetDescription().timecode;
    const int64_t skipped = std::max<int64_t>(mTimeline.start - start->DisplayTime(), 0);
    return FieldReader(sample).I32() +
           RescaleTime(skipped, uint64_t{mBox.timescale} * timecode.frameDuration, timecode.timescale);
}

} // namespace QT
