/*
 * Answers the importer's questions about one track from its parsed tables, edits and descriptions.
 * The constructor makes the timeline, and most queries then go through helpers that throw:
 * HonouredTimeline() and Allowance() check that the track can be used, while MakeDecodingRun() and
 * MakePcmLayout() build a view for one call. Public methods wrap these in Attempt(), so a failure
 * comes back as a status or a fallback value. Two results are kept instead of being worked out
 * again: the facts for a planner, and the start frame that is read while the movie opens.
 */
#include "ParsedTrack.h"

#include "CaptionSamples.h"
#include "DescriptionHooks.h"
#include "Descriptions.h"

Host::Broadcast<Host::DescriptionCopy>& Host::DescriptionCopies()
{
    // Allocated and deliberately not destroyed, so it stays usable while other static objects are
    // torn down at exit.
    static auto& copies = *new Broadcast<DescriptionCopy>;
    return copies;
}

Host::FaultCountdown& Host::DescriptionCopyFault()
{
    static FaultCountdown fault;
    return fault;
}

namespace QT {
namespace {

template <typename Record>
std::vector<Record> InOrder(std::vector<Record> records, SampleOrder order)
{
    // Other orders keep the sequence in which the records were made. The sort isn't stable, so
    // records at the same offset may change places.
    if (order == SampleOrder::Storage) std::ranges::sort(records, {}, &Record::fileOffset);
    return records;
}

// The headers before an I picture are short, unless user data comes with them.
constexpr uint32_t kGroupHeaderReach = 4096;

// The closed_gop flag of the group header before the sample's first picture, if the sample is of MPEG video
// and has one.
std::optional<bool> ReadClosedGroupFlag(std::span<const uint8_t> sample)
{
    constexpr uint8_t kPicture = 0x00;
    constexpr uint8_t kSequence = 0xB3;
    constexpr uint8_t kGroup = 0xB8;
    constexpr uint8_t kClosedGroup = 0x40;
    constexpr size_t kTimeCodeBytes = 3;
    const auto isStartCode = [&](size_t at) {
        return sample[at] == 0 && sample[at + 1] == 0 && sample[at + 2] == 1;
    };
    // The size is checked first because isStartCode() reads without a bound of its own. A sample
    // that doesn't open with a sequence or group header is taken for something other than MPEG
    // video.
    if (sample.size() < 4 || !isStartCode(0) || (sample[3] != kSequence && sample[3] != kGroup))
        return std::nullopt;
    // The bound leaves room for the byte with the flag, 7 bytes after the start code begins.
    for (size_t at = 0; at + 4 + kTimeCodeBytes < sample.size(); ++at) {
        if (!isStartCode(at)) continue;
        // A group header after the first picture belongs to later ones, so the search ends here.
        if (sample[at + 3] == kPicture) break;
        // The time code fills 25 bits, three bytes and the top bit of the fourth, which makes
        // closed_gop the second bit of that fourth byte.
        if (sample[at + 3] == kGroup) return (sample[at + 4 + kTimeCodeBytes] & kClosedGroup) != 0;
    }
    return std::nullopt;
}

} // namespace

ParsedTrack::ParsedTrack(TrackBox box, uint32_t index, MovieContext movie)
    : mBox(std::move(box)), mIndex(index), mMovie(std::move(movie))
{
    // From here on the members are used, since the arguments have been moved from.
    const TrackClock clock{.movieTimescale = mMovie.timescale,
                           .timescale = mBox.timescale,
                           .keepsWholeFrames = mBox.mediaType == kVideoMedia,
                           .sharedLead = mMovie.sharedLead};
    mTimeline = MakeTimeline(mBox.edits, mBox.tables.Times(), clock);
}

const SampleDescription& ParsedTrack::GetDescription(size_t index) const
{
    // An index out of range gives this shared empty description, so callers can take a reference
    // without checking that the track has one.
    static const SampleDescription kAbsent;
    return index < mBox.descriptions.size() ? mBox.descriptions[index] : kAbsent;
}

Status ParsedTrack::GetSampleDescriptionData(size_t index, Ost::BinaryData& data) const
{
    // Sent before the checks, so requests for an index that doesn't exist are announced as well.
    // The countdown below is consulted only for an index that does.
    Host::DescriptionCopies().Send({index});
    if (index >= mBox.descriptions.size() || Host::DescriptionCopyFault().Strikes()) return Status::Absent;
    data = Ost::BinaryData(mBox.descriptions[index].data);
    return Status::Ok;
}

Status ParsedTrack::GetSampleDescriptionExtension(size_t index, FourCC type, Ost::BinaryData& data) const
{
    const auto extension = GetDescription(index).FindExtension(type);
    if (!extension) return Status::Absent;
    data = Ost::BinaryData(*extension);
    return Status::Ok;
}

bool ParsedTrack::DoDescriptionsAgree() const
{
    // Comparing with the first description is enough, and a track with none agrees trivially.
    return std::ranges::all_of(mBox.descriptions, [this](const SampleDescription& description) {
        return DescribeSameCoding(description, GetDescription());
    });
}

bool ParsedTrack::IsWhollyIn(DataReference::Place place) const
{
    // Exactly one reference is required. With none, or with several, the track is neither
    // self-contained nor in a referenced file.
    return mBox.references.size() == 1 && mBox.references.front().place == place;
}

bool ParsedTrack::MayGrow() const
{
    if (mMovie.isBeingRecorded) return true;
    // Chunks that end beyond the file's size have been announced but not written yet. This can be
    // judged only when the media is in the movie file itself.
    return IsSelfContained() && Attempt([this] { return EndOfMedia(); }).value > mMovie.box.fileSize;
}

uint64_t ParsedTrack::EndOfMedia() const
{
    Chunk furthest;
    mBox.tables.ForEachChunk([&furthest](const Chunk& chunk) {
        // Chunks may be stored in any order, so the highest offset is sought instead of the last
        // entry. Equality lets a chunk at offset 0 replace the initial value.
        if (chunk.fileOffset >= furthest.fileOffset) furthest = chunk;
    });
    // Sound is measured in frames, because its sample sizes may not be sizes in bytes.
    return furthest.fileOffset +
           (IsSupportedAudioFormat() ? MakePcmLayout().SizeOf(furthest) : mBox.tables.SizeOf(furthest));
}

const Timeline& ParsedTrack::HonouredTimeline() const
{
    // The timeline was built whatever became of the edits, so their status is checked before it is
    // relied on.
    Require(mBox.isReadable);
    Require(mBox.edits.status == Status::Ok, mBox.edits.status);
    return mTimeline;
}

SampleAllowance ParsedTrack::Allowance() const
{
    Require(mBox.isReadable);
    const uint64_t fileSize = mMovie.box.fileSize;
    // A sample is expected to take up at least a byte of the file, with some extra for those not
    // yet written or stored elsewhere.
    const uint64_t unseenSamples = IsSelfContained() ? Limits::kUnwrittenSamples : Limits::kReferencedSamples;
    const uint64_t unseenSize = IsSelfContained() ? Limits::kUnwrittenSampleSize : Limits::kSampleSize;
    // For media outside the file both bounds of the clamp are equal, so the size is kSampleSize
    // whatever the movie file measures. There mediaInFile is 0, which keeps the samples out of the
    // count of bytes read together.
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
        // The unrestricted scope returns the decoding run without any silence or gap before it, so
        // a timeline with a delay is refused instead of losing it.
        Require(timeline.delay == 0, Status::SeveralEdits);
        return InOrder(MakeDecodingRun(timeline).Samples(), order);
    });
}

