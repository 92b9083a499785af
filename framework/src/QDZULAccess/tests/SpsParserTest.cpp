/*
 * Checks the static H.264 parsing functions of CNetAccess without any network. The picture sizes
 * come from parameter sets taken out of generated clips, and the refusal cases damage such a set
 * or build one by hand. The Exp-Golomb readers run over a hand-packed byte string, where each call
 * goes on from the position the last one left.
 */
#include <CNetAccess.h>

#include <H264Clip.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

using netaccess_zul::CNetAccess;

namespace {

// An empty vector means the clip could not be loaded, so callers assert on the size before they
// parse.
std::vector<char> spsOf(const std::string& name)
{
    devicesim::H264Clip clip;
    if (!clip.Load(testing_support::workDir() + "/media/" + name))
        return {};
    return clip.FirstSps();
}

}  // namespace

TEST(SpsParser, SizesFromGeneratedClips)
{
    struct Case {
        const char* clip;
        int width;
        int height;
    };
    // No cropping is applied: 1080 lines are coded as 68 macroblock rows.
    for (Case c : {Case{"clip_1080p.h264", 1920, 1088}, Case{"clip_480p.h264", 640, 480}}) {
        std::vector<char> sps = spsOf(c.clip);
        ASSERT_FALSE(sps.empty()) << c.clip;
        int width = 0, height = 0;
        EXPECT_TRUE(CNetAccess::h264_decode_seq_parameter_set(sps.data(), static_cast<unsigned>(sps.size()), width,
                                                              height));
        EXPECT_EQ(width, c.width) << c.clip;
        EXPECT_EQ(height, c.height) << c.clip;
    }
}

TEST(SpsParser, RefusesOtherUnitsAndBrokenData)
{
    std::vector<char> sps = spsOf("clip_1080p.h264");
    ASSERT_GT(sps.size(), 8u);
    int width = -7, height = -9;

    // The unit type is the low five bits of the first byte: 0x67 gives 7, a sequence parameter
    // set, and 0x65 gives 5.
    std::vector<char> idr = sps;
    idr[0] = static_cast<char>(0x65);  // NAL unit type 5
    EXPECT_FALSE(CNetAccess::h264_decode_seq_parameter_set(idr.data(), static_cast<unsigned>(idr.size()), width,
                                                           height));
    for (size_t cut : {size_t(1), size_t(4), size_t(6)}) {
        EXPECT_FALSE(CNetAccess::h264_decode_seq_parameter_set(sps.data(), static_cast<unsigned>(cut), width, height))
            << "cut at " << cut;
    }
    // Leading zeros beyond 32 bits in an Exp-Golomb code.
    std::vector<char> zeros = {0x67, 0x64, 0x00, 0x28, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(CNetAccess::h264_decode_seq_parameter_set(zeros.data(), static_cast<unsigned>(zeros.size()), width,
                                                           height));
    // The odd start values must survive all the refusals above: a failed parse leaves both outputs
    // untouched.
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -9);
}

TEST(SpsParser, ExpGolombReads)
{
    // Bits: 1 | 010 | 011 | 00100 | 00101 -> ue 0, 1, 2, 3, 4; as se: 0, 1, -1, 2, -2.
    const unsigned char bits[] = {0xA6, 0x42, 0x80};
    // The five codes take 1, 3, 3, 5 and 5 bits, so the last read ends at bit 17, inside the third
    // byte.
    unsigned position = 0;
    for (unsigned expected : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(CNetAccess::Ue(bits, sizeof(bits), position), expected);
    position = 0;
    for (int expected : {0, 1, -1, 2, -2})
        EXPECT_EQ(CNetAccess::Se(bits, sizeof(bits), position), expected);
}
