#include "UsageReports.h"

#include "SuiteCache.h"

#include <zebcore/Strings.h>

namespace Importer {

namespace {

struct ReportedAudioCodec {
    int32_t audioType;
    FourCC codec;
};

constexpr ReportedAudioCodec kReportedAudioCodecs[] = {
    {1, "mp1 "_fourcc},  {2, "mp2 "_fourcc},  {3, ".mp3"_fourcc},  {4, "pcm "_fourcc},  {5, "ac-3"_fourcc},
    {6, "aac "_fourcc},  {7, "aac "_fourcc},  {8, "DTS "_fourcc},  {13, "HDMV"_fourcc}, {14, "TLCM"_fourcc},
    {15, "AMR "_fourcc}, {16, "AACP"_fourcc}, {17, "wma "_fourcc}, {18, "raw "_fourcc}, {19, "alaw"_fourcc},
    {20, "AIFF"_fourcc}, {21, "SLCM"_fourcc}, {22, "ulaw"_fourcc}, {23, "apcm"_fourcc}, {24, "apcm"_fourcc},
};

const char* VendorName(Brasque::CodecVendor vendor)
{
    using enum Brasque::CodecVendor;
    switch (vendor) {
    case Nvidia: return "nvidia";
    case Intel: return "intel";
    case AMD: return "amd";
    case VideoToolbox: return "vtb";
    case MainConcept: return "mainconcept";
    default: return "unknown";
    }
}

} // namespace

void ReportCodecUsage(const BasicSuite* basic, FourCC codec, const std::u16string& path)
{
    if (const auto* suite = AcquireSuite<UsageReportingSuite>(basic)) suite->reportCodec(path.c_str(), codec);
}

void ReportAudioCodecUsage(const BasicSuite* basic, int32_t audioType, const std::u16string& path)
{
    for (const ReportedAudioCodec& entry : kReportedAudioCodecs) {
        if (entry.audioType == audioType) ReportCodecUsage(basic, entry.codec, path);
    }
}

void ReportUsageText(const BasicSuite* basic, const std::string& text, const std::u16string& path)
{
    if (text.empty()) return;
    if (const auto* suite = AcquireSuite<UsageReportingSuite>(basic))
        suite->reportChroma(path.c_str(), text.c_str());
}

void ReportUsageWideText(const BasicSuite* basic, const std::string& text, const std::u16string& path)
{
    if (text.empty()) return;
    if (const auto* suite = AcquireSuite<UsageReportingSuite>(basic))
        suite->reportDecoder(path.c_str(), zebcore::string::UTF8to16(text).c_str());
}

void ReportUsageTextPair(const std::u16string& note, const std::u16string& path)
{
    if (const auto* suite = CachedSuite<UsageReportingSuite>()) suite->reportNote(path.c_str(), note.c_str());
}

std::string GetDecoderVendorName(Brasque::CodecVendor vendor, bool isHardware)
{
    return std::string(isHardware ? "hw-" : "sw-") + VendorName(vendor);
}

} // namespace Importer
