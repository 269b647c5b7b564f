/*
 * Reads the fields of an HEVC sequence parameter set one after another from a bit reader into one
 * HEVCSequenceInfo. Nothing in the stream marks where a field starts, so each helper must consume
 * exactly the bits of its own part, and ParseSPS must call the helpers in stream order. Values
 * read early steer later reads: the sub-layer count decides how many layer entries follow, and the
 * picture order count width sets the size of the long-term entries. Errors are kept by the reader;
 * loops that could run long look at them, and ParseSPS turns them into the valid flag.
 */
#include "HEVCParser.h"

#include <algorithm>

namespace BitstreamUtils {

namespace {

// Brings the profile part of a layer to 88 bits: 2 + 1 + 5 + 32 + 4 single flags + 44.
constexpr uint32_t kReservedProfileBits = 44;
constexpr uint32_t kLeastOrderCountBits = 4;

// The values index scalingLists and are also compared by order, as sizes from 16x16 up carry a DC
// value, so they must ascend from 0.
enum ScalingSize : size_t { kSize4x4, kSize8x8, kSize16x16, kSize32x32 };
constexpr size_t kCoefficients4x4 = 16;
// Only luma has 32x32 lists, and its two stand this far apart.
constexpr size_t kMatrixStep32x32 = 3;

void ReadLayerProfile(BaseImpl& bits, HEVCProfile& profile)
{
    profile.profile_space = bits.ReadBits(2);
    profile.tier_flag = bits.ReadFlag();
    profile.profile_idc = bits.ReadBits(5);
    for (bool& flag : profile.profile_compatibility_flag)
        flag = bits.ReadFlag();
    profile.progressive_source_flag = bits.ReadFlag();
    profile.interlaced_source_flag = bits.ReadFlag();
    profile.non_packed_constraint_flag = bits.ReadFlag();
    profile.frame_only_constraint_flag = bits.ReadFlag();
    bits.SkipBits(kReservedProfileBits);
}

void ReadProfileTierLevel(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    ReadLayerProfile(bits, sps.general);
    sps.general.level_idc = bits.ReadBits(8);

    // The count was read from 3 bits, so it is at most 7 and stays within the 8 entries of
    // subLayers.
    const auto layers = std::span(sps.subLayers).first(sps.sps_max_sub_layers_minus1);
    // With a single layer the stream has no padding either, so the loops below must not read any.
    if (layers.empty()) return;
    // The presence flags of all layers come before the first layer's data, hence two passes over
    // the layers.
    for (HEVCSubLayer& layer : layers) {
        layer.profile_present_flag = bits.ReadFlag();
        layer.level_present_flag = bits.ReadFlag();
    }
    // Flags and padding together fill 16 bits: 2 layers give 2 * 2 bits of flags and 6 * 2 of
    // padding.
    for (HEVCSubLayer& absent : std::span(sps.subLayers).subspan(layers.size()))
        absent.reserved_zero_2bits = bits.ReadBits(2);
    for (HEVCSubLayer& layer : layers) {
        if (layer.profile_present_flag) ReadLayerProfile(bits, layer);
        if (layer.level_present_flag) layer.level_idc = bits.ReadBits(8);
    }
}

void ReadPictureFormat(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.chroma_format_idc = bits.ReadUE();
    // In the stream only for 4:4:4. Reading it for another format would shift all later fields by
    // one bit.
    if (sps.chroma_format_idc == kChroma444) sps.separate_colour_plane_flag = bits.ReadFlag();
    sps.pic_width_in_luma_samples = bits.ReadUE();
    sps.pic_height_in_luma_samples = bits.ReadUE();
    sps.conformance_window_flag = bits.ReadFlag();
    if (sps.conformance_window_flag) sps.conformanceWindow.Read(bits);
    sps.bit_depth_luma_minus8 = bits.ReadUE();
    sps.bit_depth_chroma_minus8 = bits.ReadUE();
}

void ReadOrdering(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.log2_max_pic_order_cnt_lsb_minus4 = bits.ReadUE();
    sps.sps_sub_layer_ordering_info_present_flag = bits.ReadFlag();
    const uint32_t last = sps.sps_max_sub_layers_minus1;
    // Without the flag the stream has a single entry, stored at the last index: with 3 sub-layers
    // it lands in ordering[2], and the two below stay 0.
    for (uint32_t i = sps.sps_sub_layer_ordering_info_present_flag ? 0 : last; i <= last; ++i) {
        // Braces evaluate their initialisers from left to right, which keeps the three reads in
        // stream order.
        const HEVCSubLayerOrdering ordering{bits.ReadUE(), bits.ReadUE(), bits.ReadUE()};
        // The index can reach 7 while ordering has 7 entries; an eighth is read to keep the
        // position, but not stored.
        if (i < sps.ordering.size()) sps.ordering[i] = ordering;
    }
}

void ReadBlockSizes(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.log2_min_luma_coding_block_size_minus3 = bits.ReadUE();
    sps.log2_diff_max_min_luma_coding_block_size = bits.ReadUE();
    sps.log2_min_luma_transform_block_size_minus2 = bits.ReadUE();
    sps.log2_diff_max_min_luma_transform_block_size = bits.ReadUE();
    sps.max_transform_hierarchy_depth_inter = bits.ReadUE();
    sps.max_transform_hierarchy_depth_intra = bits.ReadUE();
}

void ReadHEVCScalingList(BaseImpl& bits, size_t size, HEVCScalingList& list)
{
    list.scaling_list_pred_mode_flag = bits.ReadFlag();
    if (!list.scaling_list_pred_mode_flag) {
        // A predicted list carries only this delta. It isn't resolved here, so the coefficients
        // stay 0.
        list.scaling_list_pred_matrix_id_delta = bits.ReadUE();
        return;
    }
    if (size >= kSize16x16) list.scaling_list_dc_coef_minus8 = bits.ReadSE();
    // For the two smaller sizes the DC field is still 0 and the start is 8. A DC field of 8 makes
    // it 16, and a first delta of -2 then stores 14.
    uint32_t next = NextScale(kFirstScale, list.scaling_list_dc_coef_minus8);
    const size_t count = size == kSize4x4 ? kCoefficients4x4 : list.coefficients.size();
    for (size_t i = 0; i < count && bits.IsGood(); ++i) {
        next = NextScale(next, bits.ReadSE());
        list.coefficients[i] = static_cast<uint8_t>(next);
    }
}

void ReadScalingLists(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.scaling_list_enabled_flag = bits.ReadFlag();
    // The second flag follows only a set first one, so the short circuit also keeps it from being
    // read when it isn't there.
    sps.sps_scaling_list_data_present_flag = sps.scaling_list_enabled_flag && bits.ReadFlag();
    if (!sps.sps_scaling_list_data_present_flag) return;

    for (size_t size = kSize4x4; size <= kSize32x32; ++size) {
        auto& lists = sps.scalingLists[size];
        // The 32x32 lists land in entries 0 and 3; the other four of that size keep their
        // defaults.
        const size_t step = size == kSize32x32 ? kMatrixStep32x32 : 1;
        for (size_t matrix = 0; matrix < lists.size() && bits.IsGood(); matrix += step)
            ReadHEVCScalingList(bits, size, lists[matrix]);
    }
}

void ReadCodingTools(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.amp_enabled_flag = bits.ReadFlag();
    sps.sample_adaptive_offset_enabled_flag = bits.ReadFlag();
    sps.pcm_enabled_flag = bits.ReadFlag();
    if (!sps.pcm_enabled_flag) return;

    sps.pcm_sample_bit_depth_luma_minus1 = bits.ReadBits(4);
    sps.pcm_sample_bit_depth_chroma_minus1 = bits.ReadBits(4);
    sps.log2_min_pcm_luma_coding_block_size_minus3 = bits.ReadUE();
    sps.log2_diff_max_min_pcm_luma_coding_block_size = bits.ReadUE();
    sps.pcm_loop_filter_disabled_flag = bits.ReadFlag();
}

// Walks over one set without keeping it, as only the position behind it matters to the fields that
// follow.
void SkipShortTermSet(BaseImpl& bits, bool mayBePredicted)
{
    // The first set has no prediction flag, so none may be read for it. The length of a predicted
    // set depends on the set it refers to, which isn't kept, so the walk can't go on.
    if (mayBePredicted && bits.ReadFlag()) return bits.Fail(ReadError::Unsupported);
    const uint64_t negativePictures = bits.ReadUE();
    // Summed in 64 bits, as two large 32-bit counts could wrap round to a small one.
    const uint64_t pictures = negativePictures + bits.ReadUE();
    for (uint64_t i = 0; i < pictures && bits.IsGood(); ++i) {
        bits.ReadUE();
        bits.ReadFlag();
    }
}

void ReadLongTermPictures(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.num_long_term_ref_pics_sps = bits.ReadUE();
    // Limited first, so that a huge width is refused instead of wrapping round to a small one.
    const uint32_t width =
        std::min(sps.log2_max_pic_order_cnt_lsb_minus4, BaseImpl::kMaxBitCount) + kLeastOrderCountBits;
    // The count is whatever the stream states. IsGood ends the loop once reading has failed, and
    // entries after the fourth are read but not kept.
    for (uint32_t i = 0; i < sps.num_long_term_ref_pics_sps && bits.IsGood(); ++i) {
        const HEVCLongTermPicture picture{bits.ReadBits(width), bits.ReadFlag()};
        if (i < sps.longTermPictures.size()) sps.longTermPictures[i] = picture;
    }
}

void ReadHEVCUsability(BaseImpl& bits, HEVCVideoUsability& vui)
{
    vui.ReadSignalInfo(bits);
    vui.neutral_chroma_indication_flag = bits.ReadFlag();
    vui.field_seq_flag = bits.ReadFlag();
    vui.frame_field_info_present_flag = bits.ReadFlag();
    vui.default_display_window_flag = bits.ReadFlag();
    if (vui.default_display_window_flag) vui.defaultDisplayWindow.Read(bits);
}

void ReadReferencesAndUsability(BaseImpl& bits, HEVCSequenceInfo& sps)
{
    sps.num_short_term_ref_pic_sets = bits.ReadUE();
    for (uint32_t i = 0; i < sps.num_short_term_ref_pic_sets && bits.IsGood(); ++i)
        SkipShortTermSet(bits, i > 0);
    // After a failed set the position of the next field is unknown, so the remaining fields are
    // left at 0.
    if (!bits.IsGood()) return;

    sps.long_term_ref_pics_present_flag = bits.ReadFlag();
    if (sps.long_term_ref_pics_present_flag) ReadLongTermPictures(bits, sps);
    sps.sps_temporal_mvp_enabled_flag = bits.ReadFlag();
    sps.strong_intra_smoothing_enabled_flag = bits.ReadFlag();
    sps.vui_parameters_present_flag = bits.ReadFlag();
    if (sps.vui_parameters_present_flag) ReadHEVCUsability(bits, sps.vui);
}

} // namespace

bool HEVCParser::Impl::ParseSPS()
{
    // Conditional fields are written only when present; without this reset they would keep values
    // from an earlier parse.
    mInfo = {};
    mInfo.sps_video_parameter_set_id = ReadBits(4);
    mInfo.sps_max_sub_layers_minus1 = ReadBits(3);
    mInfo.sps_temporal_id_nesting_flag = ReadFlag();
    ReadProfileTierLevel(*this, mInfo);
    mInfo.sps_seq_parameter_set_id = ReadUE();
    ReadPictureFormat(*this, mInfo);
    ReadOrdering(*this, mInfo);
    ReadBlockSizes(*this, mInfo);
    ReadScalingLists(*this, mInfo);
    ReadCodingTools(*this, mInfo);
    ReadReferencesAndUsability(*this, mInfo);
    // The helpers return nothing, so a failure in one of them surfaces here. The fields read
    // before it stay in mInfo.
    mInfo.valid = IsGood();
    return mInfo.valid;
}

uint32_t HEVCSequenceInfo::GetCroppedWidth() const
{
    if (!conformance_window_flag) return 0;
    return conformanceWindow.CropWidth(pic_width_in_luma_samples, SubWidthC(chroma_format_idc));
}

uint32_t HEVCSequenceInfo::GetCroppedHeight() const
{
    if (!conformance_window_flag) return 0;
    // Offsets count in chroma units: a 4:2:0 height of 1088 with a bottom offset of 4 gives 1088 -
    // 2 * 4 = 1080. For 4:2:2 the unit is 2 across but 1 down.
    return conformanceWindow.CropHeight(pic_height_in_luma_samples, SubHeightC(chroma_format_idc));
}

} // namespace BitstreamUtils