DecodingRun ParsedTrack::MakeDecodingRun(const Timeline& timeline) const
{
    DecodingRun::GroupHeaderReader readGroupHeader;
    // Without a file to read from, the reader stays empty and the run has to do without group
    // headers.
    if (IsSelfContained() && !mMovie.box.path.empty())
        readGroupHeader = [file = std::make_shared<std::optional<MovieFile>>(),
                           path = mMovie.box.path](const SampleRecord& sample) -> std::optional<bool> {
            // The file is opened for the first sample asked about and then kept. It sits behind a
            // shared pointer so that copies of the function use the same open file; if opening
            // fails, the next call tries again.
            if (!*file) *file = Attempt([&] { return std::optional(MovieFile(path)); }).value;
            std::vector<uint8_t> head(std::min(sample.size, kGroupHeaderReach));
            const std::optional<size_t> read =
                *file ? (*file)->ReadAt(sample.fileOffset, head) : std::nullopt;
            // A short read leaves a shorter head, and a failed one an empty head, for which no
            // flag is found.
            head.resize(read.value_or(0));
            return ReadClosedGroupFlag(head);
        };
    return {mBox.tables.Expand(Allowance()), timeline, mBox.tables.ListsPartialSyncSamples(),
            std::move(readGroupHeader)};
}

