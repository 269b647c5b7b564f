/*
 * Pulls a clip's captions through three scan functions and turns them into caption tracks.
 * BuildCaptionStreams starts a scan, fetches caption after caption into one reused buffer, gathers
 * the bytes by format and converts the whole when the scan delivers no more. The process-wide list
 * and the answer to the host's request for stored caption text are separate from that path.
 */
#include "CaptionsList.h"

#include <boost/rational.hpp>

#include <algorithm>

namespace Importer {

using zebcaptioning::CaptionTrack;
using zebcaptioning::StreamFormat;

namespace {

// One caption has to fit into these 65536 bytes. QTNativeClosedCaptionTrackReader answers a larger
// sample with CaptionUnreadable, which would end the scan loop.
constexpr size_t kCaptionBufferSize = size_t{64} << 10;

// Completes a scan on every way out, since only that frees its cursor.
class RunningScan {
public:
    explicit RunningScan(const CaptionScanFunctions& scan) : mScan(scan), mResult(scan.initiate(mStart)) {}
    ~RunningScan()
    {
        imCompleteAsyncClosedCaptionScanRec end{.cursor = mStart.cursor};
        // A start that failed can still have left a cursor, so the cursor decides here and not
        // mResult.
        if (end.cursor) mScan.complete(end);
    }
    RunningScan(const RunningScan&) = delete;
    RunningScan& operator=(const RunningScan&) = delete;

    bool HasStarted() const { return mResult == HostResult::Ok; }
    void* Cursor() const { return mStart.cursor; }

private:
    const CaptionScanFunctions& mScan;
    // Must stay ahead of mResult: members are initialised in order of declaration, and initiate
    // fills this record.
    imInitiateAsyncClosedCaptionScanRec mStart;
    HostResult mResult;
};

zebmediatypes::TickTime TimeOf(const imGetNextClosedCaptionRec& caption)
{
    // A fraction loses no precision: 3003 * 1 / 30000 is reduced to 1001 / 10000. The timescale
    // must not be 0, for which boost::rational throws.
    const boost::rational<int64_t> seconds(static_cast<int64_t>(caption.time * caption.timeMultiplier),
                                           static_cast<int64_t>(caption.timescale));
    return zebmediatypes::TickTime::FromSeconds(seconds.numerator(), seconds.denominator());
}

void Collect(const imGetNextClosedCaptionRec& caption, CaptioningUtils::RawCaptionData& collected)
{
    const std::span<const uint8_t> data(caption.buffer.Get(), caption.byteCount.Get());
    const auto addChunk = [&](StreamFormat format) {
        // The bytes are copied, because the next caption overwrites the buffer that data points
        // into.
        collected.chunks[format].push_back({TimeOf(caption), {data.begin(), data.end()}});
    };
    switch (caption.format.Get()) {
    case CaptionFormat::Cea608: addChunk(StreamFormat::Cea608); break;
    case CaptionFormat::Cea708: addChunk(StreamFormat::Cea708); break;
    case CaptionFormat::Teletext:
        if (!data.empty()) addChunk(StreamFormat::Teletext);
        break;
    // Pieces are joined in the order of delivery, and the times of their records are not used.
    case CaptionFormat::TimedText: collected.timedText.append(data.begin(), data.end()); break;
    case CaptionFormat::Unknown: break;
    }
}

} // namespace

std::vector<CaptionTrack> CaptioningUtils::ConvertRawCaptionData(RawCaptionData data)
{
    std::vector<CaptionTrack> tracks;
    // Also the order of the returned tracks. A format without chunks gets an empty list from
    // operator[] and is passed to the converter all the same.
    for (const StreamFormat format : {StreamFormat::Cea708, StreamFormat::Teletext, StreamFormat::Cea608}) {
        std::ranges::move(zebcaptioning::ConvertToCaptionTracks({format, std::move(data.chunks[format])}),
                          std::back_inserter(tracks));
    }
    // Timed text is a document already, with its times inside it.
    if (!data.timedText.empty()) tracks.push_back({.text = std::move(data.timedText)});
    return tracks;
}

std::vector<CaptionTrack> BuildCaptionStreams(const CaptionScanFunctions& scan)
{
    // Lives until the tracks are converted, and completes the scan even when an exception leaves
    // the loop.
    const RunningScan running(scan);
    if (!running.HasStarted()) return {};

    std::vector<uint8_t> buffer(kCaptionBufferSize);
    imGetNextClosedCaptionRec caption{
        .cursor = running.Cursor(), .buffer = buffer.data(), .capacity = buffer.size()};
    CaptioningUtils::RawCaptionData collected;
    // An error ends the loop just as the end of the captions does, and what came before is still
    // converted.
    while (scan.next(caption) == HostResult::Ok)
        Collect(caption, collected);
    return CaptioningUtils::ConvertRawCaptionData(std::move(collected));
}

CaptionsList& CaptionsList::Instance()
{
    static CaptionsList list;
    return list;
}

HostResult CopyCaptionDataForGuid(StoredCaptionDataRec& record, const zebcore::utility::Guid& importer,
                                  std::string_view captionData)
{
    // A missing or foreign GUID is no error: the text becomes empty, and the answer is still Ok.
    if (!record.importerGuid || zebcore::utility::Guid::Parse(record.importerGuid.Get()) != importer)
        captionData = {};

    if (record.buffer) {
        std::ranges::copy(captionData, record.buffer.Get());
        if (record.writtenSize) *record.writtenSize = captionData.size();
    } else {
        // Without a buffer the call only asks for the size: a text of 120 bytes answers 120 and
        // copies nothing.
        record.neededSize = static_cast<uint32_t>(captionData.size());
        record.sizeWasQueried = true;
    }
    return HostResult::Ok;
}

} // namespace Importer
