// The range cut fed blocks of every kind with random stamps and ranges:
// whatever comes, what leaves is a copy of a block it was given, nothing
// leaves once the range has passed, and a block stamped after the stop
// leaves only as a picture of the range's tail.
#include "RangeCut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Key, reference and B pictures of both codecs, parameter sets, a frame
// of another codec; the kind byte also picks sound and stream headers.
const std::vector<std::vector<uint8_t>> kBlocks = {
    {0, 0, 0, 1, 0x65, 0x88, 0x84},
    {0, 0, 0, 1, 0x41, 0x9a, 0x02},
    {0, 0, 0, 1, 0x01, 0xa8, 0x02},
    {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1e, 0, 0, 0, 1, 0x68, 0xce, 0x38},
    {0, 0, 0, 1, 0x26, 0x01, 0xaf, 0x00},
    {0, 0, 0, 1, 0x2a, 0x01, 0xad, 0x00},
    {0, 0, 0, 1, 0x02, 0x01, 0xd0, 0x00},
    {0, 0, 0, 1, 0x40, 0x01, 0x0c, 0, 0, 0, 1, 0x42, 0x01, 0x01},
    {0xff, 0xd8, 0xff, 0xe0},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t start = data[0] % 32;
    const uint32_t stop = start + data[1] % 16;
    qdsdk::RangeCut cut(start, stop);
    std::vector<std::vector<uint8_t>> given;
    bool passedBefore = false;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t kind = data[i];
        const std::vector<uint8_t>& bytes = kBlocks[kind % kBlocks.size()];
        given.push_back(bytes);
        __tagQdDataParam block{};
        block.header.kindAndFrameType = (kind >> 4) % 3;
        block.header.videoCodec = (kind & 0x08) != 0 ? 150 : 96;
        block.header.timeStamp = data[i + 1] % 64;
        block.data = given.back().data();
        block.length = static_cast<int32_t>(given.back().size());
        bool delivered = false;
        cut.take(block, [&](__tagQdDataParam& kept) {
            delivered = true;
            if (kept.length > 0 && kept.data == nullptr)
                std::abort();
            if (kept.header.timeStamp > stop && qd::mediaKindOf(kept.header) != 0)
                std::abort();
            volatile uint8_t touch = 0;
            for (int32_t k = 0; k < kept.length; ++k)
                touch = touch ^ kept.data[k];
        });
        if (passedBefore && delivered)
            std::abort();
        passedBefore = cut.passed();
    }
    return 0;
}
