// The syntax that the parameter sets of H.264 and HEVC have in common. Fields bear the standards' names.
#pragma once

#include "BitReader.h"

namespace BitstreamUtils {

// The values of chroma_format_idc.
enum ChromaFormat : uint32_t { kMonochrome = 0, kChroma420 = 1, kChroma422 = 2, kChroma444 = 3 };

constexpr uint32_t SubWidthC(uint32_t chromaFormat)
{
    return chromaFormat == kChroma420 || chromaFormat == kChroma422 ? 2 : 1;
}

constexpr uint32_t SubHeightC(uint32_t chromaFormat)
{
    return chromaFormat == kChroma420 ? 2 : 1;
}

// A cropping rectangle, conformance window or display window, in its own units.
struct WindowOffsets {
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t top = 0;
    uint32_t bottom = 0;

    void Read(BaseImpl& bits);
    // What is left of a coded size; 0 when that is nothing, or more than any picture has.
    uint32_t CropWidth(uint64_t codedWidth, uint32_t unit) const;
    uint32_t CropHeight(uint64_t codedHeight, uint32_t unit) const;
};

// The start of the video usability information, up to where the two standards part.
struct VideoSignalInfo {
    static constexpr uint32_t kExtendedSAR = 255;

    bool aspect_ratio_info_present_flag = false;
    uint32_t aspect_ratio_idc = 0;
    uint32_t sar_width = 0;
    uint32_t sar_height = 0;
    bool overscan_info_present_flag = false;
    bool overscan_appropriate_flag = false;
    bool video_signal_type_present_flag = false;
    uint32_t video_format = 0;
    bool video_full_range_flag = false;
    BitPosition fullRangeFlagPosition;
    bool colour_description_present_flag = false;
    uint32_t colour_primaries = 0;
    uint32_t transfer_characteristics = 0;
    uint32_t matrix_coefficients = 0;
    bool chroma_loc_info_present_flag = false;
    uint32_t chroma_sample_loc_type_top_field = 0;
    uint32_t chroma_sample_loc_type_bottom_field = 0;

    void ReadSignalInfo(BaseImpl& bits);
    bool HasExtendedSAR() const { return aspect_ratio_idc == kExtendedSAR; }
};

// Scaling lists are coded as differences modulo 256, starting from this value.
inline constexpr uint32_t kFirstScale = 8;

constexpr uint32_t NextScale(uint32_t previous, int32_t delta)
{
    return static_cast<uint8_t>(previous + static_cast<uint32_t>(delta));
}

} // namespace BitstreamUtils
