/*
 * Decodes H.264 sequence and picture parameter sets into flat integer records, and derives picture
 * size, frame rate and frame coding from a sequence record. Each parse zeroes the caller's record,
 * builds a private copy without emulation-prevention bytes, then reads the fields in bitstream
 * order. All reads advance one shared bit position, so a field added, dropped or moved shifts
 * everything after it. Reads past the end give 0 and set a sticky flag, which the loops test and
 * the exported parsers turn into -1. The size and rate functions expect a record that was parsed
 * successfully.
 */
#include "sps_pps.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Bit 0 set: error lines go to standard error.
int rpt_lvl = 1;

// A macro rather than a function so that __LINE__ names the failing check; the do/while wrapper
// makes it a single statement after an if without braces.
#define SPS_PPS_ERROR(message)                                                   \
    do {                                                                         \
        if (rpt_lvl & 1)                                                         \
            std::fprintf(stderr, "\"%s\" line %d [err]: %s\n", __FILE__, __LINE__, message); \
    } while (0)

// The private copy: a bit context over de-emulated bytes, and whether a read
// ran past their end (the parse then fails).
struct reader {
    // Here data points to a malloc block owned by the reader, not to the caller's bytes.
    bit_context context;
    // Once set it is not cleared, so one test after the last field covers every read before it.
    bool overrun;
};

// Declared ahead because ReaderFree calls it before its definition.
void get_bit_context_free(reader* copy);

// Frees the byte copy along with the struct; the default deleter would release only the struct and
// leak the bytes.
struct ReaderFree {
    void operator()(reader* copy) const { get_bit_context_free(copy); }
};
using ReaderPtr = std::unique_ptr<reader, ReaderFree>;

// Returns an owned reader at bit 0, or null when the source is invalid or memory runs out. The
// source's own bit_pos, total_bit and bit_in_byte are not used.
ReaderPtr de_emulation_prevention(const bit_context* source)
{
    // A null data pointer is accepted with a size of 0; the result is then an empty reader, whose
    // first read sets overrun.
    if (source == nullptr || (source->data == nullptr && source->buf_size > 0) || source->buf_size < 0) {
        SPS_PPS_ERROR("NULL ptr");
        return nullptr;
    }
    // This also copies the caller's data pointer. It must be replaced before any return, or the
    // deleter would free the caller's buffer.
    ReaderPtr copy(new (std::nothrow) reader{*source, false});
    if (!copy) {
        SPS_PPS_ERROR("NULL ptr ");
        return nullptr;
    }
    std::printf("fun = %s line = %d ptr->buf_size=%d \n", __FUNCTION__, __LINE__, source->buf_size);
    size_t size = static_cast<size_t>(source->buf_size);
    // At least one byte is requested because malloc(0) may return null, which would look like a
    // failure. The copy can only shrink, so the source size is enough. On failure data becomes
    // null, which free accepts.
    copy->context.data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (copy->context.data == nullptr) {
        SPS_PPS_ERROR("NULL ptr ");
        return nullptr;
    }
    // An emulation-prevention byte is a 03 after two zero bytes of the
    // payload; the zero count starts again after it.
    size_t out = 0;
    // Counts consecutive zero bytes in the source: 00 00 03 01 becomes 00 00 01, while 00 03 stays
    // as it is because only one zero precedes the 03.
    int zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        uint8_t byte = source->data[i];
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        copy->context.data[out++] = byte;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    // The sizes come from the bytes kept, not from the source size, so the end-of-data checks stop
    // before the unwritten tail of the block.
    copy->context.buf_size = static_cast<int32_t>(out);
    copy->context.total_bit = static_cast<int32_t>(out * 8);
    // Bit positions of the source do not map onto the de-emulated bytes, and
    // a stray caller value would read outside them.
    copy->context.bit_pos = 0;
    copy->context.bit_in_byte = 0;
    return copy;
}

// Accepts null and a reader whose data is null, so it also cleans up after a failed allocation.
void get_bit_context_free(reader* copy)
{
    if (copy == nullptr)
        return;
    std::free(copy->context.data);
    delete copy;
}

