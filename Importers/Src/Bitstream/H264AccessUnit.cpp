/*
 * Makes one pass over an access unit, counting slices and parsing its parameter set, then names
 * the stream's kind from the slice count or the stated bit rate. AccessUnitSurvey gathers the
 * evidence through a single parser, whose sequence information and slice header live side by side.
 * The picture description is filled in before classification, because the rate class depends on
 * it.
 */
#include "H264AccessUnit.h"

#include "AnnexB.h"

#include <algorithm>

namespace BitstreamUtils {

namespace {

constexpr size_t kIgnoredTail = 36;
constexpr size_t kStartCodeAndHeader = 4;
constexpr uint8_t kRecoveryPointMessage = 6;

constexpr uint32_t kMegabit = 1'000'000;
constexpr uint32_t kRateTolerance = 100'000; // stated rates fall just short of their nominal ones
constexpr uint32_t kFullHeight = 1080;

struct RateClass {
    uint32_t bitRate;
    uint32_t classValue;
};

// Rates are matched exactly, not by range, so a rate in between finds no class.
constexpr std::array<RateClass, 5> kRateClasses{
    {{8'999'680, 6}, {17'999'872, 12}, {35'999'744, 25}, {37'499'904, 25}, {74'999'808, 50}}};

// Partitions B and C carry no header of their own.
bool BeginsWithSliceHeader(uint8_t type)
{
    return type == AvcNal::kSlice || type == AvcNal::kSlicePartitionA || type == AvcNal::kIDRSlice;
}

struct AccessUnitSurvey {
    H264Parser::Impl parser;
    uint32_t sliceCount = 0;
    bool hasRecoveryPoint = false;

    void Note(uint8_t type, ByteSpan payload)
    {
        // Types 1 to 5 count, so partitions B and C add to the total although they have no header
        // to parse.
        if (type >= AvcNal::kSlice && type <= AvcNal::kIDRSlice) ++sliceCount;
        // A negative slice type means no header has been read yet, so after a failed parse the
        // next slice is tried.
        if (BeginsWithSliceHeader(type) && parser.GetSequenceInfo().GetSliceType() < 0)
            parser.ParseSliceHeader(payload);
        if (type == AvcNal::kSEI && payload[0] == kRecoveryPointMessage) hasRecoveryPoint = true;
        if (type == AvcNal::kSPS) parser.Parse(payload);
    }

    void Scan(ByteSpan data)
    {
        // The caller must have checked the size, or this subtraction would wrap.
        const size_t end = data.size() - kIgnoredTail;
        for (size_t i = 0; i < end;) {
            const bool isStartCode = data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1;
            if (isStartCode)
                Note(data[i + 3] & AvcNal::kTypeMask, data.subspan(i + kStartCodeAndHeader, end - i));
            i += isStartCode ? kStartCodeAndHeader : 1;
        }
    }
};

H264AccessUnitInfo DescribePictures(const H264SequenceInfo& sps)
{
    return {.size = sps.GetDisplaySize(),
            .isInterlaced = sps.IsInterlaced(),
            .bitDepth = sps.GetBitDepth(),
            .frameRate = sps.GetFrameRate().value_or(PictureRate{}),
            .isFullRange = sps.vui.video_full_range_flag};
}

H264StreamKind KindOfSliceCount(uint32_t count)
{
    switch (count) {
    case 8: return H264StreamKind::EightSlice;
    case 10: return H264StreamKind::TenSlice;
    default: return H264StreamKind::None;
    }
}

// Such streams carry twice the rate of their class.
bool IsDoubleRate(const H264AccessUnitInfo& info)
{
    // Rates are kept in lowest terms, so comparing the two fields is enough.
    return !info.isInterlaced && info.size.height == kFullHeight &&
           (info.frameRate == PictureRate{60000, 1001} || info.frameRate == PictureRate{50, 1});
}

void ClassifyByBitRate(const AccessUnitSurvey& survey, H264AccessUnitInfo& info)
{
    const uint32_t bitRate = survey.parser.GetSequenceInfo().GetHRDBitRate();
    if (survey.hasRecoveryPoint) {
        info.kind = H264StreamKind::EightSlice;
        // A rate of 99,999,744 gives 100 once the tolerance is added. The sum is taken in 64 bits
        // so that it can't wrap.
        info.classValue = static_cast<uint32_t>((uint64_t{bitRate} + kRateTolerance) / kMegabit);
    } else if (const auto* known = std::ranges::find(kRateClasses, bitRate, &RateClass::bitRate);
               known != kRateClasses.end()) {
        info.kind = H264StreamKind::TenSlice;
        // The division is integral: class 50 becomes 25, and class 25 becomes 12.
        info.classValue = IsDoubleRate(info) ? known->classValue / 2 : known->classValue;
    }
}

} // namespace

H264StreamKind ClassifyH264AccessUnit(ByteSpan data, ClassifyBy mode, H264AccessUnitInfo* info)
{
    if (data.size() < kIgnoredTail) return H264StreamKind::None;
    AccessUnitSurvey survey;
    survey.Scan(data);

    // Without a place for the information the frame rate isn't computed, so nothing can throw
    // there. The class value may then miss its halving, but the kind doesn't depend on it.
    H264AccessUnitInfo found =
        info ? DescribePictures(survey.parser.GetSequenceInfo()) : H264AccessUnitInfo{};
    if (mode == ClassifyBy::BitRate)
        ClassifyByBitRate(survey, found);
    else
        found.kind = KindOfSliceCount(survey.sliceCount);
    if (info) *info = found;
    return found.kind;
}

} // namespace BitstreamUtils
