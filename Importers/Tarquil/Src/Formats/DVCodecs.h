// What follows from the FourCC of a DV track.
#pragma once

#include <HostSDK/Types.h>
#include <zebmediatypes/PixelAspectRatio.h>
#include <zebmediatypes/PixelFormat.h>

#include <optional>

namespace Tarquil {

struct DVCodec {
    // Descriptions of DVCPRO HD state the size that is shown, not the one that is coded.
    struct Raster {
        int32_t width = 0; // 0 where the description's size stands
        int32_t height = 0;
        zebmediatypes::PixelAspectRatio aspect;
    };

    FourCC codec = FourCC::None;
    HostPixelFormat pixelFormat = Pixels::kBGRA8;
    FieldType fieldType = FieldType::Undetermined;
    uint32_t frameBytes = 0; // 0 where samples are taken whole
    std::optional<Raster> raster{};
};

// The defaults for a codec of which nothing more is known.
DVCodec DescribeDVCodec(FourCC codec);

// Some writers append to a DV frame; that isn't read. Any other codec keeps its size.
uint32_t ClampDVSampleSize(uint32_t sampleSize, FourCC codec);

FieldType GetDVFieldType(FourCC codec, uint32_t timescale, uint32_t frameDuration);

} // namespace Tarquil
