// Reads an HEVC sequence parameter set as far as its default display window. Fields bear the names of ITU-T
// H.265 and are 0 where the stream doesn't carry them.
#pragma once

#include "SharedSyntax.h"

#include <array>

namespace BitstreamUtils {

// The general_ or sub_layer_ fields of profile_tier_level.
struct HEVCProfile {
    uint32_t profile_space = 0;
    bool tier_flag = false;
    uint32_t profile_idc = 0;
    std::array<bool, 32> profile_compatibility_flag{};
    bool progressive_source_flag = false;
    bool interlaced_source_flag = false;
    bool non_packed_constraint_flag = false;
    bool frame_only_constraint_flag = false;
    uint32_t level_idc = 0;
};

struct HEVCSubLayer : HEVCProfile {
    bool profile_present_flag = false;
    bool level_present_flag = false;
    uint32_t reserved_zero_2bits = 0; // in place of the two flags, for a layer that the stream doesn't have
};

struct HEVCSubLayerOrdering {
    uint32_t sps_max_dec_pic_buffering_minus1 = 0;
    uint32_t sps_max_num_reorder_pics = 0;
    uint32_t sps_max_latency_increase_plus1 = 0;
};

struct HEVCScalingList {
    bool scaling_list_pred_mode_flag = false;
    uint32_t scaling_list_pred_matrix_id_delta = 0;
    int32_t scaling_list_dc_coef_minus8 = 0;
    std::array<uint8_t, 64> coefficients{}; // in the order read
};

struct HEVCLongTermPicture {
    uint32_t lt_ref_pic_poc_lsb_sps = 0;
    bool used_by_curr_pic_lt_sps_flag = false;
};

struct HEVCVideoUsability : VideoSignalInfo {
    bool neutral_chroma_indication_flag = false;
    bool field_seq_flag = false;
    bool frame_field_info_present_flag = false;
    bool default_display_window_flag = false;
    WindowOffsets defaultDisplayWindow;
};

struct HEVCSequenceInfo {
    bool valid = false;

    uint32_t sps_video_parameter_set_id = 0;
    uint32_t sps_max_sub_layers_minus1 = 0;
    bool sps_temporal_id_nesting_flag = false;
    HEVCProfile general;
    std::array<HEVCSubLayer, 8> subLayers{};

    uint32_t sps_seq_parameter_set_id = 0;
    uint32_t chroma_format_idc = 0;
    bool separate_colour_plane_flag = false;
    uint32_t pic_width_in_luma_samples = 0;
    uint32_t pic_height_in_luma_samples = 0;
    bool conformance_window_flag = false;
    WindowOffsets conformanceWindow;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
    uint32_t log2_max_pic_order_cnt_lsb_minus4 = 0;

    bool sps_sub_layer_ordering_info_present_flag = false;
    std::array<HEVCSubLayerOrdering, 7> ordering{};

    uint32_t log2_min_luma_coding_block_size_minus3 = 0;
    uint32_t log2_diff_max_min_luma_coding_block_size = 0;
    uint32_t log2_min_luma_transform_block_size_minus2 = 0;
    uint32_t log2_diff_max_min_luma_transform_block_size = 0;
    uint32_t max_transform_hierarchy_depth_inter = 0;
    uint32_t max_transform_hierarchy_depth_intra = 0;

    bool scaling_list_enabled_flag = false;
    bool sps_scaling_list_data_present_flag = false;
    std::array<std::array<HEVCScalingList, 6>, 4> scalingLists{}; // by size, then by matrix

    bool amp_enabled_flag = false;
    bool sample_adaptive_offset_enabled_flag = false;
    bool pcm_enabled_flag = false;
    uint32_t pcm_sample_bit_depth_luma_minus1 = 0;
    uint32_t pcm_sample_bit_depth_chroma_minus1 = 0;
    uint32_t log2_min_pcm_luma_coding_block_size_minus3 = 0;
    uint32_t log2_diff_max_min_pcm_luma_coding_block_size = 0;
    bool pcm_loop_filter_disabled_flag = false;

    uint32_t num_short_term_ref_pic_sets = 0;
    bool long_term_ref_pics_present_flag = false;
    uint32_t num_long_term_ref_pics_sps = 0; // as stated, so possibly more than are kept
    std::array<HEVCLongTermPicture, 4> longTermPictures{};

    bool sps_temporal_mvp_enabled_flag = false;
    bool strong_intra_smoothing_enabled_flag = false;
    bool vui_parameters_present_flag = false;
    HEVCVideoUsability vui;

    // 0 without a conformance window. They answer even when a later field couldn't be read.
    uint32_t GetCroppedWidth() const;
    uint32_t GetCroppedHeight() const;
};

class HEVCParser {
public:
    // The payload starts after the two-byte NAL header. Reference picture sets that are predicted from one
    // another are ReadError::Unsupported.
    bool Parse(ByteSpan payload) { return payload.data() && mImpl.Parse(payload); }
    ReadError GetError() const { return mImpl.GetError(); }

    const HEVCSequenceInfo& GetSequenceInfo() const { return mImpl.GetSequenceInfo(); }
    uint32_t GetCroppedWidth() const { return GetSequenceInfo().GetCroppedWidth(); }
    uint32_t GetCroppedHeight() const { return GetSequenceInfo().GetCroppedHeight(); }

private:
    class Impl : public BaseImpl {
    public:
        const HEVCSequenceInfo& GetSequenceInfo() const { return mInfo; }

    private:
        bool ParseSPS() override;

        HEVCSequenceInfo mInfo;
    };

    Impl mImpl;
};

} // namespace BitstreamUtils
