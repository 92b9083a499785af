// A steady sine tone cut into G.711 audio frames, the sound a simulated
// channel sends beside its pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace devicesim {

enum class AudioLaw {
    Alaw,
    Ulaw,
};

class ToneSource {
public:
    ToneSource() = default;
    ToneSource(int toneHz, int sampleRate, AudioLaw law);

    // The next `samples` samples, one byte each; the phase runs on between calls.
    std::vector<char> Next(int samples);

    static uint8_t EncodeAlaw(int16_t sample);
    static uint8_t EncodeUlaw(int16_t sample);

private:
    double m_step = 0.0;  // radians per sample
    double m_phase = 0.0;
    AudioLaw m_law = AudioLaw::Alaw;
};

}  // namespace devicesim
