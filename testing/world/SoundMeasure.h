// What a recording holds: its level and its dominant pitch, for checks such
// as "the alarm tone sounds at 880 Hz, loud enough".
#pragma once

#include <cstdint>
#include <vector>

namespace wardex_testing {

class SoundMeasure {
public:
    // RMS level against full scale, in dB; -120 for silence.
    static double levelDbfs(const std::vector<int16_t>& samples);
    // The frequency between lowHz and highHz with the most energy: a
    // Goertzel scan over a Hann window in steps of half the resolution the
    // length gives. 0 for an empty recording.
    static double dominantFrequency(const std::vector<int16_t>& samples, int rate, double lowHz = 50,
                                    double highHz = 4000);
    // The RMS level in dB against full scale of the part of the sound at
    // one frequency (a Goertzel filter over a Hann window): where several
    // tones sound at once, each one's own level; -120 when it is absent.
    static double toneLevelDbfs(const std::vector<int16_t>& samples, int rate, double frequency);
    // The loudest stretch of that length (the whole when shorter): where a
    // sound sits in a recording that also holds the silence around it.
    static std::vector<int16_t> loudestSpan(const std::vector<int16_t>& samples, int rate, int spanMs);
};

} // namespace wardex_testing