// Unread bits, never negative, so callers can use the result directly as a read length.
int bits_left(const reader* r)
{
    int left = r->context.total_bit - r->context.bit_pos;
    return left > 0 ? left : 0;
}

// Reads most significant bit first. At the end of the data it returns 0 and sets overrun without
// moving, so a caller cannot tell a real 0 from a missing bit except by that flag.
uint32_t get_1bit(reader* r)
{
    if (r == nullptr) {
        SPS_PPS_ERROR("NULL pointer");
        return 0;
    }
    if (bits_left(r) < 1) {
        r->overrun = true;
        return 0;
    }
    bit_context& c = r->context;
    // For bit_pos 10 this takes byte 1 and shifts it right by 5, giving the third bit from the
    // top.
    uint32_t bit = (c.data[c.bit_pos >> 3] >> (7 - (c.bit_pos & 7))) & 1u;
    ++c.bit_pos;
    c.bit_in_byte = c.bit_pos % 8;
    return bit;
}

// Reads up to 32 bits as an unsigned number, first bit highest: 1, 0, 1 gives 5. A length of 0
// reads nothing and gives 0.
uint32_t get_bits(reader* r, int n)
{
    if (r == nullptr) {
        SPS_PPS_ERROR("NULL pointer");
        return 0;
    }
    if (n > 32)
        n = 32;
    // A read longer than the data takes the bits that remain and marks the overrun, so the value
    // returned then is not a usable field.
    if (n > bits_left(r)) {
        r->overrun = true;
        n = bits_left(r);
    }
    uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 1) | get_1bit(r);
    return static_cast<uint32_t>(value);
}

// Exp-Golomb code number; a prefix of more than 31 zeros has no 32-bit
// value and marks the data as malformed.
uint32_t parse_codenum(reader* r)
{
    int leadingZeroBits = 0;
    // The end of the data also reads as 0, so overrun has to be tested here to tell it from a
    // longer prefix. Exactly 31 zeros are still accepted; the 32nd sets the flag.
    while (get_1bit(r) == 0) {
        if (r->overrun || leadingZeroBits >= 31) {
            r->overrun = true;
            return 0;
        }
        ++leadingZeroBits;
    }
    if (leadingZeroBits == 0)
        return 0;
    // For the bits 00101 there are two leading zeros and the suffix 01, so the result is 4 - 1 + 1
    // = 4. The largest result, with 31 zeros, is 4294967294, so adding 1 to a code number in 32
    // unsigned bits cannot wrap.
    uint64_t value = (uint64_t{1} << leadingZeroBits) - 1 + get_bits(r, leadingZeroBits);
    return static_cast<uint32_t>(value);
}

// Code numbers above INT32_MAX come out negative. Loops that use such a field as a count cast it
// back to uint32_t first.
int32_t parse_ue(reader* r)
{
    return static_cast<int32_t>(parse_codenum(r));
}

// Maps code numbers 1, 2, 3, 4 to 1, -1, 2, -2, and 0 to 0. The largest code number gives
// -2147483647, so the negation cannot overflow.
int32_t parse_se(reader* r)
{
    uint32_t k = parse_codenum(r);
    if (k & 1u)
        return static_cast<int32_t>((k + 1) / 2);
    return -static_cast<int32_t>(k / 2);
}

// One scaling list (7.3.2.1.1.1).
void scaling_list(reader* r, int32_t* list, int size, int32_t* useDefault)
{
    // Both scales start at 8, so the first delta is relative to 8: a delta of 2 makes the first
    // entry 10.
    int32_t lastScale = 8;
    int32_t nextScale = 8;
    for (int j = 0; j < size && !r->overrun; ++j) {
        // Once the next scale is 0 no more deltas are read, and the rest of the list repeats the
        // last scale.
        if (nextScale != 0) {
            int32_t delta = parse_se(r);
            // The sum is made in 64 bits because a delta can be near the 32-bit limits. C++
            // remainders keep the sign, so a strongly negative delta leaves a negative result that
            // is then lifted into 0 to 255.
            nextScale = static_cast<int32_t>((static_cast<int64_t>(lastScale) + delta + 256) % 256);
            if (nextScale < 0)
                nextScale += 256;
            *useDefault = (j == 0 && nextScale == 0) ? 1 : 0;
        }
        // If the very first delta gives 0 (a delta of -8), the list is filled with 8 and the
        // default flag stays 1, since the block that writes it is not entered again.
        list[j] = nextScale == 0 ? lastScale : nextScale;
        lastScale = list[j];
    }
}

