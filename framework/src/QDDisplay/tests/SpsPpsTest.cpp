// The exported H.264 parameter set parser and the export recording's own
// sequence parameter set reader.
#include "BitWriter.h"
#include "ClipFrames.h"
#include "H264SeqParameterSet.h"
#include "QdRecordObject.h"
#include "sps_pps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

using namespace display_test;

namespace {

// Checks two separate readers of H.264 parameter sets: the exported parser that fills whole
// records, and the export recording's reader that yields a width and height. Input comes from real
// clips, whose values are compared with FFmpeg's header trace, or from bits written by hand for
// shapes the clips do not cover. Small helpers wrap the parser calls and swallow what they print.
// Results are 0 for success and -1 for refusal in the exported parser, while the recording's inner
// reader returns a boolean.
int parseSps(std::vector<uint8_t> bytes, sps_parameters& sps)
{
    // The context points into the by-value copy of the bytes, which lives until this function
    // returns. The position fields start at zero.
    bit_context context{bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0};
    ::testing::internal::CaptureStdout();
    int result = h264dec_seq_parameter_set(&context, &sps);
    ::testing::internal::GetCapturedStdout();
    return result;
}

// Counterpart of parseSps for picture parameter sets. Taking the vector by value also lets a test
// pass a braced list of bytes.
int parsePps(std::vector<uint8_t> bytes, pps_parameters& pps)
{
    bit_context context{bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0};
    ::testing::internal::CaptureStdout();
    int result = h264dec_picture_parameter_set(&context, &pps);
    ::testing::internal::GetCapturedStdout();
    return result;
}

// The height call is captured like the parsers, whereas the tests call h264_get_width directly.
int height(sps_parameters& sps)
{
    ::testing::internal::CaptureStdout();
    int value = h264_get_height(&sps);
    ::testing::internal::GetCapturedStdout();
    return value;
}

// The payload (after the header byte) of the first NAL unit of a type.
std::vector<uint8_t> firstNal(const std::string& clip, int type)
{
    std::vector<uint8_t> stream = readFile(mediaPath(clip));
    for (const Nal& nal : nalUnits(stream)) {
        // The low five bits of the header byte are the unit type: 0x67 gives 7, a sequence set,
        // and 0x68 gives 8, a picture set. The copy starts one byte later, because the parsers
        // expect the payload without that header.
        if ((stream[nal.begin] & 0x1F) == type)
            return std::vector<uint8_t>(stream.begin() + static_cast<long>(nal.begin) + 1,
                                        stream.begin() + static_cast<long>(nal.end));
    }
    // An empty result makes the following parse fail, so a clip without the wanted unit shows up
    // as a failed assertion.
    return {};
}

// Every syntax element FFmpeg's header trace reports for the first SPS and
// PPS of a clip, by name.
std::map<std::string, long> traced(const std::string& clip)
{
    std::map<std::string, long> values;
    // Picks the name and decimal value from trace lines: "] 8 level_idc 00011110 = 30" gives
    // level_idc and 30. Array indices in brackets stay part of the name, and negative values are
    // allowed for the signed elements.
    std::regex line(R"(\]\s+\d+\s+(\w+(?:\[\d+\])*)\s+[01]+\s+=\s+(-?\d+))");
    // FFmpeg writes its log to stderr, so that is merged into the output being read. Stream copy
    // means the frame passes through the trace filter without being decoded.
    for (const std::string& text : commandLines("ffmpeg -hide_banner -nostdin -i '" + mediaPath(clip) +
                                                "' -frames:v 1 -c copy -bsf:v trace_headers -f null - 2>&1")) {
        std::smatch match;
        // The first value for a name wins, so repeats later in the output do not overwrite it.
        if (std::regex_search(text, match, line) && values.count(match[1]) == 0)
            values[match[1]] = std::stol(match[2]);
    }
    return values;
}

} // namespace

