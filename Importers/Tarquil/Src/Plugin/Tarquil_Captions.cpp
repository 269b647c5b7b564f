// The importer object's caption handlers.
#include "Tarquil.h"

#include "CaptionsList.h"
#include "ModuleSelectors.h"
#include "QTNativeClosedCaptionTrackReader.h"

namespace Tarquil {

using Importer::CaptionsList;
using Importer::CaptioningUtils::CaptionListInfo;

// No reader means the call isn't handled; a reader without captions gets its own answer.
// ScanCaptionsForFileInfo also runs this and the next two handlers itself, in the order start,
// next, complete.
HostResult Tarquil::InitiateAsyncClosedCaptionScan(imInitiateAsyncClosedCaptionScanRec& record)
{
    if (!mReader) return HostResult::NotHandled;
    auto* captions = mReader->GetCaptionReader();
    return captions ? captions->InitiateAsyncScan(record) : HostResult::NoCaptions;
}

HostResult Tarquil::GetNextClosedCaption(imGetNextClosedCaptionRec& record)
{
    if (!mReader) return HostResult::NotHandled;
    auto* captions = mReader->GetCaptionReader();
    return captions ? captions->GetNextCaption(record) : HostResult::NoCaptions;
}

HostResult Tarquil::CompleteAsyncClosedCaptionScan(imCompleteAsyncClosedCaptionScanRec& record)
{
    if (!mReader) return HostResult::NotHandled;
    auto* captions = mReader->GetCaptionReader();
    // Completing without a caption reader is an error, where the two handlers above say
    // NoCaptions.
    return captions ? captions->CompleteAsyncScan(record) : HostResult::OtherError;
}

HostResult Tarquil::GetStoredCaptionData(const void* file, StoredCaptionDataRec& record)
{
    // The file is checked for null and not used further. The text comes from mCaptionData, which
    // holds the caption track described last.
    if (!file) return HostResult::OtherError;
    return Importer::CopyCaptionDataForGuid(record, kImporterGuid, mCaptionData);
}

FourCC Tarquil::GetContainerType() const
{
    return mFileType == kCanonRawFileType ? kMovieFileType : mFileType;
}

HostResult Tarquil::ScanCaptionsForFileInfo(imFileInfoRec8& info, bool moreStreamsFollow, HostResult result)
{
    // Captions are looked for once the video stream has been described, since the list takes its
    // timing from that record.
    if (info.clipID != kVideoStream || !IsDescribed(result))
        return moreStreamsFollow ? HostResult::MoreStreams : result;

    // A list already stored for this path spares the scan. Its tracks are copied into a new list,
    // so the timing is still that of the present record.
    const auto known = CaptionsList::Instance().Find(mPath);
    auto tracks = known ? known->tracks
                        : Importer::BuildCaptionStreams(
                              {std::bind_front(&Tarquil::InitiateAsyncClosedCaptionScan, this),
                               std::bind_front(&Tarquil::GetNextClosedCaption, this),
                               std::bind_front(&Tarquil::CompleteAsyncClosedCaptionScan, this)});
    const auto list = std::make_shared<const CaptionListInfo>(std::move(tracks), info.timescale,
                                                              info.frameDuration, info.duration);
    // An empty list is stored too, so that the next call finds it and doesn't scan again.
    CaptionsList::Instance().Insert(mPath, list);
    if (list->tracks.empty()) return result;

    info.hasCaptionStreams = true;
    mCaptionData = list->tracks.front().text;
    // A single track needs no stream of its own. With two or more, the host is told to go on
    // asking.
    return list->tracks.size() > 1 ? HostResult::MoreStreams : result;
}

// The stream number indexes the stored tracks directly, so ScanCaptionsForFileInfo must have
// stored a list for this path. With three tracks, streams 0 and 1 return true and stream 2 false.
// False also means that there is no such track, and then the record is left as it was.
bool Tarquil::GetCaptionStreamInfo(imFileInfoRec8& info)
{
    const auto list = CaptionsList::Instance().Find(mPath);
    if (!list || info.clipID >= list->tracks.size()) return false;

    info.hasVideo = info.hasAudio = false;
    info.isStill = true;
    info.hasNoDuration = false;
    info.alphaType = AlphaType::Opaque;
    info.codec = "DATA"_fourcc;
    info.timescale = list->timescale;
    info.frameDuration = list->frameDuration;
    info.duration = list->duration;
    info.hasCaptionStreams = true;
    mCaptionData = list->tracks[info.clipID].text;
    return info.clipID + 1 < list->tracks.size();
}

} // namespace Tarquil