// The first six lists have 16 entries, the later ones 64. lists8x8 is the number of 64-entry slots
// in the caller's record and keeps writes inside it: 6 for a sequence record, 2 for a picture
// record.
void scaling_lists(reader* r, int count, int32_t* present, int32_t (*list4x4)[16], int32_t* default4x4,
                   int32_t (*list8x8)[64], int32_t* default8x8, int lists8x8)
{
    for (int i = 0; i < count && !r->overrun; ++i) {
        present[i] = static_cast<int32_t>(get_1bit(r));
        // An absent list leaves its entries and default flag at 0; no fallback matrix is filled in
        // here.
        if (!present[i])
            continue;
        if (i < 6)
            scaling_list(r, list4x4[i], 16, &default4x4[i]);
        else if (i - 6 < lists8x8)
            scaling_list(r, list8x8[i - 6], 64, &default8x8[i - 6]);
    }
}

// Called for the NAL set and again for the VCL set, both with the same destination fields. The
// second call must still be made in full to move past its bits.
void hrd_parameters(reader* r, vui_parameters* vui)
{
    vui->cpb_cnt_minus1 = parse_ue(r);
    vui->bit_rate_scale = static_cast<int32_t>(get_bits(r, 4));
    vui->cpb_size_scale = static_cast<int32_t>(get_bits(r, 4));
    // Schedules beyond the record's 16 slots are read and not kept.
    uint32_t count = static_cast<uint32_t>(vui->cpb_cnt_minus1) + 1;
    // Each pass reads at least three bits, so an absurd schedule count ends at the overrun flag
    // instead of looping through billions of entries.
    for (uint32_t i = 0; i < count && !r->overrun; ++i) {
        int32_t bitRate = parse_ue(r);
        int32_t cpbSize = parse_ue(r);
        int32_t cbr = static_cast<int32_t>(get_1bit(r));
        if (i < 16) {
            vui->bit_rate_value_minus1[i] = bitRate;
            vui->cpb_size_value_minus1[i] = cpbSize;
            vui->cbr_flag[i] = cbr;
        }
    }
    vui->initial_cpb_removal_delay_length_minus1 = static_cast<int32_t>(get_bits(r, 5));
    vui->cpb_removal_delay_length_minus1 = static_cast<int32_t>(get_bits(r, 5));
    vui->dpb_output_delay_length_minus1 = static_cast<int32_t>(get_bits(r, 5));
    vui->time_offset_length = static_cast<int32_t>(get_bits(r, 5));
}

