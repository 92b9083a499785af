/*
 * Loads a sound file as a list of timed frames. Load first tries to split the file as ADTS; only
 * when that yields no frame does it cut the bytes into equal pieces of raw G.711, where the file
 * name decides between the two laws. Codec byte, rate and frames are then set together to describe
 * the same sound.
 */
#include "SoundClip.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace devicesim {

namespace {

constexpr int kG711Rate = 8000;
// 8000 / 25 = 320 bytes, which is 40 ms at one byte a sample.
constexpr size_t kG711FrameBytes = kG711Rate / 25;
constexpr int kAacFrameSamples = 1024;
// The order is that of the ADTS rate index: 4 means 44100 and 11 means 8000.
constexpr int kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

bool endsWith(const std::string& text, const char* suffix)
{
    std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Stops at the first header that does not fit and keeps the frames before it. sampleRate is
// written only for an accepted frame, so the caller's default survives when there is none.
std::vector<SoundFrame> SoundClip::SplitAdts(const std::vector<char>& stream, int* sampleRate)
{
    std::vector<SoundFrame> frames;
    size_t at = 0;
    while (at + 7 <= stream.size()) {
        const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + at);
        if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0)
            break;
        int rateIndex = (b[2] >> 2) & 0x0F;
        // The 13-bit length is spread over three bytes and counts the header too.
        size_t length = (static_cast<size_t>(b[3] & 0x03) << 11) | (static_cast<size_t>(b[4]) << 3) |
                        (static_cast<size_t>(b[5]) >> 5);
        // Refusing a length below 7 also makes sure that each round moves forward.
        if (rateIndex >= static_cast<int>(sizeof(kAdtsRates) / sizeof(kAdtsRates[0])) || length < 7 ||
            at + length > stream.size())
            break;
        int rate = kAdtsRates[rateIndex];
        *sampleRate = rate;
        int blocks = (b[6] & 0x03) + 1;
        SoundFrame frame;
        frame.bytes.assign(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
        // Multiplied in 64 bits before dividing, to lose less: one block at 44100 Hz gives 23219
        // microseconds.
        frame.durationUs = static_cast<int64_t>(blocks) * kAacFrameSamples * 1000000 / rate;
        frames.push_back(std::move(frame));
        at += length;
    }
    return frames;
}

bool SoundClip::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<char> stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int rate = kG711Rate;
    std::vector<SoundFrame> frames = SplitAdts(stream, &rate);
    if (!frames.empty()) {
        m_deviceCodec = 0x14;
    } else {
        m_deviceCodec = endsWith(path, ".ulaw") || endsWith(path, ".mulaw") ? 0x10 : 0x11;
        for (size_t at = 0; at < stream.size(); at += kG711FrameBytes) {
            size_t end = std::min(stream.size(), at + kG711FrameBytes);
            SoundFrame frame;
            frame.bytes.assign(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(end));
            // Taken from the real size, as the last piece may be short: 100 bytes last 12500
            // microseconds.
            frame.durationUs = static_cast<int64_t>(end - at) * 1000000 / kG711Rate;
            frames.push_back(std::move(frame));
        }
    }
    m_sampleRate = rate;
    m_frames = std::make_shared<const std::vector<SoundFrame>>(std::move(frames));
    return !m_frames->empty();
}

}  // namespace devicesim