TEST(SpsPpsParser, ClipParameterSetsAgreeWithFfmpegsTrace)
{
    std::map<std::string, long> trace = traced("clip_480p.h264");
    // Without a working ffmpeg the map would be empty; this stops the test with a clear message
    // before the comparison.
    ASSERT_GT(trace.size(), 20u) << "no header trace from ffmpeg";
    sps_parameters sps;
    ASSERT_EQ(parseSps(firstNal("clip_480p.h264", 7), sps), 0);
    // The keys are spelled as the trace prints them, which lets one loop compare every field.
    const std::map<std::string, int32_t> spsFields = {
        {"profile_idc", sps.profile_idc},
        {"level_idc", sps.level_idc},
        {"chroma_format_idc", sps.chroma_format_idc},
        {"log2_max_frame_num_minus4", sps.log2_max_frame_num_minus4},
        {"pic_order_cnt_type", sps.pic_order_cnt_type},
        {"log2_max_pic_order_cnt_lsb_minus4", sps.log2_max_pic_order_cnt_lsb_minus4},
        {"max_num_ref_frames", sps.max_num_ref_frames},
        {"pic_width_in_mbs_minus1", sps.pic_width_in_mbs_minus1},
        {"pic_height_in_map_units_minus1", sps.pic_height_in_map_units_minus1},
        {"frame_mbs_only_flag", sps.frame_mbs_only_flag},
        {"direct_8x8_inference_flag", sps.direct_8x8_inference_flag},
        {"vui_parameters_present_flag", sps.vui_parameters_present_flag},
        {"timing_info_present_flag", sps.vui.timing_info_present_flag},
        {"bitstream_restriction_flag", sps.vui.bitstream_restriction_flag},
        {"max_dec_frame_buffering", sps.vui.max_dec_frame_buffering},
        {"max_num_reorder_frames", sps.vui.max_num_reorder_frames},
    };
    for (const auto& [name, value] : spsFields) {
        // Needed before the lookup below: operator[] on a missing name would insert 0, and a field
        // that is 0 would then seem to agree.
        ASSERT_EQ(trace.count(name), 1u) << name;
        EXPECT_EQ(value, trace[name]) << name;
    }
    // The width covers 40 macroblocks of 16 pixels.
    EXPECT_EQ(h264_get_width(&sps), 640);
    EXPECT_EQ(height(sps), 480);

    pps_parameters pps;
    ASSERT_EQ(parsePps(firstNal("clip_480p.h264", 8), pps), 0);
    // The last two elements come from the optional tail of a picture set, so the parser must
    // notice that more data follows the mandatory part.
    const std::map<std::string, int32_t> ppsFields = {
        {"entropy_coding_mode_flag", pps.entropy_coding_mode_flag},
        {"num_ref_idx_l0_default_active_minus1", pps.num_ref_idx_l0_default_active_minus1},
        {"weighted_pred_flag", pps.weighted_pred_flag},
        {"weighted_bipred_idc", pps.weighted_bipred_idc},
        {"pic_init_qp_minus26", pps.pic_init_qp_minus26},
        {"chroma_qp_index_offset", pps.chroma_qp_index_offset},
        {"deblocking_filter_control_present_flag", pps.deblocking_filter_control_present_flag},
        {"transform_8x8_mode_flag", pps.transform_8x8_mode_flag},
        {"second_chroma_qp_index_offset", pps.second_chroma_qp_index_offset},
    };
    for (const auto& [name, value] : ppsFields) {
        ASSERT_EQ(trace.count(name), 1u) << name;
        EXPECT_EQ(value, trace[name]) << name;
    }
}