// Returns -1 only for null arguments. Data that runs out is reported through the reader's overrun
// flag, so 0 does not mean the block was complete.
int vui_parameters_set(reader* r, vui_parameters* vui)
{
    if (r == nullptr || vui == nullptr) {
        SPS_PPS_ERROR("ERR null pointer\n");
        return -1;
    }
    constexpr uint32_t kExtendedSar = 255;
    vui->aspect_ratio_info_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->aspect_ratio_info_present_flag) {
        vui->aspect_ratio_idc = static_cast<int32_t>(get_bits(r, 8));
        // Only this ratio code is followed by an explicit width and height; for other codes both
        // stay 0.
        if (static_cast<uint32_t>(vui->aspect_ratio_idc) == kExtendedSar) {
            vui->sar_width = static_cast<int32_t>(get_bits(r, 16));
            vui->sar_height = static_cast<int32_t>(get_bits(r, 16));
        }
    }
    vui->overscan_info_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->overscan_info_present_flag)
        vui->overscan_appropriate_flag = static_cast<int32_t>(get_1bit(r));
    vui->video_signal_type_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->video_signal_type_present_flag) {
        vui->video_format = static_cast<int32_t>(get_bits(r, 3));
        vui->video_full_range_flag = static_cast<int32_t>(get_1bit(r));
        vui->colour_description_present_flag = static_cast<int32_t>(get_1bit(r));
        if (vui->colour_description_present_flag) {
            vui->colour_primaries = static_cast<int32_t>(get_bits(r, 8));
            vui->transfer_characteristics = static_cast<int32_t>(get_bits(r, 8));
            vui->matrix_coefficients = static_cast<int32_t>(get_bits(r, 8));
        }
    }
    vui->chroma_loc_info_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->chroma_loc_info_present_flag) {
        vui->chroma_sample_loc_type_top_field = parse_ue(r);
        vui->chroma_sample_loc_type_bottom_field = parse_ue(r);
    }
    vui->timing_info_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->timing_info_present_flag) {
        // Kept unsigned, as both timing values use the full 32 bits.
        vui->num_units_in_tick = get_bits(r, 32);
        vui->time_scale = get_bits(r, 32);
        vui->fixed_frame_rate_flag = static_cast<int32_t>(get_1bit(r));
    }
    vui->nal_hrd_parameters_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->nal_hrd_parameters_present_flag)
        hrd_parameters(r, vui);
    vui->vcl_hrd_parameters_present_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->vcl_hrd_parameters_present_flag)
        hrd_parameters(r, vui);
    // Read once after both sets, even when both are present; it is absent when neither is.
    if (vui->nal_hrd_parameters_present_flag || vui->vcl_hrd_parameters_present_flag)
        vui->low_delay_hrd_flag = static_cast<int32_t>(get_1bit(r));
    vui->pic_struct_present_flag = static_cast<int32_t>(get_1bit(r));
    vui->bitstream_restriction_flag = static_cast<int32_t>(get_1bit(r));
    if (vui->bitstream_restriction_flag) {
        vui->motion_vectors_over_pic_boundaries_flag = static_cast<int32_t>(get_1bit(r));
        vui->max_bytes_per_pic_denom = parse_ue(r);
        vui->max_bits_per_mb_denom = parse_ue(r);
        vui->log2_max_mv_length_horizontal = parse_ue(r);
        vui->log2_max_mv_length_vertical = parse_ue(r);
        vui->max_num_reorder_frames = parse_ue(r);
        vui->max_dec_frame_buffering = parse_ue(r);
    }
    return 0;
}

// 7.2: the position lies before the rbsp_stop_one_bit, the last 1 bit.
bool more_rbsp_data(const reader* r)
{
    if (r == nullptr) {
        SPS_PPS_ERROR("NULL pointer, err");
        return false;
    }
    const bit_context& c = r->context;
    int last = c.total_bit - 1;
    while (last >= 0 && ((c.data[last >> 3] >> (7 - (last & 7))) & 1u) == 0)
        --last;
    return c.bit_pos < last;
}

// Profiles whose sequence set carries the chroma format, bit depth and scaling fields. A wrong
// answer here would misplace every field that follows.
bool has_chroma_profile(int32_t profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128:
        return true;
    default:
        return false;
    }
}

