/*
 * Turns an opened movie into the properties text and the sample table that a host asks for through
 * its records. BuildFileDescription makes a DescriptionBuilder, which groups the tracks by media
 * type while it is constructed and then appends a section for each type that has tracks. The
 * sections share one text handle, so the order of the calls is the order of the text.
 * WriteFileDescription gives it the movie's rate and the host's display flags, and copies the
 * outcome into the record. WriteVideoSampleTable works apart from this and reads only the first
 * video track.
 */
#include "FileDescription.h"

#include "CodecDescription.h"
#include "DebugSettings.h"
#include "FrameDurations.h"
#include "MovieTracks.h"
#include "SampleDescriptionText.h"
#include "Text.h"
#include "TimecodeTrackData.h"
#include "Wording.h"

#include <zebcore/Strings.h>

#include <algorithm>

namespace Tarquil {

using zebcore::string::UTF16to8;

namespace {

// Keeps the movie's own order, so front() is the first track of its kind and the numbers in the
// text follow that order.
std::vector<QT::TrackRef> TracksOfType(const QT::IQTMovie& movie, FourCC mediaType)
{
    std::vector<QT::TrackRef> tracks;
    std::ranges::copy_if(movie.GetTracks(), std::back_inserter(tracks),
                         [&](const QT::TrackRef& track) { return track->GetMediaType() == mediaType; });
    return tracks;
}

// In the movie's timescale, and never 0.
int64_t DurationOf(const QT::IQTTrack& track, const QT::IQTMovie& movie)
{
    // A track of 60,060 in 30,000ths, in a movie of 600ths, is scaled by 0.02 to 1,201.2 and cut
    // to 1,201. A track timescale of 0 counts as 1, which keeps the division defined.
    const double scale = double(movie.GetTimescale()) / std::max(track.GetTimescale(), 1u);
    const double duration = static_cast<double>(track.GetDuration()) * scale;
    const bool isShorter = duration < static_cast<double>(movie.GetDuration());
    // The result is held to the movie's own duration, and the floor of 1 lets
    // DescribeVideoTrackHeader divide by it.
    return std::max<int64_t>(isShorter ? static_cast<int64_t>(duration) : movie.GetDuration(), 1);
}

class DescriptionBuilder {
public:
    DescriptionBuilder(const QT::IQTMovie& movie, const ClipFiles& files, const TextFormatter& formatter)
        : mMovie(movie), mFiles(files), mFormatter(formatter), mText(formatter.memory)
    {}

    // Callable on an rvalue only, as it moves the text out and leaves the builder without one.
    TextHandle Build() &&
    {
        // The counts are arguments 0 to 3 of the text, and are 0 for a kind that has no tracks.
        Add(Wording::kMovie, {mVideo.size(), mAudio.size(), mCaptions.size(), mTimecodes.size()});
        if (mMovie.IsReferenceMovie()) Add(Wording::kReferencingMovie);
        mText.AppendLineBreak();

        if (!mVideo.empty()) AddVideoSection();
        if (!mAudio.empty()) AddAudioSection();
        if (!mCaptions.empty()) AddCaptionSection();
        if (!mTimecodes.empty()) AddTimecodeSection();
        return std::move(mText);
    }

private:
    // The array behind the list lives until the call of Add ends. By then the expanded text is in
    // the handle, so a view of the arguments is enough.
    void Add(Wording::Key key, std::initializer_list<Placeholder> arguments = {})
    {
        mText.AppendTextHandle(mFormatter.LocalizeAndSubstitute(key, {arguments.begin(), arguments.size()}));
    }

    void AddVideoSection()
    {
        mText.AppendLocalizedText(Wording::kVideoHeading);
        const FrameDurationReport durations = DescribeFrameDurations(mMovie, *mVideo.front(), mFormatter);
        mText.AppendTextHandle(durations.text);
        mText.AppendLineBreak();

        // AddTracks can't serve here: this header needs the frame count, and the describer needs
        // the movie and the TrackRef itself.
        for (size_t number = 1; const QT::TrackRef& track : mVideo) {
            mText.AppendTextHandle(DescribeVideoTrackHeader(number++, *track, durations.countedFrames));
            AddDescriptions(*track, [&](size_t index) {
                return DescribeVideoSampleDescription(mMovie, track, index, mFormatter);
            });
        }
    }

    TextHandle DescribeVideoTrackHeader(size_t number, const QT::IQTTrack& track, int64_t countedFrames) const
    {
        const int64_t duration = DurationOf(track, mMovie);
        // Units of the movie's timescale cancel out: 300 frames over 6,006 units of a 600th are
        // 600 * 300 / 6006, or 29.97 a second.
        const double rate =
            mMovie.GetTimescale() * static_cast<double>(countedFrames) / static_cast<double>(duration);
        // Time markers are expanded with the formatter's time context, so the duration must be in
        // that timescale rather than the movie's.
        const int64_t shown = RescaleTime(duration, mMovie.GetTimescale(), mFormatter.timeContext.timescale);
        return mFormatter.LocalizeAndFormat(Wording::kVideoTrack, number, shown, DecimalText(rate),
                                            track.GetDescriptionCount());
    }

    void AddAudioSection()
    {
        if (!mVideo.empty()) mText.AppendLineBreak();
        mText.AppendLocalizedText(Wording::kAudioHeading);
        AddTracks(mAudio, Wording::kAudioTrack, DescribeAudioSampleDescription);
    }

    void AddCaptionSection()
    {
        mText.AppendLineBreak();
        mText.AppendLocalizedText(Wording::kCaptionHeading);
        AddTracks(mCaptions, Wording::kCaptionTrack, DescribeCaptionSampleDescription);
    }