// Reads a picture set that carries its own scaling lists and checks both the lists and the element
// coded after them.
TEST(SpsPpsParser, PictureParameterSetScalingListsAreRead)
{
    pps_parameters pps;
    ASSERT_EQ(parsePps(firstNal("clip_scaling_lists.h264", 8), pps), 0);
    std::map<std::string, long> trace = traced("clip_scaling_lists.h264");
    EXPECT_EQ(pps.pic_scaling_matrix_present_flag, 1);
    ASSERT_EQ(trace.count("second_chroma_qp_index_offset"), 1u);
    // This element follows the lists in the bit stream, so it comes out right only if the lists
    // took exactly their number of bits.
    EXPECT_EQ(pps.second_chroma_qp_index_offset, trace["second_chroma_qp_index_offset"]);
    // The clip's 4x4 luma list holds 6..21 and its 8x8 luma list 8..71, in
    // scan order.
    ASSERT_EQ(pps.pic_scaling_list_present_flag[0], 1);
    // Flags 0 to 5 stand for the 4x4 lists and the 8x8 lists start at 6, so flag 6 belongs to
    // ScalingList8x8[0].
    ASSERT_EQ(pps.pic_scaling_list_present_flag[6], 1);
    int sum4 = 0;
    for (int value : pps.ScalingList4x4[0])
        sum4 += value;
    int sum8 = 0;
    for (int value : pps.ScalingList8x8[0])
        sum8 += value;
    // The sum from 6 to 21 is 16 values averaging 13.5, which is 216; from 8 to 71 it is 64 values
    // averaging 39.5, which is 2528. Sums hold whatever order the parser stores the entries in.
    EXPECT_EQ(sum4, 216);
    EXPECT_EQ(sum8, 2528);
}

TEST(SpsPpsParser, HighProfileSequenceScalingLists)
{
    SpsShape shape;
    // Scaling lists are coded in a sequence set only for the high profiles, and 100 is one of
    // them.
    shape.profile = 100;
    shape.scalingLists = true;
    shape.widthMbs = 45;
    shape.heightUnits = 36;
    sps_parameters sps;
    ASSERT_EQ(parseSps(spsBits(shape).finishEscaped(), sps), 0);
    EXPECT_EQ(sps.seq_scaling_matrix_present_flag, 1);
    EXPECT_EQ(sps.ScalingList4x4[0][0], 16);
    // The list rises by one per entry from 16, so the sixteenth entry is 31.
    EXPECT_EQ(sps.ScalingList4x4[0][15], 31);
    EXPECT_EQ(sps.UseDefaultScalingMatrix4x4Flag[0], 0);
    // The first 8x8 list is signalled as the default matrix, while the first 4x4 list above
    // carries its own values.
    EXPECT_EQ(sps.UseDefaultScalingMatrix8x8Flag[0], 1);
    EXPECT_EQ(sps.ScalingList8x8[1][0], 10);
    EXPECT_EQ(sps.ScalingList8x8[1][63], 10);
    // 45 and 36 macroblocks of 16 pixels give 720 by 576. The size is coded after the lists, so it
    // also shows that they were read to their exact end.
    EXPECT_EQ(h264_get_width(&sps), 720);
    EXPECT_EQ(height(sps), 576);
}