// Expects a zeroed record, because fields the data does not carry are left untouched. It has no
// result of its own; the caller checks overrun.
void parse_sps(reader* r, sps_parameters* sps)
{
    sps->profile_idc = static_cast<int32_t>(get_bits(r, 8));
    sps->constraint_set0_flag = static_cast<int32_t>(get_1bit(r));
    sps->constraint_set1_flag = static_cast<int32_t>(get_1bit(r));
    sps->constraint_set2_flag = static_cast<int32_t>(get_1bit(r));
    sps->constraint_set3_flag = static_cast<int32_t>(get_1bit(r));
    sps->reserved_zero_4bits = static_cast<int32_t>(get_bits(r, 4));
    sps->level_idc = static_cast<int32_t>(get_bits(r, 8));
    sps->seq_parameter_set_id = parse_ue(r);
    // For other profiles this block is not in the data and its fields keep 0, so a
    // chroma_format_idc of 0 can also mean that none was coded.
    if (has_chroma_profile(sps->profile_idc)) {
        sps->chroma_format_idc = parse_ue(r);
        if (sps->chroma_format_idc == 3)
            sps->separate_colour_plane_flag = static_cast<int32_t>(get_1bit(r));
        sps->bit_depth_luma_minus8 = parse_ue(r);
        sps->bit_depth_chroma_minus8 = parse_ue(r);
        sps->qpprime_y_zero_transform_bypass_flag = static_cast<int32_t>(get_1bit(r));
        sps->seq_scaling_matrix_present_flag = static_cast<int32_t>(get_1bit(r));
        if (sps->seq_scaling_matrix_present_flag) {
            // Chroma format 3 codes six 8x8 lists, 6 + 6 = 12; the others code two, 6 + 2 = 8.
            int count = sps->chroma_format_idc == 3 ? 12 : 8;
            scaling_lists(r, count, sps->seq_scaling_list_present_flag, sps->ScalingList4x4,
                          sps->UseDefaultScalingMatrix4x4Flag, sps->ScalingList8x8,
                          sps->UseDefaultScalingMatrix8x8Flag, 6);
        }
    }
    sps->log2_max_frame_num_minus4 = parse_ue(r);
    sps->pic_order_cnt_type = parse_ue(r);
    // Type 2 has no extra fields, so neither branch runs for it.
    if (sps->pic_order_cnt_type == 0) {
        sps->log2_max_pic_order_cnt_lsb_minus4 = parse_ue(r);
    } else if (sps->pic_order_cnt_type == 1) {
        sps->delta_pic_order_always_zero_flag = static_cast<int32_t>(get_1bit(r));
        sps->offset_for_non_ref_pic = parse_se(r);
        sps->offset_for_top_to_bottom_field = parse_se(r);
        sps->num_ref_frames_in_pic_order_cnt_cycle = parse_ue(r);
        // Offsets beyond the record's 16 slots are read and not kept.
        uint32_t cycle = static_cast<uint32_t>(sps->num_ref_frames_in_pic_order_cnt_cycle);
        // Every offset takes at least one bit, so an oversized count stops when the data is used
        // up. Offsets past the slots must still be read to reach the next field.
        for (uint32_t i = 0; i < cycle && !r->overrun; ++i) {
            int32_t offset = parse_se(r);
            if (i < 16)
                sps->offset_for_ref_frame[i] = offset;
        }
    }
    sps->max_num_ref_frames = parse_ue(r);
    sps->gaps_in_frame_num_value_allowed_flag = static_cast<int32_t>(get_1bit(r));
    sps->pic_width_in_mbs_minus1 = parse_ue(r);
    sps->pic_height_in_map_units_minus1 = parse_ue(r);
    sps->frame_mbs_only_flag = static_cast<int32_t>(get_1bit(r));
    // Coded only when field coding is possible; otherwise the flag keeps its 0.
    if (!sps->frame_mbs_only_flag)
        sps->mb_adaptive_frame_field_flag = static_cast<int32_t>(get_1bit(r));
    sps->direct_8x8_inference_flag = static_cast<int32_t>(get_1bit(r));
    sps->frame_cropping_flag = static_cast<int32_t>(get_1bit(r));
    if (sps->frame_cropping_flag) {
        sps->frame_crop_left_offset = parse_ue(r);
        sps->frame_crop_right_offset = parse_ue(r);
        sps->frame_crop_top_offset = parse_ue(r);
        sps->frame_crop_bottom_offset = parse_ue(r);
    }
    sps->vui_parameters_present_flag = static_cast<int32_t>(get_1bit(r));
    if (sps->vui_parameters_present_flag && !r->overrun)
        vui_parameters_set(r, &sps->vui);
}

// Bits needed to number value items: 2 gives 1, 3 gives 2, 8 gives 3. The 64-bit shift lets the
// loop end for values above 2^31 too.
int ceil_log2(uint32_t value)
{
    int bits = 0;
    while ((uint64_t{1} << bits) < value)
        ++bits;
    return bits;
}

