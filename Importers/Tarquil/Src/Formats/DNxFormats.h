// The pixel formats of DNxHD and DNxHR clips. Everything here needs a helper that has all its data.
#pragma once

#include "AvidQTMetaHelper.h"

#include <HostSDK/Records.h>

namespace Tarquil {

struct DNxPixelFormats {
    std::vector<HostPixelFormat> offered;
    bool hasAlpha = false;
    bool hasLegacyAlpha = false; // it travels outside the DNx frame
    bool is422 = false;
};

DNxPixelFormats GetDNxPixelFormats(const AvidQTMetaHelper& meta, FourCC codec, DNxHDAlphaType legacyAlpha);

// The format to ask for in place of the record's chosen one, or that one again.
HostPixelFormat SelectDNxPixelFormat(const AvidQTMetaHelper& meta, const QT::VideoDescription& description,
                                     const FrameDescriptorRec& record);

// Whether DNxHR may be decoded at reduced sizes, which only the 8-bit formats allow.
bool IsDNxDecimationEnabled();

} // namespace Tarquil