TEST(SpsPpsParser, SizesFormatAndFrameRates)
{
    // Both rows describe the same picture height. Frame-only coding counts 68 rows of 16 pixels;
    // otherwise a height unit covers two rows, so 34 units also give 1088.
    struct Case {
        bool frameMbsOnly;
        int heightUnits;
        int height;
    } sizes[] = {{true, 68, 1088}, {false, 34, 1088}};
    for (const Case& c : sizes) {
        SpsShape shape;
        shape.frameMbsOnly = c.frameMbsOnly;
        shape.heightUnits = c.heightUnits;
        sps_parameters sps;
        ASSERT_EQ(parseSps(spsBits(shape).finish(), sps), 0);
        EXPECT_EQ(h264_get_width(&sps), 1920);
        EXPECT_EQ(height(sps), c.height);
        // The format value follows the frame-only flag, 1 when it is set and 0 when it is not.
        EXPECT_EQ(h264_get_format(&sps), c.frameMbsOnly ? 1 : 0);
    }

    // A frame lasts two ticks, so the rate is the time scale divided by twice the units: 60000 /
    // (2 * 1001) is 29.97. The code names a known rate; 9 frames a second has none and gives 0,
    // yet the rate itself is still written.
    struct Rate {
        uint32_t timeScale;
        uint32_t unitsInTick;
        float fps;
        int code;
    } rates[] = {{60000, 1001, 29.97f, 4}, {50, 1, 25.0f, 3}, {30, 1, 15.0f, 13}, {120, 1, 60.0f, 8},
                 {18, 1, 9.0f, 0}};
    for (const Rate& r : rates) {
        SpsShape shape;
        shape.timing = true;
        shape.timeScale = r.timeScale;
        shape.unitsInTick = r.unitsInTick;
        sps_parameters sps;
        ASSERT_EQ(parseSps(spsBits(shape).finish(), sps), 0);
        EXPECT_EQ(sps.vui.num_units_in_tick, r.unitsInTick);
        EXPECT_EQ(sps.vui.time_scale, r.timeScale);
        float fps = 0;
        EXPECT_EQ(h264_get_framerate(&fps, &sps), r.code) << r.timeScale;
        EXPECT_NEAR(fps, r.fps, 0.005f);
    }

    SpsShape noTiming;
    sps_parameters sps;
    ASSERT_EQ(parseSps(spsBits(noTiming).finish(), sps), 0);
    // An arbitrary start value: without timing information the call gives 0 and must leave the
    // caller's variable alone.
    float untouched = 7.5f;
    EXPECT_EQ(h264_get_framerate(&untouched, &sps), 0);
    EXPECT_EQ(untouched, 7.5f);

    SpsShape zeroTick;
    zeroTick.timing = true;
    // Zero units per tick would make the divisor zero, so the rate call must answer 0. The parse
    // itself still succeeds.
    zeroTick.unitsInTick = 0;
    ASSERT_EQ(parseSps(spsBits(zeroTick).finish(), sps), 0);
    EXPECT_EQ(h264_get_framerate(&untouched, &sps), 0);
}

TEST(SpsPpsParser, EmulationPreventionWorksOnAPrivateCopy)
{
    // 00 00 03 01 in the stream is 00 00 01 in the payload: the reader then
    // finds profile 0, flags 0, level 1 and the id from the next byte.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x03, 0x01, 0x80, 0x80, 0x80, 0x88, 0x80};
    std::vector<uint8_t> original = bytes;
    sps_parameters sps;
    bit_context context{bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0};
    ::testing::internal::CaptureStdout();
    // The result is not checked here because only the header fields, the caller's bytes and the
    // print matter.
    h264dec_seq_parameter_set(&context, &sps);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytes, original);
    // The caller's size keeps all nine bytes, although one of them is dropped from the copy that
    // is parsed.
    EXPECT_EQ(context.buf_size, 9);
    EXPECT_NE(printed.find("ptr->buf_size=9"), std::string::npos);
    EXPECT_EQ(sps.profile_idc, 0);
    EXPECT_EQ(sps.level_idc, 1);

    // 00 00 03 00 03: only the first 03 is an emulation-prevention byte (the
    // zero count starts again after it), so the id is read from 03 FF.
    std::vector<uint8_t> second = {0x00, 0x00, 0x03, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF};
    parseSps(second, sps);
    EXPECT_EQ(sps.level_idc, 0);
    // 03 FF begins with six zero bits, a one, and then six ones: 2^6 - 1 + 63 = 126. Had the
    // second 03 been dropped as well, the code would start in FF and give 0.
    EXPECT_EQ(sps.seq_parameter_set_id, 126);
}