// Called only with num_slice_groups_minus1 above 0, so groups is at least 2. Map type 1 carries no
// further data and takes the default branch.
void parse_slice_groups(reader* r, pps_parameters* pps)
{
    pps->slice_group_map_type = parse_ue(r);
    uint32_t groups = static_cast<uint32_t>(pps->num_slice_groups_minus1) + 1;
    switch (pps->slice_group_map_type) {
    case 0:
        for (uint32_t i = 0; i < groups && !r->overrun; ++i) {
            int32_t value = parse_ue(r);
            if (i < 32)
                pps->run_length_minus1[i] = value;
        }
        break;
    case 2:
        // One rectangle fewer than there are groups: three groups code two rectangles, and the
        // last group has none.
        for (uint32_t i = 0; i + 1 < groups && !r->overrun; ++i) {
            int32_t topLeft = parse_ue(r);
            int32_t bottomRight = parse_ue(r);
            if (i < 32) {
                pps->top_left[i] = topLeft;
                pps->bottom_right[i] = bottomRight;
            }
        }
        break;
    case 3:
    case 4:
    case 5:
        pps->slice_group_change_direction_flag = static_cast<int32_t>(get_1bit(r));
        pps->slice_group_change_rate_minus1 = parse_ue(r);
        break;
    case 6: {
        pps->pic_size_in_map_units_minus1 = parse_ue(r);
        // With at least two groups this is 1 or more, so each pass of the loop below consumes data
        // and a huge unit count ends at the overrun.
        int bits = ceil_log2(groups);
        uint32_t units = static_cast<uint32_t>(pps->pic_size_in_map_units_minus1) + 1;
        for (uint32_t i = 0; i < units && !r->overrun; ++i) {
            int32_t id = static_cast<int32_t>(get_bits(r, bits));
            if (i < 32)
                pps->slice_group_id[i] = id;
        }
        break;
    }
    default:
        break;
    }
}

// Like parse_sps, it relies on a zeroed record and leaves failure in the reader's overrun flag.
void parse_pps(reader* r, pps_parameters* pps)
{
    pps->pic_parameter_set_id = parse_ue(r);
    pps->seq_parameter_set_id = parse_ue(r);
    pps->entropy_coding_mode_flag = static_cast<int32_t>(get_1bit(r));
    pps->bottom_field_pic_order_in_frame_present_flag = static_cast<int32_t>(get_1bit(r));
    pps->num_slice_groups_minus1 = parse_ue(r);
    if (pps->num_slice_groups_minus1 > 0)
        parse_slice_groups(r, pps);
    pps->num_ref_idx_l0_default_active_minus1 = parse_ue(r);
    pps->num_ref_idx_l1_default_active_minus1 = parse_ue(r);
    pps->weighted_pred_flag = static_cast<int32_t>(get_1bit(r));
    pps->weighted_bipred_idc = static_cast<int32_t>(get_bits(r, 2));
    pps->pic_init_qp_minus26 = parse_se(r);
    pps->pic_init_qs_minus26 = parse_se(r);
    pps->chroma_qp_index_offset = parse_se(r);
    pps->deblocking_filter_control_present_flag = static_cast<int32_t>(get_1bit(r));
    pps->constrained_intra_pred_flag = static_cast<int32_t>(get_1bit(r));
    pps->redundant_pic_cnt_present_flag = static_cast<int32_t>(get_1bit(r));
    // The fields below are optional, and only leftover data before the stop bit shows that they
    // are present. Without this test the stop bit would be read as a flag. When absent they keep
    // 0.
    if (r->overrun || !more_rbsp_data(r))
        return;
    pps->transform_8x8_mode_flag = static_cast<int32_t>(get_1bit(r));
    pps->pic_scaling_matrix_present_flag = static_cast<int32_t>(get_1bit(r));
    if (pps->pic_scaling_matrix_present_flag) {
        // Six 4x4 lists, plus two 8x8 lists when the 8x8 transform is on: 6 or 8.
        int count = 6 + 2 * pps->transform_8x8_mode_flag;
        scaling_lists(r, count, pps->pic_scaling_list_present_flag, pps->ScalingList4x4,
                      pps->UseDefaultScalingMatrix4x4Flag, pps->ScalingList8x8, pps->UseDefaultScalingMatrix8x8Flag,
                      2);
    }
    pps->second_chroma_qp_index_offset = parse_se(r);
}

// A size from coded counts that no picture can have gives 0.
int fitOrZero(int64_t value)
{
    return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : 0;
}

} // namespace

