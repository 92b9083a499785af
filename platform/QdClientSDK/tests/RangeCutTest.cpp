// The cut of a device file's blocks to a range, over blocks as a device
// sends them: pictures, parameter sets, sound and stream headers, stamped
// in seconds.
#include "RangeCut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One block: its kind ('K' key picture, 'P' other picture, 'B' a B-picture
// (shown before the picture decoded ahead of it), 'S' parameter
// sets, 'X' a frame of another codec, 'A' sound, 'H' stream header) and its
// second.
struct Block {
    char kind;
    uint32_t at;
};

std::vector<uint8_t> bytesOf(char kind)
{
    switch (kind) {
    case 'K':
        return {0, 0, 0, 1, 0x65, 0x88, 0x84};
    case 'P':
        return {0, 0, 0, 1, 0x41, 0x9a, 0x02};
    case 'B':
        return {0, 0, 0, 1, 0x01, 0xa8, 0x02};
    case 'S':
        return {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1e, 0, 0, 0, 1, 0x68, 0xce, 0x38};
    case 'X':
        return {0xff, 0xd8, 0xff, 0xe0};
    default:
        return {0x11, 0x22, 0x33};
    }
}

// What leaves the cut, as kind letters followed by the second, e.g. "K10".
std::vector<std::string> cut(uint32_t start, uint32_t stop, const std::vector<Block>& blocks, bool* passed)
{
    qdsdk::RangeCut range(start, stop);
    std::vector<std::string> out;
    for (const Block& block : blocks) {
        std::vector<uint8_t> bytes = bytesOf(block.kind);
        __tagQdDataParam param{};
        const uint32_t mediaKind = block.kind == 'A' ? 1 : block.kind == 'H' ? 2 : 0;
        param.header.kindAndFrameType = mediaKind;
        param.header.videoCodec = 96;
        param.header.timeStamp = block.at;
        param.data = bytes.data();
        param.length = static_cast<int32_t>(bytes.size());
        range.take(param, [&out](__tagQdDataParam& kept) {
            std::string kind = "?";
            const uint32_t media = qd::mediaKindOf(kept.header);
            if (media == 1)
                kind = "A";
            else if (media == 2)
                kind = "H";
            else if (kept.data[0] == 0xff)
                kind = "X";
            else if (kept.data[4] == 0x65)
                kind = "K";
            else if (kept.data[4] == 0x41)
                kind = "P";
            else if (kept.data[4] == 0x01)
                kind = "B";
            else
                kind = "S";
            out.push_back(kind + std::to_string(kept.header.timeStamp));
        });
    }
    *passed = range.passed();
    return out;
}

} // namespace

TEST(RangeCut, ARangeStartsAtTheKeyFrameAtOrBeforeItsStartAndEndsWithTheLastPictureShownInItsStopSecond)
{
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t stop;
        std::vector<Block> blocks;
        std::vector<std::string> kept;
        bool passed;
    };
    const std::vector<Case> cases = {
        {"a start on a key frame drops the second before it",
         11, 11,
         {{'H', 10}, {'S', 10}, {'K', 10}, {'P', 10}, {'S', 11}, {'K', 11}, {'P', 11}, {'K', 12}},
         {"H10", "S11", "K11", "P11"}, true},
        {"sound stamped in the start second before its key frame keeps its place",
         11, 11,
         {{'K', 10}, {'P', 10}, {'A', 10}, {'A', 11}, {'K', 11}, {'A', 11}, {'P', 11}, {'A', 12}, {'P', 12}},
         {"A10", "A11", "K11", "A11", "P11"}, true},
        {"a start inside a second takes the key frame before it",
         11, 12,
         {{'K', 10}, {'P', 10}, {'A', 10}, {'P', 11}, {'P', 12}, {'P', 13}},
         {"K10", "P10", "A10", "P11", "P12"}, true},
        {"frames of a codec the cut cannot read start the range",
         11, 11,
         {{'H', 11}, {'X', 11}, {'X', 11}, {'X', 12}},
         {"H11", "X11", "X11"}, true},
        // Decode order K0 P4 B2 B1 B3 P8 | B6 B5 B7 P12: six pictures stamped
        // in the range, so pictures 0 to 5 are shown in it.
        {"the B-pictures decoded right after the stop second are shown in it",
         10, 10,
         {{'K', 10}, {'P', 10}, {'B', 10}, {'B', 10}, {'B', 10}, {'P', 10}, {'B', 11}, {'A', 11}, {'B', 11},
          {'B', 11}, {'P', 11}, {'B', 11}},
         {"K10", "P10", "B10", "B10", "B10", "P10", "B11", "B11", "B11"}, true},
        {"a reference picture past the stop is shown after the range",
         10, 10,
         {{'K', 10}, {'P', 10}, {'B', 10}, {'P', 11}, {'B', 11}, {'B', 11}},
         {"K10", "P10", "B10"}, true},
        {"a key frame past the stop ends the range at once",
         10, 10,
         {{'K', 10}, {'P', 10}, {'K', 11}, {'B', 11}},
         {"K10", "P10"}, true},
        {"pictures before the file's first key frame cannot be shown",
         11, 11,
         {{'P', 10}, {'A', 10}, {'P', 11}},
         {"A10", "P11"}, false},
    };
    for (const Case& c : cases) {
        bool passed = false;
        EXPECT_EQ(cut(c.start, c.stop, c.blocks, &passed), c.kept) << c.what;
        EXPECT_EQ(passed, c.passed) << c.what;
    }
}
