/*
 * Turns a movie's user data and timecode track into the host's time record. ReadTimecodeTrack
 * takes the start frame from the track itself or from its first sample on disk, and pairs it with
 * the track's description. FillTimeInfo writes the user data first and the track's values second,
 * so that FillFromTrack can see which original fields are still empty. A failed read arrives there
 * as an empty optional and ends in NoTimecode.
 */
#include "TimecodeTrackData.h"

#include "SectorRange.h"
#include "SuiteCache.h"
#include "Text.h"

#include <Quorn/File.h>
#include <zebcore/Strings.h>
#include <zebmediatypes/Time.h>

namespace Tarquil {

using Importer::CopyToField;
using Importer::ParseInteger;

namespace {

std::optional<std::vector<uint8_t>> ReadFirstTimecodeSample(const QT::IQTTrack& track, const ClipFiles& files)
{
    constexpr uint32_t kImplausibleSize = 1000;
    constexpr uint32_t kFileBufferSize = 4096;

    const auto extent = track.GetTimecodeSample();
    // Sizes from 1 to 999 pass. The test comes before the allocation below, so a damaged size
    // can't ask for a huge buffer.
    if (!extent || extent->size == 0 || extent->size >= kImplausibleSize) return std::nullopt;

    Quorn::File file;
    file.SetBufferSize(static_cast<uint32_t>(Importer::RoundUp(extent->size, kFileBufferSize)));
    std::vector<uint8_t> sample(extent->size);
    // The sample is read from the track's resolved path, or from the movie file if there is none.
    // A short read counts as a failure, so no caller gets a partly filled sample.
    if (file.Create(files.ResolvedPathOf(track).value_or(files.moviePath), Quorn::Access::Read,
                    Quorn::Sharing::Read, Quorn::Disposition::OpenExisting, Quorn::Buffering::Buffered,
                    false) != Status::Ok ||
        file.SetFilePointer(extent->offset) != Status::Ok || !file.Read(sample).IsWhole(sample.size()))
        return std::nullopt;
    return sample;
}

std::optional<std::string_view> UserDataText(const QT::IQTMovie& movie, std::string_view letters)
{
    const auto item = movie.GetUserData(QT::TextUserDataType(letters));
    if (!item) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(item->data()), item->size());
}

void FillFromUserData(const QT::IQTMovie& movie, TimeInfoRec& record)
{
    if (const auto text = UserDataText(movie, "COM")) CopyToField(*text, record.comment);
    if (const auto text = UserDataText(movie, "REL")) CopyToField(*text, record.originalReel);
    if (const auto text = UserDataText(movie, "TIM")) CopyToField(*text, record.originalTimecode);
    if (const auto text = UserDataText(movie, "TSC")) record.originalTimescale = ParseInteger(*text);
    if (const auto text = UserDataText(movie, "TSZ")) record.originalFrameDuration = ParseInteger(*text);
}

void FillFromTrack(const TimecodeTrackData& timecode, TimeInfoRec& record)
{
    CopyToField(timecode.StartTimeText(), record.trackTimecode);
    CopyToField(zebcore::string::UTF16to8(timecode.description.reelName), record.trackReel);
    record.trackTimescale = timecode.description.timescale;
    record.trackFrameDuration = timecode.description.frameDuration;

    // An empty text marks the gap. The three values are replaced together to stay in step: with
    // TSC in the user data but no TIM, the parsed timescale gives way to the track's.
    if (record.originalTimecode.front() == '\0') {
        record.originalTimecode = record.trackTimecode;
        record.originalTimescale = static_cast<int32_t>(record.trackTimescale);
        record.originalFrameDuration = static_cast<int32_t>(record.trackFrameDuration);
    }
    if (record.originalReel.front() == '\0') record.originalReel = record.trackReel;
}

std::optional<int64_t> ReadStartFrame(const QT::IQTTrack& track, const ClipFiles& files)
{
    if (track.GetDescription().timecode.keepsStartFrame) return track.GetOwnTimecodeStartFrame();
    const auto sample = ReadFirstTimecodeSample(track, files);
    return sample ? track.GetTimecodeStartFrame(*sample) : std::nullopt;
}

} // namespace

std::string TimecodeTrackData::StartTimeText() const
{
    using namespace zebmediatypes;
    const FrameRate rate =
        Importer::FrameRateOf(Importer::TicksPerFrame(description.timescale, description.frameDuration));
    // The track's drop-frame flag counts at these two rates alone. Set on a 25 frames a second
    // track, it is ignored.
    const bool dropFrame = description.dropFrame && (rate == kFrameRate2997 || rate == kFrameRate5994);
    const TimeDisplay display =
        GetTimeDisplayForFrameRate(rate, dropFrame, false, Importer::kTimecodeDisplayType, false);
    return zebcore::string::UTF16to8(
        TimeToTimecode(TickTime(startFrame, rate), rate, display, Importer::kNoTimecodeFlags));
}

std::optional<TimecodeTrackData> ReadTimecodeTrack(const QT::IQTTrack& track, const ClipFiles& files)
{
    const auto startFrame = ReadStartFrame(track, files);
    if (!startFrame) return std::nullopt;
    return TimecodeTrackData{track.GetDescription().timecode, *startFrame};
}

HostResult FillTimeInfo(const QT::IQTMovie& movie, const std::optional<TimecodeTrackData>& timecode,
                        TimeInfoRec& record)
{
    // A track without a usable start leaves the record untouched, user data included. With no
    // track at all the user data is still written, although the result is NoTimecode as well.
    if (timecode && !timecode->HasStartTime()) return HostResult::NoTimecode;
    FillFromUserData(movie, record);
    if (!timecode) return HostResult::NoTimecode;
    FillFromTrack(*timecode, record);
    return HostResult::Ok;
}

} // namespace Tarquil
