// Hands the host the CEA-608 or CEA-708 samples of a caption track, one by one. A scan's only state is the
// cursor that the host holds, so several scans may run at once.
#pragma once

#include <HostSDK/Records.h>
#include <Pondrel/IQTTrack.h>
#include <Quorn/File.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace Importer {

class QTNativeClosedCaptionTrackReader {
public:
    HostResult Open(const std::u16string& path, const QT::TrackRef& track);

    HostResult InitiateAsyncScan(imInitiateAsyncClosedCaptionScanRec& record);
    // The cursor moves only on success, so the host may ask again after a failure.
    HostResult GetNextCaption(imGetNextClosedCaptionRec& record);
    HostResult CompleteAsyncScan(imCompleteAsyncClosedCaptionScanRec& record);

    void CloseFile();

    CaptionFormat GetCaptionFormat() const { return mFormat; }
    // When the last caption ends, in the track's timescale.
    int64_t GetEndTime() const;

private:
    bool LiesWithinFile(const QT::CaptionSample& sample) const;
    HostResult ReadSample(const QT::CaptionSample& sample, imGetNextClosedCaptionRec& record);

    std::u16string mPath;
    QT::TrackRef mTrack;
    CaptionFormat mFormat = CaptionFormat::Unknown;
    std::vector<QT::CaptionSample> mSamples;
    std::atomic<uint64_t> mFileSize = 0; // as of the latest scan's start

    std::mutex mFileMutex;
    std::unique_ptr<Quorn::File> mFile;
};

} // namespace Importer
