/*
 * Makes a sine tone as G.711 bytes, one per sample. Next turns the running phase into a 16-bit
 * sample and hands it to the encoder of the chosen law; the phase is kept in the object, so blocks
 * join without a jump. The encoders keep no state and can be used alone.
 */
#include "ToneSource.h"

#include <cmath>

namespace devicesim {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Well below full scale: no clipping in either law.
constexpr double kAmplitude = 12000.0;

}  // namespace

ToneSource::ToneSource(int toneHz, int sampleRate, AudioLaw law)
    : m_step(sampleRate > 0 ? kTwoPi * toneHz / sampleRate : 0.0), m_law(law)
{
}

std::vector<char> ToneSource::Next(int samples)
{
    std::vector<char> bytes(samples > 0 ? static_cast<size_t>(samples) : 0);
    for (char& byte : bytes) {
        auto sample = static_cast<int16_t>(std::lround(kAmplitude * std::sin(m_phase)));
        byte = static_cast<char>(m_law == AudioLaw::Alaw ? EncodeAlaw(sample) : EncodeUlaw(sample));
        m_phase += m_step;
        if (m_phase >= kTwoPi)
            m_phase -= kTwoPi;
    }
    return bytes;
}

uint8_t ToneSource::EncodeAlaw(int16_t sample)
{
    int value = sample;
    uint8_t sign = 0x80;
    if (value < 0) {
        sign = 0x00;
        // One's complement, so -1 becomes 0 and -32768 becomes 32767.
        value = -value - 1;
    }
    value >>= 3;  // 13-bit magnitude
    if (value > 0xFFF)
        value = 0xFFF;
    int segment = 0;
    // For 1000 the value is 125, above 31 and 63 but not 127: segment 2, mantissa 15, and 0xAF ^
    // 0x55 gives 0xFA.
    for (int limit = 0x1F; value > limit && segment < 7; limit = (limit << 1) | 1)
        ++segment;
    int mantissa = segment == 0 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    uint8_t code = static_cast<uint8_t>(sign | (segment << 4) | mantissa);
    return static_cast<uint8_t>(code ^ 0x55);
}

uint8_t ToneSource::EncodeUlaw(int16_t sample)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int value = sample;
    uint8_t sign = 0;
    if (value < 0) {
        sign = 0x80;
        value = -value;
    }
    if (value > kClip)
        value = kClip;
    // The bias guarantees a set bit from bit 7 up for the search below: 0 becomes 132, exponent 0,
    // byte 0xFF.
    value += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    int mantissa = (value >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

}  // namespace devicesim