// The reader starts its private copy at bit 0 whatever position the caller
// left in the context, so no value makes it read outside the bytes.
TEST(SpsPpsParser, CallerBitPositionIsNotUsed)
{
    SpsShape shape;
    shape.timing = true;
    std::vector<uint8_t> bytes = spsBits(shape).finish();
    // Baseline parsed from position 0, against which every other starting position is compared.
    sps_parameters expected;
    ASSERT_EQ(parseSps(bytes, expected), 0);
    // Covers negative positions, one inside the data, the first bit past the end and one far
    // beyond it. The last context field receives the matching bit offset within a byte.
    for (int32_t position : {-1, -100000, 5, static_cast<int32_t>(bytes.size() * 8), 1 << 30}) {
        bit_context context{bytes.data(), static_cast<int32_t>(bytes.size()), position, 0, position & 7};
        sps_parameters sps;
        ::testing::internal::CaptureStdout();
        int result = h264dec_seq_parameter_set(&context, &sps);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0) << position;
        EXPECT_EQ(sps.profile_idc, expected.profile_idc) << position;
        EXPECT_EQ(sps.seq_parameter_set_id, expected.seq_parameter_set_id) << position;
        EXPECT_EQ(sps.pic_width_in_mbs_minus1, expected.pic_width_in_mbs_minus1) << position;
    }
}

TEST(SpsPpsParser, TruncatedAndMalformedInputIsRefused)
{
    SpsShape shape;
    shape.timing = true;
    std::vector<uint8_t> whole = spsBits(shape).finish();
    sps_parameters sps;
    ASSERT_EQ(parseSps(whole, sps), 0);
    // Tries every prefix from no bytes up to two fewer than the whole. The cut that loses just the
    // final byte is left out of the loop.
    for (size_t length = 0; length + 1 < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        EXPECT_EQ(parseSps(cut, sps), -1) << length;
    }
    // An Exp-Golomb prefix of 40 zero bits has no 32-bit value.
    std::vector<uint8_t> longCode = {66, 0, 40, 0, 0, 0, 0, 0, 0x80, 0xFF};
    // The bytes 66, 0 and 40 are read as profile, flags and level, so the overlong code is met at
    // the parameter set id.
    EXPECT_EQ(parseSps(longCode, sps), -1);
    pps_parameters pps;
    // Six zero bytes hold no one bit at all, so the very first Exp-Golomb code cannot end within
    // the data.
    EXPECT_EQ(parsePps({0, 0, 0, 0, 0, 0}, pps), -1);
    EXPECT_EQ(h264dec_seq_parameter_set(nullptr, &sps), -1);
    bit_context empty{nullptr, 0, 0, 0, 0};
    // The context exists but has no bytes and the output record is null; the result must be -1 as
    // for a null context.
    EXPECT_EQ(h264dec_picture_parameter_set(&empty, nullptr), -1);

    // Slice-group counts beyond the record's slots are read, not stored.
    BitWriter w;
    // Writes the two ids, two flags, a slice-group count of 40 in its minus-one form and map type
    // 0, which is followed by one run length per group.
    w.ue(0).ue(0).u(1, 0).u(1, 0).ue(40).ue(0);
    for (int i = 0; i < 41; ++i)
        w.ue(i);
    // The elements after the run lengths. The offset 3 and the deblocking flag 1 stand out from
    // the zeros, so finding them below proves that all 41 runs were consumed.
    w.ue(0).ue(0).u(1, 0).u(2, 0).se(0).se(0).se(3).u(1, 1).u(1, 0).u(1, 0);
    ASSERT_EQ(parsePps(w.finish(), pps), 0);
    EXPECT_EQ(pps.num_slice_groups_minus1, 40);
    // Run i was written with the value i, so slot 31 must hold 31.
    EXPECT_EQ(pps.run_length_minus1[31], 31);
    EXPECT_EQ(pps.chroma_qp_index_offset, 3);
    EXPECT_EQ(pps.deblocking_filter_control_present_flag, 1);
}

