// H.264 sequence and picture parameter set parser exported by the display
// bridge. Input is the raw parameter set after its one-byte NAL unit header;
// emulation-prevention bytes are removed from a private copy, so the
// caller's buffer is never changed. All fields are 32-bit integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Callers fill data and buf_size and keep ownership of the bytes. The parser works on its own copy
// of this struct, so total_bit and the position are not updated in the caller's.
struct bit_context {
    uint8_t* data;        // the parameter set's bytes
    int32_t buf_size;     // number of bytes
    int32_t bit_pos;      // next bit to read, from bit 7 of byte 0; callers set 0
    int32_t total_bit;    // set by the parser
    int32_t bit_in_byte;  // bit_pos modulo 8; callers set 0
};
// Eight bytes of pointer and four 32-bit fields make 24, so this header compiles only where
// pointers are 8 bytes wide. The asserts below fix the layout that callers see; a field inserted
// or resized fails the build.
static_assert(sizeof(bit_context) == 24);
static_assert(offsetof(bit_context, buf_size) == 8);
static_assert(offsetof(bit_context, bit_pos) == 12);
static_assert(offsetof(bit_context, total_bit) == 16);
static_assert(offsetof(bit_context, bit_in_byte) == 20);

// Each present flag guards the fields after it. Fields that were not coded are 0, because the
// whole sequence record is cleared before parsing.
struct vui_parameters {
    int32_t aspect_ratio_info_present_flag;
    int32_t aspect_ratio_idc;
    int32_t sar_width;
    int32_t sar_height;
    int32_t overscan_info_present_flag;
    int32_t overscan_appropriate_flag;
    int32_t video_signal_type_present_flag;
    int32_t video_format;
    int32_t video_full_range_flag;
    int32_t colour_description_present_flag;
    int32_t colour_primaries;
    int32_t transfer_characteristics;
    int32_t matrix_coefficients;
    int32_t chroma_loc_info_present_flag;
    int32_t chroma_sample_loc_type_top_field;
    int32_t chroma_sample_loc_type_bottom_field;
    int32_t timing_info_present_flag;
    // Unsigned because both timing values are full 32-bit fields. A frame spans two ticks: 1 and
    // 50 mean 25 frames a second.
    uint32_t num_units_in_tick;
    uint32_t time_scale;
    int32_t fixed_frame_rate_flag;
    int32_t nal_hrd_parameters_present_flag;
    // One set of decoder buffer fields: a VCL set overwrites the NAL set.
    int32_t cpb_cnt_minus1;
    int32_t bit_rate_scale;
    int32_t cpb_size_scale;
    // Room for 16 schedules, but cpb_cnt_minus1 keeps the coded count, which can be larger; code
    // that walks these arrays must stop at 16.
    int32_t bit_rate_value_minus1[16];
    int32_t cpb_size_value_minus1[16];
    int32_t cbr_flag[16];
    int32_t initial_cpb_removal_delay_length_minus1;
    int32_t cpb_removal_delay_length_minus1;
    int32_t dpb_output_delay_length_minus1;
    int32_t time_offset_length;
    int32_t vcl_hrd_parameters_present_flag;
    int32_t low_delay_hrd_flag;
    int32_t pic_struct_present_flag;
    int32_t bitstream_restriction_flag;
    int32_t motion_vectors_over_pic_boundaries_flag;
    int32_t max_bytes_per_pic_denom;
    int32_t max_bits_per_mb_denom;
    int32_t log2_max_mv_length_horizontal;
    int32_t log2_max_mv_length_vertical;
    int32_t max_num_reorder_frames;
    int32_t max_dec_frame_buffering;
};
// 87 fields of 4 bytes. The size also fixes the end of sps_parameters, whose last member this is.
static_assert(sizeof(vui_parameters) == 348);
static_assert(offsetof(vui_parameters, timing_info_present_flag) == 64);
static_assert(offsetof(vui_parameters, num_units_in_tick) == 68);
static_assert(offsetof(vui_parameters, cpb_cnt_minus1) == 84);
static_assert(offsetof(vui_parameters, bit_rate_value_minus1) == 96);
static_assert(offsetof(vui_parameters, cpb_size_value_minus1) == 160);
static_assert(offsetof(vui_parameters, cbr_flag) == 224);
static_assert(offsetof(vui_parameters, initial_cpb_removal_delay_length_minus1) == 288);
static_assert(offsetof(vui_parameters, vcl_hrd_parameters_present_flag) == 304);
static_assert(offsetof(vui_parameters, bitstream_restriction_flag) == 316);
static_assert(offsetof(vui_parameters, max_dec_frame_buffering) == 344);

