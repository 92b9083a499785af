// Feeds arbitrary bytes to the display bridge's H.264 parameter set parsers
// (the sequence and picture parameter set parsers with their derived
// values, the export recording's size reader, the byte-order copy) and, as
// a frame of either codec, to the NAL unit scanner and the key-frame and
// resume-point tests.
#include "H264SeqParameterSet.h"
#include "NalUnits.h"
#include "sps_pps.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parser reports every copy it makes on standard output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    bit_context context{bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0};
    sps_parameters sps;
    if (h264dec_seq_parameter_set(&context, &sps) == 0) {
        float fps = 0;
        h264_get_framerate(&fps, &sps);
        h264_get_width(&sps);
        h264_get_height(&sps);
        h264_get_format(&sps);
    }
    pps_parameters pps;
    h264dec_picture_parameter_set(&context, &pps);

    int width = 0;
    int height = 0;
    h264_decode_seq_parameter_set(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                  width, height);

    std::vector<char> reversed((size + 3) / 4 * 4);
    memcpy_sps_data(reversed.data(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(size));

    using namespace videobitstream;
    for (Codec codec : {Codec::H264, Codec::H265}) {
        for (bool untilPicture : {false, true}) {
            NalScanner scanner(bytes.data(), bytes.size(), codec, untilPicture);
            NalUnit unit;
            size_t total = 0;
            while (scanner.next(unit)) {
                // Every unit lies inside the frame.
                if (unit.data < bytes.data() || unit.data + unit.size > bytes.data() + bytes.size())
                    __builtin_trap();
                total += unit.size;
            }
            if (total > bytes.size())
                __builtin_trap();
        }
        resumeKind(bytes.data(), bytes.size(), codec);
        isResumePoint(bytes.data(), bytes.size(), codec);
        isRandomAccess(bytes.data(), bytes.size(), codec);
        isKeyFrame(bytes.data(), bytes.size(), codec);
        hasPicture(bytes.data(), bytes.size(), codec);
        if (parameterSets(bytes.data(), bytes.size(), codec).size() > bytes.size() * 2 + 4)
            __builtin_trap();
    }
    return 0;
}
