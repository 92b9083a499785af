// Sound read from a file, sent beside the pictures in place of the tone:
// AAC in ADTS frames (as cameras send it) or raw G.711 at 8000 Hz (A-law;
// u-law for a file named .ulaw or .mulaw), cut into frames of 40 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devicesim {

struct SoundFrame {
    std::vector<char> bytes;
    int64_t durationUs = 0;
};

class SoundClip {
public:
    bool Load(const std::string& path);
    bool Empty() const { return m_frames->empty(); }
    const std::vector<SoundFrame>& Frames() const { return *m_frames; }
    // The device protocol's codec byte: 0x10 u-law, 0x11 A-law, 0x14 AAC.
    uint8_t DeviceCodec() const { return m_deviceCodec; }
    int SampleRate() const { return m_sampleRate; }

    // The ADTS frames of an AAC stream; empty when it holds none.
    static std::vector<SoundFrame> SplitAdts(const std::vector<char>& stream, int* sampleRate);

private:
    std::shared_ptr<const std::vector<SoundFrame>> m_frames = std::make_shared<const std::vector<SoundFrame>>();
    uint8_t m_deviceCodec = 0x11;
    int m_sampleRate = 8000;
};

}  // namespace devicesim
