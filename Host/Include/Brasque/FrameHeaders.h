// What can be learnt from the header of one compressed frame. Any bytes at all may be given.
#pragma once

#include <HostSDK/Types.h>

#include <optional>
#include <span>
#include <vector>

namespace Brasque {

struct ProResHeaderInfo {
    // Nothing unless the sample starts with a sound frame header.
    static std::optional<ProResHeaderInfo> AnalyzeFrame(std::span<const uint8_t> sample);

    // Whether the header names its primaries or its matrix.
    bool HasColorInfo() const;
    // As the header says; when it doesn't, whether the picture is of standard definition.
    bool IsRec601() const;

    int32_t height = 0;
    bool is422 = true;
    bool hasAlpha = false;
    FieldType fieldType = FieldType::Progressive;
    uint8_t primaries = 0; // the codes of ITU-T H.273
    uint8_t matrix = 0;
};

struct CineformHeaderInfo {
    std::vector<HostPixelFormat> pixelFormats; // best first, the pass-through format last
    FieldType fieldType = FieldType::Progressive;
};

// Nothing when the header is damaged or describes pictures that the host can't decode.
std::optional<CineformHeaderInfo> FillCineformHeaderInfo(std::span<const uint8_t> sample);

} // namespace Brasque
