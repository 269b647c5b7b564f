/*
 * Reads a 'trak' box in two stages. The track header, timescale and handler type come first, and
 * damage there is thrown to the caller. The descriptions, references, edits and sample tables
 * follow inside Attempt, where a failure leaves the track unreadable but keeps what was filled in
 * before it.
 */
#include "TrackBox.h"

#include "Descriptions.h"

namespace QT {
namespace {

size_t TimeFieldSize(const FullBoxReader& header)
{
    // Version 1 widens the times to 64 bits, which moves all that follows them.
    return header.Version() == 1 ? sizeof(uint64_t) : sizeof(uint32_t);
}

void ParseTrackHeader(ByteSpan payload, TrackBox& track)
{
    constexpr uint32_t kEnabledFlag = 1;
    constexpr size_t kTimeFields = 3;
    constexpr size_t kOtherFieldsBeforeSize = 60;
    FullBoxReader reader(payload);
    track.isEnabled = reader.HasFlag(kEnabledFlag);
    // The creation time, modification time and duration vary in size; the other fields up to the
    // width always take 60 bytes.
    reader.Skip(kTimeFields * TimeFieldSize(reader) + kOtherFieldsBeforeSize);
    // Both are 16.16 fixed point, and the fraction is dropped: 0x07800000 is 1920.
    track.visualSize = {reader.U32() >> 16, reader.U32() >> 16};
}

FourCC ParseHandlerType(ByteSpan payload)
{
    return FullBoxReader(payload).Skip(sizeof(FourCC)).Code();
}

bool HasSanePictureSizes(const TrackBox& track, uint64_t fileSize)
{
    // One reference to the movie's own file is enough to apply the tighter limit. The size of this
    // file says nothing about pictures stored elsewhere.
    const bool isInOwnFile =
        std::ranges::count(track.references, DataReference::Place::MovieFile, &DataReference::place) > 0;
    const int64_t mostPixels =
        isInOwnFile ? std::min<int64_t>(Limits::kPixelsInOwnFile.For(fileSize), Limits::kPicturePixels)
                    : Limits::kPicturePixels;
    return std::ranges::all_of(track.descriptions, [mostPixels](const SampleDescription& description) {
        const auto [shorter, longer] = std::minmax(description.video.width, description.video.height);
        // A positive shorter side means both are positive. Widening before the product keeps it
        // from overflowing 32 bits.
        return shorter > 0 && longer <= Limits::kPictureSide && int64_t{shorter} * longer <= mostPixels;
    });
}

// Fills in as much as it can before it throws. Answers whether the track is readable.
bool ParseMediaInformation(const BoxList& media, uint64_t fileSize, TrackBox& track)
{
    const BoxList information = BoxList::Strict(media.Get("minf"_fourcc));
    const BoxList tables = BoxList::Strict(information.Get("stbl"_fourcc));
    // The references need the descriptions, so these come first. The sample tables come last, so
    // damage in them still leaves the edits and descriptions usable.
    track.descriptions = ParseDescriptions(tables.Get("stsd"_fourcc), track.mediaType, track.timescale);
    track.references = ParseUsedReferences(information.GetOrEmpty("dinf"_fourcc), track.descriptions);
    track.edits = ParseEditList(track.children.GetOrEmpty("edts"_fourcc));
    track.tables = SampleTables(tables);

    if (track.timescale == 0 || track.descriptions.empty()) return false;
    return track.mediaType != kVideoMedia || HasSanePictureSizes(track, fileSize);
}

} // namespace

TrackBox ParseTrackBox(ByteSpan payload, uint64_t fileSize)
{
    TrackBox track{.children = BoxList::Strict(payload)};
    ParseTrackHeader(track.children.Get("tkhd"_fourcc), track);
    const BoxList media = BoxList::Strict(track.children.Get("mdia"_fourcc));
    track.timescale = ParseTimescale(media.Get("mdhd"_fourcc));
    track.mediaType = ParseHandlerType(media.Get("hdlr"_fourcc));
    track.isReadable = Attempt([&] { return ParseMediaInformation(media, fileSize, track); }).value;
    return track;
}

uint32_t ParseTimescale(ByteSpan payload)
{
    FullBoxReader reader(payload);
    // The creation and modification times come first: 8 bytes in version 0, 16 in version 1.
    return reader.Skip(2 * TimeFieldSize(reader)).U32();
}

} // namespace QT
