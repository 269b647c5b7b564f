/*
 * Reads the fields of an H.264 sequence parameter set in stream order and derives picture size,
 * rates and bit depth from them. The reading helpers share one bit reader, and each field must be
 * consumed exactly, since a skipped or extra bit shifts all that follow. ParseSPS runs the helpers
 * in turn and sets the valid flag last. The derived getters test that flag, so values from a
 * half-read set don't reach their results. A slice header is parsed separately and kept beside the
 * parameter set.
 */
#include "H264Parser.h"

#include <boost/rational.hpp>

#include <algorithm>

namespace BitstreamUtils {

namespace {

constexpr std::array<uint32_t, 9> kProfilesWithChromaBlock{100, 110, 122, 244, 44, 83, 86, 118, 128};
constexpr uint64_t kMacroblockSize = 16;
constexpr uint32_t kFixedCropUnit = 2;
constexpr uint32_t kLeastBitDepth = 8;
constexpr uint32_t kBitRateBaseShift = 6;
constexpr size_t kLumaScalingLists8x8 = 2;

enum PictureOrderCountType : uint32_t { kExplicitOrder = 0, kCyclicOrder = 1 };

template <size_t Size>
void ReadH264ScalingList(BaseImpl& bits, H264ScalingList<Size>& list)
{
    list.seq_scaling_list_present_flag = bits.ReadFlag();
    if (!list.seq_scaling_list_present_flag) return;

    uint32_t last = kFirstScale;
    uint32_t next = kFirstScale;
    for (size_t i = 0; i < Size && bits.IsGood(); ++i) {
        // Once the next scale is 0 no more deltas are read, and the remaining entries repeat the
        // last scale. A 0 at the very first entry selects the default matrix instead, so the
        // entries then don't describe the list.
        if (next != 0) next = NextScale(last, bits.ReadSE());
        if (i == 0) list.useDefaultScalingMatrixFlag = next == 0;
        if (next != 0) last = next;
        list.entries[i] = static_cast<uint8_t>(last);
    }
}

void ReadChromaBlock(BaseImpl& bits, H264SequenceInfo& sps)
{
    sps.chroma_format_idc = bits.ReadUE();
    const bool is444 = sps.chroma_format_idc == kChroma444;
    if (is444) sps.separate_colour_plane_flag = bits.ReadFlag();
    sps.bit_depth_luma_minus8 = bits.ReadUE();
    sps.bit_depth_chroma_minus8 = bits.ReadUE();
    sps.qpprime_y_zero_transform_bypass_flag = bits.ReadFlag();
    sps.seq_scaling_matrix_present_flag = bits.ReadFlag();
    if (!sps.seq_scaling_matrix_present_flag) return;

    for (auto& list : sps.scalingLists4x4)
        ReadH264ScalingList(bits, list);
    // Only 4:4:4 carries 8x8 lists for chroma: six in all, against two for the other formats.
    const size_t largeLists = is444 ? sps.scalingLists8x8.size() : kLumaScalingLists8x8;
    for (size_t i = 0; i < largeLists; ++i)
        ReadH264ScalingList(bits, sps.scalingLists8x8[i]);
}

void ReadProfile(BaseImpl& bits, H264SequenceInfo& sps)
{
    sps.profile_idc = bits.ReadBits(8);
    // The six flags and the two skipped bits make up one byte, which leaves level_idc
    // byte-aligned.
    for (bool& flag : sps.constraint_set_flags)
        flag = bits.ReadFlag();
    bits.SkipBits(2);
    sps.level_idc = bits.ReadBits(8);
    sps.seq_parameter_set_id = bits.ReadUE();
    // Only these profiles carry the chroma fields. For others they stay 0, which ChromaArrayType
    // must not take for monochrome.
    sps.hasChromaBlock = std::ranges::count(kProfilesWithChromaBlock, sps.profile_idc) > 0;
    if (sps.hasChromaBlock) ReadChromaBlock(bits, sps);
}

void ReadPictureOrder(BaseImpl& bits, H264SequenceInfo& sps)
{
    sps.log2_max_frame_num_minus4 = bits.ReadUE();
    sps.pic_order_cnt_type = bits.ReadUE();
    if (sps.pic_order_cnt_type == kExplicitOrder) sps.log2_max_pic_order_cnt_lsb_minus4 = bits.ReadUE();
    // The remaining fields belong to the cyclic type alone.
    if (sps.pic_order_cnt_type != kCyclicOrder) return;

    sps.delta_pic_order_always_zero_flag = bits.ReadFlag();
    sps.offset_for_non_ref_pic = bits.ReadSE();
    sps.offset_for_top_to_bottom_field = bits.ReadSE();
    sps.num_ref_frames_in_pic_order_cnt_cycle = bits.ReadUE();
    // The stated count comes from the stream, so it is limited to the array's 255 entries before
    // anything is stored.
    const size_t count =
        std::min<size_t>(sps.num_ref_frames_in_pic_order_cnt_cycle, sps.offset_for_ref_frame.size());
    for (size_t i = 0; i < count && bits.IsGood(); ++i)
        sps.offset_for_ref_frame[i] = bits.ReadSE();
}

void ReadFrameLayout(BaseImpl& bits, H264SequenceInfo& sps)
{
    sps.max_num_ref_frames = bits.ReadUE();
    sps.gaps_in_frame_num_value_allowed_flag = bits.ReadFlag();
    sps.pic_width_in_mbs_minus1 = bits.ReadUE();
    sps.pic_height_in_map_units_minus1 = bits.ReadUE();
    sps.frame_mbs_only_flag = bits.ReadFlag();
    // A set that allows only frame macroblocks leaves this flag out, so reading it regardless
    // would shift the rest.
    if (!sps.frame_mbs_only_flag) sps.mb_adaptive_frame_field_flag = bits.ReadFlag();
    sps.direct_8x8_inference_flag = bits.ReadFlag();
    sps.frame_cropping_flag = bits.ReadFlag();
    if (sps.frame_cropping_flag) sps.frameCrop.Read(bits);
}

void ReadHRD(BaseImpl& bits, H264HRDParameters& hrd)
{
    // ReadUE gives at most 2^32 - 2, so adding 1 can't wrap.
    hrd.scheduleCount = bits.ReadUE() + 1;
    hrd.bit_rate_scale = bits.ReadBits(4);
    hrd.cpb_size_scale = bits.ReadBits(4);
    const size_t count = std::min<size_t>(hrd.scheduleCount, hrd.schedules.size());
    for (size_t i = 0; i < count && bits.IsGood(); ++i)
        hrd.schedules[i] = {bits.ReadUE(), bits.ReadUE(), bits.ReadFlag()};
    hrd.initial_cpb_removal_delay_length_minus1 = bits.ReadBits(5);
    hrd.cpb_removal_delay_length_minus1 = bits.ReadBits(5);
    hrd.dpb_output_delay_length_minus1 = bits.ReadBits(5);
    hrd.time_offset_length = bits.ReadBits(5);
}

void ReadTiming(BaseImpl& bits, H264VideoUsability& vui)
{
    vui.timing_info_present_flag = bits.ReadFlag();
    if (vui.timing_info_present_flag) {
        vui.num_units_in_tick = bits.ReadBits(32);
        vui.time_scale = bits.ReadBits(32);
        vui.fixed_frame_rate_flag = bits.ReadFlag();
    }
    vui.nal_hrd_parameters_present_flag = bits.ReadFlag();
    if (vui.nal_hrd_parameters_present_flag) ReadHRD(bits, vui.nalHRD);
    vui.vcl_hrd_parameters_present_flag = bits.ReadFlag();
    if (vui.vcl_hrd_parameters_present_flag) ReadHRD(bits, vui.vclHRD);
    // The flag is in the stream when either set of HRD parameters is, and only once for both.
    if (vui.nal_hrd_parameters_present_flag || vui.vcl_hrd_parameters_present_flag)
        vui.low_delay_hrd_flag = bits.ReadFlag();
}

void ReadH264Usability(BaseImpl& bits, H264VideoUsability& vui)
{
    vui.ReadSignalInfo(bits);
    ReadTiming(bits, vui);
    vui.pic_struct_present_flag = bits.ReadFlag();
    vui.bitstream_restriction_flag = bits.ReadFlag();
    if (!vui.bitstream_restriction_flag) return;

    vui.motion_vectors_over_pic_boundaries_flag = bits.ReadFlag();
    vui.max_bytes_per_pic_denom = bits.ReadUE();
    vui.max_bits_per_mb_denom = bits.ReadUE();
    vui.log2_max_mv_length_horizontal = bits.ReadUE();
    vui.log2_max_mv_length_vertical = bits.ReadUE();
    vui.max_num_reorder_frames = bits.ReadUE();
    vui.max_dec_frame_buffering = bits.ReadUE();
}

uint32_t FieldsPerMapUnit(const H264SequenceInfo& sps)
{
    // In a stream that may hold fields, a map unit covers two macroblock rows of the frame.
    return sps.frame_mbs_only_flag ? 1 : 2;
}

uint64_t CodedWidth(const H264SequenceInfo& sps)
{
    return kMacroblockSize * (uint64_t{sps.pic_width_in_mbs_minus1} + 1);
}

uint64_t CodedHeight(const H264SequenceInfo& sps)
{
    // With 1088 coded lines, pic_height_in_map_units_minus1 is 67 for frames only (16 * 1 * 68)
    // and 33 otherwise (16 * 2 * 34). The 64-bit arithmetic keeps extreme stream values from
    // wrapping.
    return kMacroblockSize * FieldsPerMapUnit(sps) * (uint64_t{sps.pic_height_in_map_units_minus1} + 1);
}

uint32_t ChromaArrayType(const H264SequenceInfo& sps)
{
    if (!sps.hasChromaBlock) return kChroma420;
    // Three separately coded planes are each treated as monochrome, whatever chroma_format_idc
    // says.
    return sps.separate_colour_plane_flag ? kMonochrome : sps.chroma_format_idc;
}

} // namespace

bool H264Parser::Impl::ParseSPS()
{
    // Everything from an earlier parameter set is cleared, so absent fields read as 0, but a slice
    // header already parsed survives.
    mInfo = {.sliceHeader = mInfo.sliceHeader};
    ReadProfile(*this, mInfo);
    ReadPictureOrder(*this, mInfo);
    ReadFrameLayout(*this, mInfo);
    mInfo.vui_parameters_present_flag = ReadFlag();
    if (mInfo.vui_parameters_present_flag) ReadH264Usability(*this, mInfo.vui);
    mInfo.valid = IsGood();
    return mInfo.valid;
}

bool H264Parser::Impl::ParseSliceHeader(ByteSpan payload)
{
    // Attaching drops any patchable bytes, so SetFullRangeFlag answers false after this until
    // ParsePatchable is called again.
    Attach(payload);
    return ParseSliceHeader();
}

bool H264Parser::Impl::ParseSliceHeader()
{
    // The braces fix the order of the three reads here too.
    const H264SliceHeader header{ReadUE(), ReadUE(), ReadUE()};
    // An error from before this call also counts as failure, and a failure discards the header
    // held so far.
    mInfo.sliceHeader = IsGood() ? std::optional(header) : std::nullopt;
    return IsGood();
}

uint32_t H264SequenceInfo::GetBitDepth() const
{
    // Two fields of 2 give 10 bits.
    return valid && bit_depth_luma_minus8 == bit_depth_chroma_minus8 ? bit_depth_luma_minus8 + kLeastBitDepth
                                                                     : 0;
}

uint32_t H264SequenceInfo::GetCroppedWidth() const
{
    return HasCropping() ? frameCrop.CropWidth(CodedWidth(*this), kFixedCropUnit) : 0;
}

uint32_t H264SequenceInfo::GetCroppedHeight() const
{
    return HasCropping() ? frameCrop.CropHeight(CodedHeight(*this), kFixedCropUnit) : 0;
}

PictureSize H264SequenceInfo::GetDisplaySize() const
{
    if (!valid) return {};
    const uint32_t chroma = ChromaArrayType(*this);
    // Vertical offsets count chroma rows of a map unit, so the unit doubles when fields are
    // allowed. For 4:2:0 it is then 4, and a bottom offset of 2 takes 1088 lines down to 1080.
    return {frameCrop.CropWidth(CodedWidth(*this), SubWidthC(chroma)),
            frameCrop.CropHeight(CodedHeight(*this), SubHeightC(chroma) * FieldsPerMapUnit(*this))};
}

std::optional<PictureRate> H264SequenceInfo::GetFrameRate() const
{
    if (!valid || !vui.timing_info_present_flag) return std::nullopt;
    // A tick is one field. The terms are reduced in 64 bits, where changing a sign can't overflow.
    const boost::rational<int64_t> rate(static_cast<int32_t>(vui.time_scale),
                                        static_cast<int32_t>(2 * vui.num_units_in_tick));
    // A time scale of 60000 with 1001 units in a tick gives 60000/2002, which reduces to
    // 30000/1001.
    return PictureRate{static_cast<int32_t>(rate.numerator()), static_cast<int32_t>(rate.denominator())};
}

uint32_t H264SequenceInfo::GetHRDBitRate() const
{
    if (!valid || !vui.nal_hrd_parameters_present_flag) return 0;
    // The rate is a multiple of 64 before scaling: a stored 140619 with scale 0 gives 140620 * 64
    // = 8,999,680.
    return (vui.nalHRD.schedules[0].bit_rate_value_minus1 + 1)
           << (kBitRateBaseShift + vui.nalHRD.bit_rate_scale);
}

} // namespace BitstreamUtils
