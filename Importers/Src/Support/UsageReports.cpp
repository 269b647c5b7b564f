/*
 * Sends the host usage records about a file, each with the file's path. The functions that take a
 * BasicSuite ask it for the reporting suite on each report, while ReportUsageTextPair uses the
 * process-wide cache and so depends on an earlier SetBasicSuite. Audio types are first translated
 * into codes and then take the same way as other codecs.
 */
#include "UsageReports.h"

#include "SuiteCache.h"

#include <zebcore/Strings.h>

namespace Importer {

using CodecSDK::AudioType;

namespace {

struct ReportedAudioCodec {
    AudioType audioType;
    FourCC codec;
};

// Codes have four characters, so shorter names are padded with blanks. Several types may share a
// code, but each type has one row: the search doesn't stop at a match, and a second row would send
// a second report.
constexpr ReportedAudioCodec kReportedAudioCodecs[] = {
    {AudioType::MPEGLayer1, "mp1 "_fourcc},
    {AudioType::MPEGLayer2, "mp2 "_fourcc},
    {AudioType::MPEGLayer3, ".mp3"_fourcc},
    {AudioType::PCM, "pcm "_fourcc},
    {AudioType::AC3, "ac-3"_fourcc},
    {AudioType::AAC, "aac "_fourcc},
    {AudioType::AACWithHeaders, "aac "_fourcc},
    {AudioType::DTS, "DTS "_fourcc},
    {AudioType::BluRayPCM, "HDMV"_fourcc},
    {AudioType::TransportPCM, "TLCM"_fourcc},
    {AudioType::AMR, "AMR "_fourcc},
    {AudioType::AACPlus, "AACP"_fourcc},
    {AudioType::WMA, "wma "_fourcc},
    {AudioType::RawPCM, "raw "_fourcc},
    {AudioType::ALaw, "alaw"_fourcc},
    {AudioType::AIFF, "AIFF"_fourcc},
    {AudioType::SignedPCM, "SLCM"_fourcc},
    {AudioType::MuLaw, "ulaw"_fourcc},
    {AudioType::ADPCM, "apcm"_fourcc},
    {AudioType::OtherADPCM, "apcm"_fourcc},
};

// The names are literals, so the pointer stays valid. Any vendor without a case becomes "unknown".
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

void ReportAudioCodecUsage(const BasicSuite* basic, AudioType audioType, const std::u16string& path)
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
    // The converted text is a temporary that lasts only until the call returns.
    if (const auto* suite = AcquireSuite<UsageReportingSuite>(basic))
        suite->reportDecoder(path.c_str(), zebcore::string::UTF8to16(text).c_str());
}

void ReportUsageTextPair(const std::u16string& note, const std::u16string& path)
{
    // The path goes first, unlike in this function's parameters. Both are UTF-16 strings, so the
    // compiler wouldn't notice a swap.
    if (const auto* suite = CachedSuite<UsageReportingSuite>()) suite->reportNote(path.c_str(), note.c_str());
}

std::string GetDecoderVendorName(Brasque::CodecVendor vendor, bool isHardware)
{
    // The prefix becomes a std::string first, because two character pointers can't be added. An
    // unlisted hardware vendor gives "hw-unknown".
    return std::string(isHardware ? "hw-" : "sw-") + VendorName(vendor);
}

} // namespace Importer