TEST(SpsPpsParser, MemcpySpsDataReversesGroupsOfFour)
{
    const char source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    char target[12] = {};
    EXPECT_EQ(memcpy_sps_data(target, source, 8), 8);
    EXPECT_EQ(std::vector<char>(target, target + 8), (std::vector<char>{4, 3, 2, 1, 8, 7, 6, 5}));
    EXPECT_EQ(memcpy_sps_data(target, source, 10), 10);
    // Ten bytes leave a last group of two, 9 and 10. They go to the reversed places 11 and 10, so
    // the target needs room for 12 bytes even though the result is 10.
    EXPECT_EQ(target[11], 9);
    EXPECT_EQ(target[10], 10);
    EXPECT_EQ(memcpy_sps_data(target, source, 0), 0);
}

TEST(ExportSpsReader, ResolutionOfSequenceParameterSets)
{
    // The sizes in macroblocks go into the generated set, and the prefix is an optional start code
    // of three or four bytes placed before it. Width and height are what the reader must report,
    // 22 by 18 macroblocks being 352 by 288.
    struct Case {
        int widthMbs;
        int heightUnits;
        const char* prefix;
        size_t prefixLength;
        int width;
        int height;
    } cases[] = {
        {11, 9, "", 0, 720, 480},                 // 176 by 144 is taken as too small
        {22, 18, "", 0, 352, 288},
        {22, 18, "\x00\x00\x01", 3, 352, 288},
        {120, 68, "\x00\x00\x00\x01", 4, 1920, 1088},
    };
    for (const Case& c : cases) {
        SpsShape shape;
        shape.widthMbs = c.widthMbs;
        shape.heightUnits = c.heightUnits;
        std::vector<uint8_t> payload = spsBits(shape).finish();
        // The explicit length is needed because the start codes begin with zero bytes, which would
        // end a plain C string at once.
        std::string prefix(c.prefix, c.prefixLength);
        std::vector<char> nal(prefix.begin(), prefix.end());
        // Header byte of a sequence set: 0x67 & 0x1F is 7.
        nal.push_back(0x67);
        nal.insert(nal.end(), payload.begin(), payload.end());
        int width = 0;
        int height = 0;
        EXPECT_EQ(QdRecordObject::H264AnalysisOfResolution(nal.data(), static_cast<int>(nal.size()), width, height), 0);
        EXPECT_EQ(width, c.width) << c.widthMbs;
        EXPECT_EQ(height, c.height) << c.widthMbs;
    }
    // 0x68 is a picture set, which has no size to give, so the call returns -1 and the width keeps
    // its starting value of 1.
    std::vector<char> pps = {0x68, static_cast<char>(0xEE), 0x3C, static_cast<char>(0x80)};
    int width = 1;
    int height = 1;
    EXPECT_EQ(QdRecordObject::H264AnalysisOfResolution(pps.data(), static_cast<int>(pps.size()), width, height), -1);
    EXPECT_EQ(width, 1);

    // High profile with scaling lists: the lists are stepped over, so the
    // size after them is right.
    SpsShape high;
    high.profile = 100;
    high.scalingLists = true;
    high.widthMbs = 80;
    high.heightUnits = 45;
    std::vector<uint8_t> payload = spsBits(high).finish();
    std::vector<char> nal = {0x67};
    nal.insert(nal.end(), payload.begin(), payload.end());
    // Calls the inner reader directly, on a unit that begins at its header byte with no start
    // code. 80 by 45 macroblocks give 1280 by 720.
    ASSERT_TRUE(h264_decode_seq_parameter_set(nal.data(), static_cast<unsigned>(nal.size()), width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // From the header byte alone up to seven bytes the unit ends before the size is complete, so
    // the reader must return false.
    for (size_t length = 1; length < 8; ++length)
        EXPECT_FALSE(h264_decode_seq_parameter_set(nal.data(), static_cast<unsigned>(length), width, height));
}