extern "C" {

int h264dec_seq_parameter_set(bit_context* context, sps_parameters* sps)
{
    if (context == nullptr || sps == nullptr) {
        SPS_PPS_ERROR("ERR null pointer\n");
        return -1;
    }
    // Cleared before the copy is made, so a failed copy leaves zeros rather than old values. The
    // parser also depends on it for fields it skips.
    std::memset(sps, 0, sizeof(*sps));
    ReaderPtr r = de_emulation_prevention(context);
    if (!r)
        return -1;
    parse_sps(r.get(), sps);
    // On an overrun the record holds the fields read so far, some of them cut short, so callers
    // must test the result before using it.
    return r->overrun ? -1 : 0;
}

int h264dec_picture_parameter_set(bit_context* context, pps_parameters* pps)
{
    if (context == nullptr || pps == nullptr) {
        SPS_PPS_ERROR("NULL pointer\n");
        return -1;
    }
    std::memset(pps, 0, sizeof(*pps));
    ReaderPtr r = de_emulation_prevention(context);
    if (!r)
        return -1;
    parse_pps(r.get(), pps);
    return r->overrun ? -1 : 0;
}

int h264_get_width(sps_parameters* sps)
{
    if (sps == nullptr)
        return 0;
    // Widened before adding 1 so the arithmetic cannot overflow: a stored 119 gives 120 * 16 =
    // 1920. A merely zeroed record gives 16, so a nonzero width does not prove that a parse
    // succeeded.
    return fitOrZero((int64_t{sps->pic_width_in_mbs_minus1} + 1) * 16);
}

int h264_get_height(sps_parameters* sps)
{
    if (sps == nullptr)
        return 0;
    std::printf("fun = %s line = %d sps_ptr->frame_mbs_only_flag=%d \n", __FUNCTION__, __LINE__,
                sps->frame_mbs_only_flag);
    // With frame_mbs_only_flag 0 a map unit covers two macroblock rows, hence the factor 2. A
    // stored 67 with flag 1 and a stored 33 with flag 0 both give 1088.
    return fitOrZero((int64_t{sps->pic_height_in_map_units_minus1} + 1) * 16 * (2 - int64_t{sps->frame_mbs_only_flag}));
}

int h264_get_format(sps_parameters* sps)
{
    return sps == nullptr ? 0 : sps->frame_mbs_only_flag;
}

int h264_get_framerate(float* fps, sps_parameters* sps)
{
    if (fps == nullptr || sps == nullptr)
        return 0;
    const vui_parameters& vui = sps->vui;
    // No timing, or a tick of 0 that gives no rate: nothing to report.
    if (!vui.timing_info_present_flag || vui.num_units_in_tick == 0)
        return 0;
    *fps = static_cast<float>(vui.time_scale) / static_cast<float>(vui.num_units_in_tick) / 2.0f;
    // Integer divisions drop the fraction, so 60000 over 1001 gives 59, then 29, and code 4, while
    // *fps holds about 29.97.
    uint32_t rate = (vui.time_scale / vui.num_units_in_tick) / 2;
    switch (rate) {
    case 23: return 1;
    case 24: return 2;
    case 25: return 3;
    case 29: return 4;
    case 30: return 5;
    case 50: return 6;
    case 59: return 7;
    case 60: return 8;
    case 6: return 10;
    case 8: return 11;
    case 12: return 12;
    case 15: return 13;
    case 10: return 14;
    // *fps is already written at this point: 20 frames a second returns 0 with *fps at 20, so 0
    // alone does not mean that timing was absent.
    default: return 0;
    }
}

int memcpy_sps_data(char* dst, const char* src, int length)
{
    if (length < 1 || dst == nullptr || src == nullptr)
        return 0;
    // Source bytes 0, 1, 2, 3 go to positions 3, 2, 1, 0. With a length of 5 the last byte lands
    // at index 7 and indexes 4 to 6 are not written. The buffers must not overlap, since early
    // writes would replace bytes not yet read.
    for (int i = 0; i < length; ++i)
        dst[4 * (i / 4) + 3 - (i % 4)] = src[i];
    return length;
}

} // extern "C"
