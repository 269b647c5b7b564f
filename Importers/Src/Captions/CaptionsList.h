// A file's captions converted into the host's caption model, once for the whole process, so that each can
// be offered to the host as a stream of its own.
#pragma once

#include "RecursiveLock.h"

#include <HostSDK/Records.h>
#include <zebcaptioning/CaptionModel.h>
#include <zebcore/Threads.h>

#include <map>

namespace Importer {

namespace CaptioningUtils {

struct CaptionListInfo {
    std::vector<zebcaptioning::CaptionTrack> tracks;

    // Those of the clip that the captions belong to.
    uint32_t timescale = 0;
    uint32_t frameDuration = 0;
    int32_t duration = 0;
};

struct RawCaptionData {
    std::map<zebcaptioning::StreamFormat, std::vector<zebcaptioning::DataChunk>> chunks;
    std::string timedText;
};

std::vector<zebcaptioning::CaptionTrack> ConvertRawCaptionData(RawCaptionData data);

} // namespace CaptioningUtils

// The three selectors of a caption scan, bound to one clip.
struct CaptionScanFunctions {
    std::function<HostResult(imInitiateAsyncClosedCaptionScanRec&)> initiate;
    std::function<HostResult(imGetNextClosedCaptionRec&)> next;
    std::function<HostResult(imCompleteAsyncClosedCaptionScanRec&)> complete;
};

// Runs one whole scan and converts what it delivers.
std::vector<zebcaptioning::CaptionTrack> BuildCaptionStreams(const CaptionScanFunctions& scan);

// Shared values by file path, for any thread. A value in the table never changes.
template <typename Value>
class LookupTableMap {
public:
    void Insert(const std::u16string& path, std::shared_ptr<const Value> value)
    {
        const Importer::RecursiveLock lock(mMutex);
        mValues.insert_or_assign(path, std::move(value));
    }

    std::shared_ptr<const Value> Find(const std::u16string& path)
    {
        const Importer::RecursiveLock lock(mMutex);
        const auto found = mValues.find(path);
        return found == mValues.end() ? nullptr : found->second;
    }

private:
    zebcore::threads::RecursiveMutex mMutex;
    std::map<std::u16string, std::shared_ptr<const Value>> mValues;
};

class CaptionsList : public LookupTableMap<CaptioningUtils::CaptionListInfo> {
public:
    static CaptionsList& Instance();
};

// Answers the host's request for the caption data that the importer of the record's GUID keeps: this text
// when that is our own GUID, and otherwise none.
HostResult CopyCaptionDataForGuid(StoredCaptionDataRec& record, const zebcore::utility::Guid& importer,
                                  std::string_view captionData);

} // namespace Importer
