// Tells the host which codecs, subsamplings and decoders a file needs. Without the suite nothing is reported.
#pragma once

#include <Brasque/CodecFactory.h>
#include <CodecSDK/ImporterInfo.h>
#include <HostSDK/HostParams.h>

#include <string>

namespace Importer {

void ReportCodecUsage(const BasicSuite* basic, FourCC codec, const std::u16string& path);
// A type that has no FourCC isn't reported.
void ReportAudioCodecUsage(const BasicSuite* basic, CodecSDK::AudioType audioType,
                           const std::u16string& path);
// The chroma subsampling, unless it is empty.
void ReportUsageText(const BasicSuite* basic, const std::string& text, const std::u16string& path);
// The decoder's name, unless it is empty.
void ReportUsageWideText(const BasicSuite* basic, const std::string& text, const std::u16string& path);
void ReportUsageTextPair(const std::u16string& note, const std::u16string& path);

// Such as "sw-mainconcept".
std::string GetDecoderVendorName(Brasque::CodecVendor vendor, bool isHardware);

} // namespace Importer