// Values are stored as coded: names ending in minus1, minus8 and the like still need their offset
// added. The contents are reliable only after the parser returned 0.
struct sps_parameters {
    int32_t profile_idc;
    int32_t constraint_set0_flag;
    int32_t constraint_set1_flag;
    int32_t constraint_set2_flag;
    int32_t constraint_set3_flag;
    int32_t reserved_zero_4bits;
    int32_t level_idc;
    int32_t seq_parameter_set_id;
    int32_t chroma_format_idc;
    int32_t separate_colour_plane_flag;
    int32_t bit_depth_luma_minus8;
    int32_t bit_depth_chroma_minus8;
    int32_t qpprime_y_zero_transform_bypass_flag;
    int32_t seq_scaling_matrix_present_flag;
    // Entries 0 to 5 belong to the 4x4 lists and 6 to 11 to the 8x8 lists. Only the first 8 are
    // read unless chroma_format_idc is 3.
    int32_t seq_scaling_list_present_flag[12];
    // 1 means that the stream asked for the default matrix. The matching list then holds 8 in
    // every entry, so a user of the record has to substitute the default itself.
    int32_t UseDefaultScalingMatrix4x4Flag[6];
    int32_t UseDefaultScalingMatrix8x8Flag[6];
    // Entries are in the order they were coded, not rearranged into rows and columns. A list whose
    // present flag is 0 is all zeros.
    int32_t ScalingList4x4[6][16];
    int32_t ScalingList8x8[6][64];
    int32_t log2_max_frame_num_minus4;
    int32_t pic_order_cnt_type;
    int32_t log2_max_pic_order_cnt_lsb_minus4;
    int32_t delta_pic_order_always_zero_flag;
    int32_t offset_for_non_ref_pic;
    int32_t offset_for_top_to_bottom_field;
    int32_t num_ref_frames_in_pic_order_cnt_cycle;
    // Holds the first 16 offsets, while num_ref_frames_in_pic_order_cnt_cycle can state more;
    // bound any loop over it by both.
    int32_t offset_for_ref_frame[16];
    int32_t max_num_ref_frames;
    int32_t gaps_in_frame_num_value_allowed_flag;
    // Macroblocks are 16 pixels wide, so 119 here means (119 + 1) * 16 = 1920.
    int32_t pic_width_in_mbs_minus1;
    int32_t pic_height_in_map_units_minus1;
    int32_t frame_mbs_only_flag;
    int32_t mb_adaptive_frame_field_flag;
    int32_t direct_8x8_inference_flag;
    int32_t frame_cropping_flag;
    // Coded crop units, not pixels; the scale depends on the chroma format and on
    // frame_mbs_only_flag.
    int32_t frame_crop_left_offset;
    int32_t frame_crop_right_offset;
    int32_t frame_crop_top_offset;
    int32_t frame_crop_bottom_offset;
    int32_t vui_parameters_present_flag;
    // All zeros when vui_parameters_present_flag is 0.
    vui_parameters vui;        // vui_parameters()
};
// The vui member starts at 2216 and takes 348 bytes, which gives 2564; a change in vui_parameters
// must be matched here.
static_assert(sizeof(sps_parameters) == 2564);
static_assert(offsetof(sps_parameters, seq_scaling_list_present_flag) == 56);
static_assert(offsetof(sps_parameters, UseDefaultScalingMatrix4x4Flag) == 104);
static_assert(offsetof(sps_parameters, UseDefaultScalingMatrix8x8Flag) == 128);
static_assert(offsetof(sps_parameters, ScalingList4x4) == 152);
static_assert(offsetof(sps_parameters, ScalingList8x8) == 536);
static_assert(offsetof(sps_parameters, log2_max_frame_num_minus4) == 2072);
static_assert(offsetof(sps_parameters, offset_for_ref_frame) == 2100);
static_assert(offsetof(sps_parameters, max_num_ref_frames) == 2164);
static_assert(offsetof(sps_parameters, pic_width_in_mbs_minus1) == 2172);
static_assert(offsetof(sps_parameters, frame_mbs_only_flag) == 2180);
static_assert(offsetof(sps_parameters, frame_cropping_flag) == 2192);
static_assert(offsetof(sps_parameters, vui_parameters_present_flag) == 2212);
static_assert(offsetof(sps_parameters, vui) == 2216);

