/*
 * Delivers the caption samples of one QuickTime track through the host's scan calls. Open loads
 * the sample table and settles the format; a scan then goes from InitiateAsyncScan through
 * repeated GetNextCaption calls to CompleteAsyncScan. Each scan keeps its position in a cursor of
 * its own, while the sample table, the file size and the open file belong to the reader and are
 * shared. The file is opened by the first read that needs it and closed when a scan completes.
 */
#include "QTNativeClosedCaptionTrackReader.h"

#include "Diagnostics.h"

#include <zebcore/FileUtils.h>

#include <algorithm>

namespace Importer {

namespace {

// The scan records state times in units of this over the timescale.
constexpr uint64_t kTimeMultiplier = 1;

// The untyped cursor of the scan records points to one of these. It holds a sample number, not an
// index into mSamples.
struct ScanCursor {
    uint64_t nextSampleNumber = 0;
};

CaptionFormat CaptionFormatOf(FourCC codec)
{
    if (codec == "c608"_fourcc) return CaptionFormat::Cea608;
    return codec == "c708"_fourcc ? CaptionFormat::Cea708 : CaptionFormat::Unknown;
}

// A sample without a second part has an empty one.
std::array<QT::FileExtent, 2> PartsOf(const QT::CaptionSample& sample)
{
    return {sample.data, sample.secondPart.value_or(QT::FileExtent{})};
}

} // namespace

HostResult QTNativeClosedCaptionTrackReader::Open(const std::u16string& path, const QT::TrackRef& track)
{
    mPath = path;
    mTrack = track;
    mFormat = CaptionFormatOf(GetMovieChecked(track).GetCodec());
    // Checked before the samples are fetched, so none are loaded for a track in another format.
    if (mFormat == CaptionFormat::Unknown) return HostResult::BadCaptionFormat;

    auto samples = track->GetCaptionSamples(path);
    if (!samples) return HostResult::CaptionUnreadable;
    mSamples = std::move(samples.value);
    return HostResult::Ok;
}

int64_t QTNativeClosedCaptionTrackReader::GetEndTime() const
{
    // In units of the track's timescale. The last sample in the table is taken as the one that
    // ends last.
    return mSamples.empty() ? 0 : static_cast<int64_t>(mSamples.back().time + mSamples.back().duration);
}

HostResult QTNativeClosedCaptionTrackReader::InitiateAsyncScan(imInitiateAsyncClosedCaptionScanRec& record)
{
    // Answers before a cursor exists, so this way out leaves nothing to free.
    if (mSamples.empty()) return HostResult::NoCaptions;

    // The host's until it completes the scan, which it does whatever this answers.
    record.cursor = new ScanCursor;
    record.timescale = mTrack->GetTimescale();
    record.timeMultiplier = kTimeMultiplier;
    record.duration = mTrack->GetDuration();

    // Measured anew for each scan, so samples are judged by the size the file has now and not by
    // the one it had at Open.
    const auto fileSize = zebcore::utility::FileUtils::GetFileSize(mPath);
    if (!fileSize) return HostResult::NoCaptions;
    mFileSize = *fileSize;
    return HostResult::Ok;
}

HostResult QTNativeClosedCaptionTrackReader::GetNextCaption(imGetNextClosedCaptionRec& record)
{
    auto* cursor = static_cast<ScanCursor*>(record.cursor.Get());
    if (!cursor) return HostResult::OtherError;

    // Finds the first sample whose number isn't below the wanted one, which steps over gaps;
    // mSamples must ascend by number. With samples 1, 2 and 5, a cursor at 3 delivers 5 and moves
    // to 6, where the scan ends.
    const auto sample =
        std::ranges::lower_bound(mSamples, cursor->nextSampleNumber, {}, &QT::CaptionSample::number);
    // A sample that reaches past the end of the file is answered like the end of the table, not as
    // an error.
    if (sample == mSamples.end() || !LiesWithinFile(*sample)) return HostResult::NoCaptions;
    if (const HostResult result = ReadSample(*sample, record); result != HostResult::Ok) return result;

    // The last sample gives 1. The test avoids a division by 0 when the highest number is 0.
    if (const uint64_t last = mSamples.back().number; last > 0)
        record.progress = static_cast<float>(sample->number) / static_cast<float>(last);
    record.timeMultiplier = kTimeMultiplier;
    record.timescale = mTrack->GetTimescale();
    record.time = sample->time;
    record.format = mFormat;
    // Moved only after a successful read, so a call after a failed one asks for the same sample
    // again.
    cursor->nextSampleNumber = sample->number + 1;
    return HostResult::Ok;
}

HostResult QTNativeClosedCaptionTrackReader::CompleteAsyncScan(imCompleteAsyncClosedCaptionScanRec& record)
{
    // Cast back to its real type, as deleting through a void pointer is undefined. Clearing the
    // record then keeps a second completion from freeing the cursor again.
    const std::unique_ptr<ScanCursor> cursor(static_cast<ScanCursor*>(record.cursor.Get()));
    record.cursor = nullptr;
    // Another scan may still be running; its next read finds no file and opens it again.
    CloseFile();
    return HostResult::Ok;
}

void QTNativeClosedCaptionTrackReader::CloseFile()
{
    const std::scoped_lock lock(mFileMutex);
    mFile.reset();
}

bool QTNativeClosedCaptionTrackReader::LiesWithinFile(const QT::CaptionSample& sample) const
{
    const uint64_t fileSize = mFileSize;
    return std::ranges::all_of(PartsOf(sample), [&](const QT::FileExtent& part) {
        // The offset is tested first so that the subtraction can't wrap. In a file of 1000 bytes,
        // a part of 20 at offset 990 is refused, since only 10 are left.
        return part.offset <= fileSize && part.size <= fileSize - part.offset;
    });
}

HostResult QTNativeClosedCaptionTrackReader::ReadSample(const QT::CaptionSample& sample,
                                                        imGetNextClosedCaptionRec& record)
{
    const auto parts = PartsOf(sample);
    // Widened before adding, so the sum of the two sizes can't wrap and slip under the capacity.
    const uint64_t size = uint64_t{parts[0].size} + parts[1].size;
    if (!record.buffer || size > record.capacity) return HostResult::CaptionUnreadable;

    // Scans that run side by side share the file and its pointer, so each seek stays with its read.
    const std::scoped_lock lock(mFileMutex);
    if (!mFile) {
        // A file that won't open is kept all the same: it isn't tried again before the next scan.
        mFile = std::make_unique<Quorn::File>();
        if (Failed(mFile->Create(mPath, Quorn::Access::Read, Quorn::Sharing::Read,
                                 Quorn::Disposition::OpenExisting, Quorn::Buffering::None)))
            return HostResult::OpenFailed;
    }
    uint8_t* next = record.buffer;
    // The parts are placed back to back: sizes 10 and 6 give 16 bytes, the second part starting at
    // 10. A short read counts as a failure, and byteCount is then left as it was.
    for (const QT::FileExtent& part : parts) {
        if (part.size > 0 && (mFile->SetFilePointer(part.offset) != Status::Ok ||
                              !mFile->Read({next, part.size}).IsWhole(part.size)))
            return HostResult::CaptionUnreadable;
        next += part.size;
    }
    record.byteCount = size;
    return HostResult::Ok;
}

} // namespace Importer