DecodingRun ParsedTrack::FindDecodingRun() const
{
    // Unlike HonouredTimeline(), this falls back to the whole media when the edits can't be
    // followed, so a planner is still told about the pictures.
    const Timeline timeline = mBox.edits.status == Status::Ok ? mTimeline : WholeMedia(mBox.tables.Times());
    return Attempt([&] { return MakeDecodingRun(timeline); }).value;
}

const ParsedTrack::PlannerFacts& ParsedTrack::FactsForPlanner() const
{
    // Several threads may ask at once: one does the work while the others wait, and the result
    // isn't changed afterwards, so references to it stay valid.
    std::call_once(mHasPlannerFacts, [this] {
        const DecodingRun run = FindDecodingRun();
        mPlannerFacts = {run.HiddenLeadingPictures(), run.HasRegularTimes(), run.Dependencies()};
    });
    return mPlannerFacts;
}

bool ParsedTrack::IsSupportedAudioFormat() const
{
    const SoundDescription& sound = GetDescription().sound;
    // These conditions are what PcmLayout expects of its sound description.
    return sound.sampleFormat != "unkn"_fourcc && sound.channelCount > 0 && sound.sampleRate > 0 &&
           sound.sampleRate <= Limits::kSampleRate;
}

PcmLayout ParsedTrack::MakePcmLayout() const
{
    Require(mBox.isReadable);
    // One description is applied to every chunk, so the others must describe the same coding. The
    // layout refers to this track's tables and mustn't outlive it.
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
        // The caption offsets are looked up in the file at moviePath, which holds for media in the
        // movie file alone.
        Require(IsSelfContained(), Status::Unsupported);
        return LocateCaptions(MovieFile(moviePath), ShownSamples(mBox.tables, Allowance(), timeline));
    });
}

std::optional<MediaSample> ParsedTrack::FindStartSample() const
{
    const std::vector<MediaSample> media = Attempt([this] { return mBox.tables.Expand(Allowance()); }).value;
    std::optional<MediaSample> found;
    for (const MediaSample& sample : media) {
        // Stops at the last sample displayed no later than the start. With samples at 0, 100 and
        // 200 and a start of 150, it returns the one at 100. If even the first is displayed later,
        // that one is returned.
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
    // A partial read leaves the start frame empty.
    if (file.ReadAt(sample->offset, number) == number.size()) mOwnStartFrame = GetTimecodeStartFrame(number);
}

std::optional<int64_t> ParsedTrack::GetTimecodeStartFrame(ByteSpan sample) const
{
    const std::optional<MediaSample> start = FindStartSample();
    if (!start || sample.size() < sizeof(int32_t)) return std::nullopt;

    // A trimmed movie keeps the sample of the whole recording, and its edit says how far in it starts.
    const TimecodeDescription& timecode = GetDescription().timecode;
    // Negative when the first sample is displayed after the start, in which case nothing was
    // skipped.
    const int64_t skipped = std::max<int64_t>(mTimeline.start - start->DisplayTime(), 0);
    // With both timescales 30000, a frame duration of 1001 and 10010 units skipped, 10 frames are
    // added to the stored number. The product is widened first so that it can't overflow 32 bits.
    return FieldReader(sample).I32() +
           RescaleTime(skipped, uint64_t{mBox.timescale} * timecode.frameDuration, timecode.timescale);
}

} // namespace QT
