// Telling a key frame by its bytes: an IDR slice's NAL header behind a start
// code anywhere in the frame, including its last byte.
#include "KeyFramePicture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// In H.264 the low five bits of the byte after a start code give the NAL type: 0x65 gives 5, an
// IDR slice, while 0x41 gives 1, and 0x67 and 0x68 are the parameter sets 7 and 8.
TEST(KeyFramePicture, HoldsKeyFrameFindsAnIdrSliceBehindAnyStartCode)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool key;
    };
    std::vector<uint8_t> long_p(30000, 0x11);
    // The filler 0x11 cannot form a start code, so the only one is at the front.
    long_p.insert(long_p.begin(), {0, 0, 0, 1, 0x41});
    std::vector<uint8_t> long_idr = long_p;
    // The IDR header becomes the very last of 30009 bytes, which catches a scan that stops early.
    long_idr.insert(long_idr.end(), {0, 0, 1, 0x65});
    const Case cases[] = {
        {"idr first", {0, 0, 0, 1, 0x65, 0x88}, true},
        {"three-byte start code", {0, 0, 1, 0x65}, true},
        {"parameter sets, then idr", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3, 0, 0, 1, 0x65, 9}, true},
        {"p slice", {0, 0, 0, 1, 0x41, 0x9A}, false},
        {"ones without a start code", {1, 1, 0, 1, 0x65, 1, 0, 1, 0x65}, false},
        {"start code as the last bytes", {0, 0, 0, 1, 0x41, 0, 0, 1}, false},
        {"idr after 30 KB of p slice", long_idr, true},
        {"30 KB of p slice", long_p, false},
        {"too short", {0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hostkit::KeyFramePicture::HoldsKeyFrame(c.bytes.data(), static_cast<int>(c.bytes.size())), c.key);
    }
    // A null buffer must be refused even when the length claims 8 bytes.
    EXPECT_FALSE(hostkit::KeyFramePicture::HoldsKeyFrame(nullptr, 8));
}

} // namespace
