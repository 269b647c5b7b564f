// How an MPEG instance wants its video decoded. The instance owns the record; the hardware opener, the
// demultiplexer and the engine read it.
#pragma once

#include <HostSDK/Packed.h>

#include <cstdint>

namespace Importer {

enum class DecoderPath : uint32_t { Automatic = 0, Hardware = 1, NativeSoftware = 2, VendorSoftware = 3 };

struct MPEGDecodeOptions {
    bool useHardwarePath = false; // also for native software: both go through the demux-decode engine
    bool hardwareAcceleration = false;
    DecoderPath decodeMode = DecoderPath::Automatic;
    bool enableNV12 = false;
    bool enableResolution = false;
    bool allowHEVC = false;
    bool allowMPEG4Visual = false;
    int32_t width = 0; // above 0, these two override the size of a stream without cropping
    int32_t height = 0;
    const uint8_t* extraData = nullptr; // the header of an MPEG-4 stream that has none
    uint32_t extraDataSize = 0;
    bool fixFrameData = false;
    uint32_t importerID = 0;
    bool enabled = false; // only a file's first stream has video
};
ASSERT_OFFSET(MPEGDecodeOptions, decodeMode, 4);
ASSERT_OFFSET(MPEGDecodeOptions, extraData, 24);
ASSERT_OFFSET(MPEGDecodeOptions, enabled, 44);
static_assert(sizeof(MPEGDecodeOptions) == 48);

} // namespace Importer