// The slice group fields are filled only for the map type they belong to; the rest stay 0, as do
// optional trailing fields that were not coded.
struct pps_parameters {
    int32_t pic_parameter_set_id;
    int32_t seq_parameter_set_id;
    int32_t entropy_coding_mode_flag;
    int32_t bottom_field_pic_order_in_frame_present_flag;
    int32_t num_slice_groups_minus1;
    int32_t slice_group_map_type;
    // Only the first 32 entries of this and the other slice group arrays are kept, even when the
    // stream codes more.
    int32_t run_length_minus1[32];
    int32_t top_left[32];
    int32_t bottom_right[32];
    int32_t slice_group_change_direction_flag;
    int32_t slice_group_change_rate_minus1;
    int32_t pic_size_in_map_units_minus1;
    // One entry per map unit, so for most picture sizes this is just the start of the map;
    // pic_size_in_map_units_minus1 still gives the full coded count.
    int32_t slice_group_id[32];
    int32_t num_ref_idx_l0_default_active_minus1;
    int32_t num_ref_idx_l1_default_active_minus1;
    int32_t weighted_pred_flag;
    int32_t weighted_bipred_idc;
    int32_t pic_init_qp_minus26;
    int32_t pic_init_qs_minus26;
    int32_t chroma_qp_index_offset;
    int32_t deblocking_filter_control_present_flag;
    int32_t constrained_intra_pred_flag;
    int32_t redundant_pic_cnt_present_flag;
    int32_t transform_8x8_mode_flag;
    int32_t pic_scaling_matrix_present_flag;
    // Six flags for the 4x4 lists, then two for the 8x8 lists; the last two are read only when
    // transform_8x8_mode_flag is 1.
    int32_t pic_scaling_list_present_flag[8];
    // Padding that the parser only zeroes. It spans offsets 628 to 723 and keeps the next field at
    // 724.
    int32_t reserved628[24];
    int32_t second_chroma_qp_index_offset;
    int32_t UseDefaultScalingMatrix4x4Flag[6];
    int32_t UseDefaultScalingMatrix8x8Flag[2];
    // Also only zeroed; its 16 bytes from offset 760 place the scaling lists at 776.
    int32_t reserved760[4];
    int32_t ScalingList4x4[6][16];
    int32_t ScalingList8x8[2][64];
};
// The 4x4 lists take 384 bytes from 776, the 8x8 lists 512 bytes from 1160, ending at 1672.
static_assert(sizeof(pps_parameters) == 1672);
static_assert(offsetof(pps_parameters, run_length_minus1) == 24);
static_assert(offsetof(pps_parameters, top_left) == 152);
static_assert(offsetof(pps_parameters, bottom_right) == 280);
static_assert(offsetof(pps_parameters, slice_group_change_direction_flag) == 408);
static_assert(offsetof(pps_parameters, slice_group_id) == 420);
static_assert(offsetof(pps_parameters, num_ref_idx_l0_default_active_minus1) == 548);
static_assert(offsetof(pps_parameters, weighted_bipred_idc) == 560);
static_assert(offsetof(pps_parameters, transform_8x8_mode_flag) == 588);
static_assert(offsetof(pps_parameters, pic_scaling_list_present_flag) == 596);
static_assert(offsetof(pps_parameters, second_chroma_qp_index_offset) == 724);
static_assert(offsetof(pps_parameters, UseDefaultScalingMatrix4x4Flag) == 728);
static_assert(offsetof(pps_parameters, UseDefaultScalingMatrix8x8Flag) == 752);
static_assert(offsetof(pps_parameters, ScalingList4x4) == 776);
static_assert(offsetof(pps_parameters, ScalingList8x8) == 1160);

extern "C" {

// 0 parsed; -1 for a null argument, a failed copy, or a parameter set that
// ends early or holds an Exp-Golomb code longer than 32 bits.
int h264dec_seq_parameter_set(bit_context* context, sps_parameters* sps);
// Parsed on its own: seq_parameter_set_id is stored but not looked up, so pairing it with a
// sequence set is up to the caller.
int h264dec_picture_parameter_set(bit_context* context, pps_parameters* pps);
// Sizes from the macroblock counts; cropping is not applied. Counts whose
// size does not fit an int give 0.
int h264_get_width(sps_parameters* sps);
// Doubled when frame_mbs_only_flag is 0. A 1080-line picture typically reports 1088, because its
// height is coded in whole macroblocks.
int h264_get_height(sps_parameters* sps);
// Returns frame_mbs_only_flag: 1 when every picture is coded as a frame, 0 when fields may occur,
// and also 0 for a null argument.
int h264_get_format(sps_parameters* sps);
// The rate code (1 23, 2 24, 3 25, 4 29, 5 30, 6 50, 7 59, 8 60, 10 6,
// 11 8, 12 12, 13 15, 14 10 frames a second; 0 other); writes *fps only when
// the sequence parameter set carries timing information.
int h264_get_framerate(float* fps, sps_parameters* sps);
// Copies length bytes reversing each group of 4; dst holds length rounded up
// to a multiple of 4.
int memcpy_sps_data(char* dst, const char* src, int length);

} // extern "C"
