// The recorder fed random NAL unit sequences, H.264 or H.265, behind real
// parameter sets or random ones, with sound frames between them: the order
// of pictures, leading pictures, the lazy header and the sound track must
// hold whatever comes.
#include "StreamRecorder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The parameter sets of the test clips (320x240).
const uint8_t kH264Sets[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x0d, 0xac, 0xd9, 0x41, 0x41, 0xfb,
                             0x01, 0x10, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00, 0x00, 0x03, 0x03, 0x20, 0xf1,
                             0x42, 0x99, 0x60, 0x00, 0x00, 0x00, 0x01, 0x68, 0xeb, 0xe3, 0xcb, 0x22, 0xc0};
const uint8_t kH265Sets[] = {
    0x00, 0x00, 0x00, 0x01, 0x40, 0x01, 0x0c, 0x01, 0xff, 0xff, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x3c, 0x95, 0x98, 0x09, 0x00, 0x00, 0x00, 0x01, 0x42, 0x01, 0x01, 0x01,
    0x60, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x3c, 0xa0, 0x0a, 0x08, 0x0f,
    0x16, 0x59, 0x59, 0xa4, 0x93, 0x2b, 0xc0, 0x5a, 0x02, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00,
    0x32, 0x10, 0x00, 0x00, 0x00, 0x01, 0x44, 0x01, 0xc1, 0x72, 0xb4, 0x62, 0x40};

// NAL unit types worth a frame: slices of every kind, leading pictures,
// start points, parameter sets, SEI and delimiters.
const int kH264Types[] = {1, 5, 6, 7, 8, 9};
const int kH265Types[] = {0, 1, 8, 9, 16, 19, 20, 21, 32, 33, 34, 35, 39, 40};
const int kSoundCodecs[] = {1, 2, 19, 20, 7};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoder's parser complains of every broken unit.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    const uint8_t mode = in.next();
    const bool hevc = (mode & 1) != 0;
    const videobitstream::Codec codec = hevc ? videobitstream::Codec::H265 : videobitstream::Codec::H264;
    static const std::string path = "/tmp/wardex-recorder-fuzz-" + std::to_string(getpid()) + ".mov";
    avplayer::StreamRecorder recorder;
    if (recorder.open(path, codec, 320, 240, 25, nullptr, 0) < 0)
        return 0;
    if ((mode & 2) != 0)
        recorder.seed(hevc ? std::vector<uint8_t>(kH265Sets, kH265Sets + sizeof(kH265Sets))
                           : std::vector<uint8_t>(kH264Sets, kH264Sets + sizeof(kH264Sets)));
    uint64_t stamp = 0;
    for (int frames = 0; frames < 200 && !in.done(); ++frames) {
        const uint8_t kind = in.next();
        const size_t length = in.next() % 48;
        stamp += in.next() % 64;
        std::vector<uint8_t> frame;
        if ((kind & 0xC0) == 0xC0) {
            for (size_t i = 0; i < length && !in.done(); ++i)
                frame.push_back(in.next());
            const int sound = kSoundCodecs[kind % (sizeof(kSoundCodecs) / sizeof(kSoundCodecs[0]))];
            if (!frame.empty())
                recorder.writeSound(sound, 8000, frame.data(), static_cast<int>(frame.size()), stamp);
            continue;
        }
        // One to three NAL units behind start codes.
        for (int unit = 0; unit <= (kind >> 6); ++unit) {
            const uint8_t pick = in.next();
            const int type = hevc ? kH265Types[pick % (sizeof(kH265Types) / sizeof(kH265Types[0]))]
                                  : kH264Types[pick % (sizeof(kH264Types) / sizeof(kH264Types[0]))];
            frame.insert(frame.end(), {0, 0, 0, 1});
            if (hevc) {
                frame.push_back(static_cast<uint8_t>(type << 1));
                frame.push_back(1);
            } else {
                frame.push_back(static_cast<uint8_t>(0x60 | type));
            }
            for (size_t i = 0; i < length && !in.done(); ++i)
                frame.push_back(in.next());
        }
        recorder.write(frame.data(), static_cast<int>(frame.size()), stamp);
    }
    recorder.close();
    unlink(path.c_str());
    return 0;
}
