/*
 * Reads syntax common to both kinds of parameter set from the caller's bit reader and works out
 * cropped picture sizes. ReadSignalInfo takes its groups in stream order, each behind a presence
 * flag, so an absent group uses up one bit and leaves its fields as they were.
 */
#include "SharedSyntax.h"

#include <utility>

namespace BitstreamUtils {

namespace {

uint32_t Crop(uint64_t codedSize, uint64_t unit, uint64_t before, uint64_t after)
{
    // Offsets larger than the coded size make the unsigned subtraction wrap to a value far beyond
    // 32 bits, which the range check turns into 0: 16 - 2 * (10 + 0) becomes 2^64 - 4.
    const uint64_t size = codedSize - unit * (before + after);
    return std::in_range<uint32_t>(size) ? static_cast<uint32_t>(size) : 0;
}

void ReadAspectRatio(BaseImpl& bits, VideoSignalInfo& info)
{
    info.aspect_ratio_idc = bits.ReadBits(8);
    if (!info.HasExtendedSAR()) return;
    info.sar_width = bits.ReadBits(16);
    info.sar_height = bits.ReadBits(16);
}

void ReadSignalType(BaseImpl& bits, VideoSignalInfo& info)
{
    info.video_format = bits.ReadBits(3);
    // Taken before the read, so it names the flag's own bit and not the one after it.
    info.fullRangeFlagPosition = bits.GetPosition();
    info.video_full_range_flag = bits.ReadFlag();
    info.colour_description_present_flag = bits.ReadFlag();
    if (!info.colour_description_present_flag) return;
    info.colour_primaries = bits.ReadBits(8);
    info.transfer_characteristics = bits.ReadBits(8);
    info.matrix_coefficients = bits.ReadBits(8);
}

} // namespace

void WindowOffsets::Read(BaseImpl& bits)
{
    // This is the order in the stream, horizontal offsets first.
    for (uint32_t* offset : {&left, &right, &top, &bottom})
        *offset = bits.ReadUE();
}

uint32_t WindowOffsets::CropWidth(uint64_t codedWidth, uint32_t unit) const
{
    return Crop(codedWidth, unit, left, right);
}

uint32_t WindowOffsets::CropHeight(uint64_t codedHeight, uint32_t unit) const
{
    return Crop(codedHeight, unit, top, bottom);
}

void VideoSignalInfo::ReadSignalInfo(BaseImpl& bits)
{
    aspect_ratio_info_present_flag = bits.ReadFlag();
    if (aspect_ratio_info_present_flag) ReadAspectRatio(bits, *this);

    overscan_info_present_flag = bits.ReadFlag();
    if (overscan_info_present_flag) overscan_appropriate_flag = bits.ReadFlag();

    video_signal_type_present_flag = bits.ReadFlag();
    if (video_signal_type_present_flag) ReadSignalType(bits, *this);

    chroma_loc_info_present_flag = bits.ReadFlag();
    if (!chroma_loc_info_present_flag) return;
    chroma_sample_loc_type_top_field = bits.ReadUE();
    chroma_sample_loc_type_bottom_field = bits.ReadUE();
}

} // namespace BitstreamUtils
