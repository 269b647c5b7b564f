// What a reader has learnt of its video track. The information call fills it; frame requests only read it.
#pragma once

#include <HostSDK/Types.h>
#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/PixelAspectRatio.h>
#include <zebmediatypes/PixelFormat.h>

#include <optional>
#include <string>
#include <vector>

namespace Tarquil {

inline constexpr char kChroma444Text[] = "4:4:4";
inline constexpr char kChroma422Text[] = "4:2:2";
inline constexpr char kChroma420Text[] = "4:2:0";

// Bits to a pixel, as sample descriptions state them.
inline constexpr uint16_t kRGBDepth = 24;
inline constexpr uint16_t kARGBDepth = 32;
inline constexpr uint16_t kDeepARGBDepth = 64;

struct VideoInfo {
    FourCC codec = FourCC::None;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0;
    AlphaType alphaType = AlphaType::Unset;
    std::optional<zebmediatypes::PixelAspectRatio> statedPixelAspect;

    bool isStill = false;
    uint32_t timescale = 0;     // 0 for a still image
    uint32_t frameDuration = 1; // never 0
    int32_t duration = 0;       // in timescale units, and whole frames unless cut to the sound

    std::vector<HostPixelFormat> pixelFormats; // in order of preference
    std::vector<vmxSEIColorCodesRec> colorSpaces;
    std::string chromaSubsampling;

    zebmediatypes::PixelAspectRatio PixelAspect() const
    {
        return statedPixelAspect.value_or(zebmediatypes::PixelAspectRatio{});
    }
    HostPixelFormat FirstPixelFormat() const
    {
        return pixelFormats.empty() ? Pixels::kInvalid : pixelFormats.front();
    }
    FrameFormat FullSize(HostPixelFormat format) const { return {width, height, format}; }
    bool DepthHasAlpha() const { return depth == kARGBDepth || depth == kDeepARGBDepth; }
};

} // namespace Tarquil
