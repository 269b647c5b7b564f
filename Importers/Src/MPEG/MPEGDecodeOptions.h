// How an MPEG instance that is opened for video is to decode it.
#pragma once

#include <HostSDK/Packed.h>

#include <cstdint>

namespace Importer {

enum class DecoderPath : uint32_t { Automatic = 0, Hardware = 1, NativeSoftware = 2, VendorSoftware = 3 };

struct MPEGDecodeOptions {
    bool useHardwarePath = false;      // the native software decoder takes that path too
    bool hardwareAcceleration = false; // the user's preference
    DecoderPath decodeMode = DecoderPath::Automatic;
    bool enableNV12 = false;
    bool enableResolution = false;
    bool allowHEVC = false;
    bool allowMPEG4Visual = false;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* extraData = nullptr;
    uint32_t extraDataSize = 0;
    bool fixFrameData = false;
    uint32_t importerID = 0;
    bool enabled = false; // the stream is the first, which alone has video
};
ASSERT_OFFSET(MPEGDecodeOptions, enableNV12, 8);
ASSERT_OFFSET(MPEGDecodeOptions, extraData, 24);
ASSERT_OFFSET(MPEGDecodeOptions, fixFrameData, 36);
ASSERT_OFFSET(MPEGDecodeOptions, enabled, 44);
static_assert(sizeof(MPEGDecodeOptions) == 48);

} // namespace Importer
