// Reads an H.264 sequence parameter set and the start of a slice header. Fields bear the names of ITU-T
// H.264 and are 0 where the stream doesn't carry them.
#pragma once

#include "SharedSyntax.h"

#include <array>
#include <optional>

namespace BitstreamUtils {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

// In lowest terms.
struct PictureRate {
    int32_t numerator = 0;
    int32_t denominator = 1;

    bool operator==(const PictureRate&) const = default;
};

template <size_t Size>
struct H264ScalingList {
    bool seq_scaling_list_present_flag = false;
    bool useDefaultScalingMatrixFlag = false;
    std::array<uint8_t, Size> entries{}; // in the order read
};

struct H264HRDParameters {
    struct Schedule {
        uint32_t bit_rate_value_minus1 = 0;
        uint32_t cpb_size_value_minus1 = 0;
        bool cbr_flag = false;
    };

    uint32_t bit_rate_scale = 0;
    uint32_t cpb_size_scale = 0;
    uint32_t scheduleCount = 0; // as stated, so possibly more than are kept
    std::array<Schedule, 32> schedules{};
    uint32_t initial_cpb_removal_delay_length_minus1 = 0;
    uint32_t cpb_removal_delay_length_minus1 = 0;
    uint32_t dpb_output_delay_length_minus1 = 0;
    uint32_t time_offset_length = 0;
};

struct H264VideoUsability : VideoSignalInfo {
    bool timing_info_present_flag = false;
    uint32_t num_units_in_tick = 0;
    uint32_t time_scale = 0;
    bool fixed_frame_rate_flag = false;
    bool nal_hrd_parameters_present_flag = false;
    H264HRDParameters nalHRD;
    bool vcl_hrd_parameters_present_flag = false;
    H264HRDParameters vclHRD;
    bool low_delay_hrd_flag = false;
    bool pic_struct_present_flag = false;
    bool bitstream_restriction_flag = false;
    bool motion_vectors_over_pic_boundaries_flag = false;
    uint32_t max_bytes_per_pic_denom = 0;
    uint32_t max_bits_per_mb_denom = 0;
    uint32_t log2_max_mv_length_horizontal = 0;
    uint32_t log2_max_mv_length_vertical = 0;
    uint32_t max_num_reorder_frames = 0;
    uint32_t max_dec_frame_buffering = 0;
};

struct H264SliceHeader {
    uint32_t first_mb_in_slice = 0;
    uint32_t slice_type = 0;
    uint32_t pic_parameter_set_id = 0;
};

struct H264SequenceInfo {
    bool valid = false;

    uint32_t profile_idc = 0;
    std::array<bool, 6> constraint_set_flags{};
    uint32_t level_idc = 0;
    uint32_t seq_parameter_set_id = 0;

    bool hasChromaBlock = false; // whether the profile carries the fields from here to the scaling lists
    uint32_t chroma_format_idc = 0;
    bool separate_colour_plane_flag = false;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
    bool qpprime_y_zero_transform_bypass_flag = false;
    bool seq_scaling_matrix_present_flag = false;
    std::array<H264ScalingList<16>, 6> scalingLists4x4{};
    std::array<H264ScalingList<64>, 6> scalingLists8x8{};

    uint32_t log2_max_frame_num_minus4 = 0;
    uint32_t pic_order_cnt_type = 0;
    uint32_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    bool delta_pic_order_always_zero_flag = false;
    int32_t offset_for_non_ref_pic = 0;
    int32_t offset_for_top_to_bottom_field = 0;
    uint32_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::array<int32_t, 255> offset_for_ref_frame{};

    uint32_t max_num_ref_frames = 0;
    bool gaps_in_frame_num_value_allowed_flag = false;
    uint32_t pic_width_in_mbs_minus1 = 0;
    uint32_t pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = false;
    bool mb_adaptive_frame_field_flag = false;
    bool direct_8x8_inference_flag = false;
    bool frame_cropping_flag = false;
    WindowOffsets frameCrop;

    bool vui_parameters_present_flag = false;
    H264VideoUsability vui;

    std::optional<H264SliceHeader> sliceHeader;

    // Without a valid parameter set these answer 0, false or nothing; the chroma format is then 4:2:0.

    // 0 when luma and chroma differ.
    uint32_t GetBitDepth() const;
    uint32_t GetChromaFormat() const { return valid ? chroma_format_idc : kChroma420; }
    bool IsInterlaced() const { return valid && !frame_mbs_only_flag; }
    bool HasCropping() const { return valid && frame_cropping_flag; }
    bool IsFullRange() const { return valid && vui.video_full_range_flag; }
    // 0 without cropping. They count offsets in units of 2, which is right only for progressive 4:2:0.
    uint32_t GetCroppedWidth() const;
    uint32_t GetCroppedHeight() const;
    // The picture after cropping as the standard defines it.
    PictureSize GetDisplaySize() const;
    // Throws boost::bad_rational for a tick of no length.
    std::optional<PictureRate> GetFrameRate() const;
    // In bits a second, for the first NAL schedule.
    uint32_t GetHRDBitRate() const;

    // -1 unless a slice header was parsed.
    int32_t GetSliceType() const { return sliceHeader ? static_cast<int32_t>(sliceHeader->slice_type) : -1; }
};

class H264Parser {
public:
    // Payloads start after the one-byte NAL header.
    class Impl : public BaseImpl {
    public:
        bool ParseSliceHeader(ByteSpan payload);
        // From the current position.
        bool ParseSliceHeader();

        const H264SequenceInfo& GetSequenceInfo() const { return mInfo; }
        uint32_t GetCroppedWidth() const { return mInfo.GetCroppedWidth(); }
        uint32_t GetCroppedHeight() const { return mInfo.GetCroppedHeight(); }
        bool IsInterlaced() const { return mInfo.IsInterlaced(); }
        bool HasCropping() const { return mInfo.HasCropping(); }

        // Rewrites the flag in the bytes given to ParsePatchable. False when they don't carry it.
        bool SetFullRangeFlag(bool value) { return SetBit(mInfo.vui.fullRangeFlagPosition, value); }

    private:
        bool ParseSPS() override;

        H264SequenceInfo mInfo;
    };
};

} // namespace BitstreamUtils