    void AddTimecodeSection()
    {
        if (!mVideo.empty() && mAudio.empty()) mText.AppendLineBreak();
        mText.AppendLocalizedText(Wording::kTimecodeHeading);

        for (size_t number = 1; const QT::TrackRef& track : mTimecodes) {
            const auto timecode = ReadTimecodeTrack(*track, mFiles);
            // A track that yields no timecode is passed over without using up a number.
            if (!timecode) continue;
            if (!timecode->HasStartTime()) return;
            Add(Wording::kTimecodeTrack, {number++, 1});
            Add(Wording::kTimecodeItem,
                {1, timecode->StartTimeText(), UTF16to8(timecode->description.reelName)});
            mText.AppendLineBreak();
        }
    }

    void AddTracks(std::span<const QT::TrackRef> tracks, Wording::Key header, const auto& describe)
    {
        for (size_t number = 1; const QT::TrackRef& track : tracks) {
            Add(header, {number++, track->GetDescriptionCount()});
            AddDescriptions(*track, [&](size_t index) { return describe(*track, index, mFormatter); });
        }
    }

    // Calls the describer with indexes from 0, one paragraph for each, and names the track's
    // outside file after the last.
    void AddDescriptions(const QT::IQTTrack& track, const auto& describe)
    {
        for (size_t index = 0; index < track.GetDescriptionCount(); ++index) {
            mText.AppendTextHandle(describe(index));
            mText.AppendLineBreak();
        }
        AddExternalPath(track);
    }

    void AddExternalPath(const QT::IQTTrack& track)
    {
        const auto path = mFiles.ResolvedPathOf(track);
        // A path is worth a line only in a reference movie, and only when it is known and differs
        // from the movie's own.
        if (!mMovie.IsReferenceMovie() || !path || path->empty() || *path == mFiles.moviePath) return;
        Add(Wording::kReferencedFile, {UTF16to8(*path)});
        mText.AppendLineBreak();
    }

    const QT::IQTMovie& mMovie;
    const ClipFiles& mFiles;
    const TextFormatter& mFormatter;
    TextHandle mText;
    // These four read mMovie in their initialisers. Members are initialised in the order of their
    // declaration, so they must stay below it.
    const std::vector<QT::TrackRef> mVideo = TracksOfType(mMovie, QT::kVideoMedia);
    const std::vector<QT::TrackRef> mAudio = TracksOfType(mMovie, QT::kSoundMedia);
    const std::vector<QT::TrackRef> mCaptions = TracksOfType(mMovie, QT::kCaptionMedia);
    const std::vector<QT::TrackRef> mTimecodes = TracksOfType(mMovie, QT::kTimecodeMedia);
};

SampleTableEntry EntryFor(const QT::SampleRecord& sample)
{
    // The sync flag shares a word with the duration, so a duration must leave that bit clear to be
    // read back correctly.
    return {sample.duration | (sample.isSync ? SampleTableEntry::kSyncFlag : 0), sample.size};
}

} // namespace

TextHandle BuildFileDescription(const QT::IQTMovie& movie, const ClipFiles& files,
                                const TextFormatter& formatter)
{
    return DescriptionBuilder(movie, files, formatter).Build();
}

HostResult WriteFileDescription(const QT::IQTMovie& movie, const ClipFiles& files, const HostMemory& memory,
                                FileDescriptionRec& record)
{
    const TrackRate rate = GetPlenarRate(movie);
    // The formatter is a temporary that ends with this statement. The handle it leaves behind
    // points to the caller's memory functions, not to the formatter, so it can be used below.
    const TextHandle description = BuildFileDescription(
        movie, files, {memory, {rate.timescale, rate.frameDuration}, record.timeDisplayFlags});
    // Only a missing first handle ends up here. A piece that found no memory later is absent from
    // the text, and the result is still Ok.
    if (!description) return HostResult::OutOfMemory;

    const std::string_view text = description.Text();
    // Strictly less, to leave room for the NUL: 99 bytes fit a capacity of 100, while 100 bytes
    // don't and set the capacity to 101. A null buffer takes the same way out, so it serves to ask
    // for the size.
    if (record.buffer && std::ssize(text) < record.capacity)
        Importer::CopyToField(text, {record.buffer.Get(), static_cast<size_t>(record.capacity)});
    else
        record.capacity = static_cast<int32_t>(text.size() + 1);
    // Hosts know this setting, though nothing here is traced for it.
    std::ignore = Importer::GetDebugDatabaseBool("QT.TraceInterleave", false);
    return HostResult::Ok;
}

HostResult WriteVideoSampleTable(const QT::IQTMovie& movie, SampleTableRec& record)
{
    const QT::TrackRef videoTrack = FindFirstTrackOfType(movie, QT::kVideoMedia);
    if (!videoTrack || !videoTrack->IsSelfContained()) return HostResult::Unsupported;

    const QT::SampleTable samples = videoTrack->GetSamples().value;
    // A call without entries announces a table only if some sample lasts any time. With entries
    // that question isn't asked again.
    const bool hasEntries = record.entries || std::ranges::any_of(samples, &QT::SampleRecord::duration);
    if (record.entries) std::ranges::transform(samples, record.entries.Get(), EntryFor);
    // Written on both kinds of call. An empty sample table gives 0 even when entries are there,
    // and so ends as Unsupported.
    record.byteCount = hasEntries ? static_cast<uint32_t>(samples.size() * sizeof(SampleTableEntry)) : 0;
    return record.byteCount != 0 ? HostResult::Ok : HostResult::Unsupported;
}

} // namespace Tarquil
