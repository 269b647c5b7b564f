/*
 * Builds a movie from its box and answers questions about it. The constructor turns down kinds of
 * movie it doesn't support, reads the timescale and metadata, then parses the track boxes and
 * wraps them as ParsedTrack objects. What the tracks need from the movie travels in one
 * MovieContext, whose shared lead can be worked out only when the boxes of all tracks are known.
 * The queries afterwards read the finished members and change nothing.
 */
#include "ParsedMovie.h"

#include "Annotations.h"
#include "Claims.h"
#include "Descriptions.h"
#include "ParsedTrack.h"

#include "HostConfiguration.h"

namespace QT {
namespace {

std::vector<TrackBox> ParseTrackBoxes(const BoxList& children, uint64_t fileSize)
{
    std::vector<TrackBox> tracks;
    for (const Box& box : children.All()) {
        if (box.type != "trak"_fourcc) continue;
        const TrackBox& track = tracks.emplace_back(ParseTrackBox(box.payload, fileSize));
        // One encrypted description is enough to turn down the whole movie.
        Require(std::ranges::none_of(track.descriptions, IsEncrypted), Status::Unsupported);
        Require(tracks.size() <= Limits::kTracks);
    }
    // The claims are judged over the tracks together, so this waits until the list is complete.
    RequireJustifiedClaims(tracks, fileSize);
    return tracks;
}

// Nothing is seen or heard during it, so the clip starts after it.
int64_t SharedLead(std::span<const TrackBox> tracks, uint32_t movieTimescale)
{
    std::optional<int64_t> shared;
    for (const TrackBox& track : tracks) {
        // Sound counts even when its track is disabled, video only when enabled. The smallest lead
        // wins: with 600 and 300 the clip starts 300 later, and the first track keeps the other
        // 300.
        if (track.mediaType != kSoundMedia && (track.mediaType != kVideoMedia || !track.isEnabled)) continue;
        const int64_t lead = LeadOf(track.edits, track.tables.Times(),
                                    {.movieTimescale = movieTimescale, .timescale = track.timescale});
        shared = std::min(lead, shared.value_or(lead));
    }
    return shared.value_or(0);
}

bool IsMarkedAsRecording(const BoxList& userData)
{
    const ByteSpan mark = userData.GetOrEmpty("kggf"_fourcc);
    return mark.size() >= sizeof(uint32_t) && FieldReader(mark).U32() != 0;
}

} // namespace

ParsedMovie::ParsedMovie(MovieBox box, const MovieFile& file)
    : mBox(std::move(box)),
      mChildren(BoxList::Strict(mBox.payload)),
      mUserData(BoxList::Lenient(mChildren.GetOrEmpty("udta"_fourcc)))
{
    // Compressed movies, fragmented ones, and lists of alternative movies.
    for (const FourCC type : {"cmov"_fourcc, "mvex"_fourcc, "rmra"_fourcc})
        Require(!mChildren.Find(type), Status::Unsupported);

    // GetTimescale() falls back to this value and the tracks' clocks are built with it, so zero is
    // refused before they are made.
    mHeaderTimescale = ParseTimescale(mChildren.Get("mvhd"_fourcc));
    Require(mHeaderTimescale != 0);
    CollectMetadata(mChildren, mBox, mMetadata);
    AddTracks(ParseTrackBoxes(mChildren, mBox.fileSize), file);
    // Strict: item offsets are measured from the movie box, as a parser may report them.
    if (Host::GetConfiguration().Strict()) MeasureItemsFromBase();
}

void ParsedMovie::AddTracks(std::vector<TrackBox> tracks, const MovieFile& file)
{
    const MovieContext context{mBox, mHeaderTimescale, SharedLead(tracks, mHeaderTimescale),
                               IsMarkedAsRecording(mUserData)};
    for (TrackBox& track : tracks) {
        // This comes before the track is moved from, since it reads the track's children.
        CollectMetadata(track.children, mBox, mMetadata);
        const auto parsed = std::make_shared<ParsedTrack>(std::move(track), mTracks.size(), context);
        // The start frame is stored while the track is still held by its own type, before it joins
        // the list that callers see.
        parsed->KeepOwnStartFrame(file);
        mTracks.push_back(parsed);
    }
}

void ParsedMovie::MeasureItemsFromBase()
{
    // This has to follow AddTracks(), which adds the tracks' items to the same metadata. With the
    // payload at 1000, an item at 1240 becomes 240.
    mBaseOffset = mBox.payloadOffset;
    for (auto& [key, item] : mMetadata)
        item.fileOffset -= mBaseOffset;
}

bool ParsedMovie::IsReferenceMovie() const
{
    // One track with media elsewhere is enough. A movie without tracks isn't a reference movie.
    return !std::ranges::all_of(mTracks, &IQTTrack::IsSelfContained);
}

uint32_t ParsedMovie::GetTimescale() const
{
    // The first video track decides, enabled or not.
    const auto video = std::ranges::find(mTracks, kVideoMedia, &IQTTrack::GetMediaType);
    return video != mTracks.end() && (*video)->GetTimescale() != 0 ? (*video)->GetTimescale()
                                                                   : mHeaderTimescale;
}

int64_t ParsedMovie::GetDuration() const
{
    // The longest track counts, after conversion: 96000 at 48000 per second becomes 1200 in a
    // timescale of 600.
    const uint32_t timescale = GetTimescale();
    int64_t duration = 0;
    for (const TrackRef& track : mTracks)
        duration = std::max(duration, RescaleTime(track->GetDuration(), track->GetTimescale(), timescale));
    return duration;
}

std::optional<ByteSpan> ParsedMovie::GetUserData(FourCC type) const
{
    return FindUserData(mUserData, type);
}

std::optional<ByteSpan> ParsedMovie::FindUuidBox(const BoxUuid& identifier) const
{
    // The movie's own children are searched before its user data, and the first match wins. The
    // payload starts with the identifier, which is left out of the result; a box too short to hold
    // one is passed over.
    for (const BoxList* list : {&mChildren, &mUserData}) {
        for (const Box& box : list->All()) {
            if (box.type != "uuid"_fourcc || box.payload.size() < identifier.size()) continue;
            if (std::ranges::equal(box.payload.first(identifier.size()), identifier))
                return box.payload.subspan(identifier.size());
        }
    }
    return std::nullopt;
}

} // namespace QT
