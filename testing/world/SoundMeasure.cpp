/*
 * Measures the level and pitch of 16-bit samples, scaled so that full scale is 1.0. Both tone
 * measurements put a Hann window over the samples and pass them to the same Goertzel filter, one
 * scanning a range and the other testing a single frequency. The functions keep no state between
 * calls, and no level goes below the silence value.
 */
#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>

namespace wardex_testing {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilenceDb = -120.0;

// Returns the squared magnitude at one frequency, which need not be a whole DFT bin. It is not
// divided by the length, so powers compare directly only between inputs of equal length.
double goertzelPower(const std::vector<double>& x, double frequency, int rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / rate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double sample : x) {
        double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

} // namespace

double SoundMeasure::levelDbfs(const std::vector<int16_t>& samples)
{
    if (samples.empty())
        return kSilenceDb;
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    double rms = std::sqrt(sum / samples.size()) / 32768.0;
    // The logarithm of zero is minus infinity, so digital silence is handled apart. An RMS of 0.5
    // gives about -6 dB.
    return rms > 0.0 ? std::max(20.0 * std::log10(rms), kSilenceDb) : kSilenceDb;
}

double SoundMeasure::dominantFrequency(const std::vector<int16_t>& samples, int rate, double lowHz, double highHz)
{
    if (samples.empty() || rate <= 0)
        return 0.0;
    const size_t n = samples.size();
    std::vector<double> windowed(n);
    for (size_t i = 0; i < n; ++i) {
        // The fade to zero at both ends keeps a tone cut off mid-period from leaking into distant
        // frequencies. A single sample gets weight 1, as n - 1 would divide by zero.
        double hann = n > 1 ? 0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1)) : 1.0;
        windowed[i] = samples[i] / 32768.0 * hann;
    }
    // One second at 16000 Hz gives 0.5 Hz steps. A longer recording means more steps over more
    // samples, so the work grows with the square of its length.
    const double step = 0.5 * rate / static_cast<double>(n);
    double best = 0.0;
    double bestPower = -1.0;
    for (double f = lowHz; f <= std::min(highHz, rate / 2.0); f += step) {
        double power = goertzelPower(windowed, f, rate);
        // Of equal powers the lowest frequency wins.
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

double SoundMeasure::toneLevelDbfs(const std::vector<int16_t>& samples, int rate, double frequency)
{
    if (samples.size() < 2 || rate <= 0)
        return kSilenceDb;
    const size_t n = samples.size();
    std::vector<double> windowed(n);
    for (size_t i = 0; i < n; ++i)
        windowed[i] = samples[i] / 32768.0 * (0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1)));
    // A sine of peak a gives a Goertzel magnitude of a * n / 4 through the
    // window (its coherent gain is a half).
    double peak = 4.0 * std::sqrt(std::max(goertzelPower(windowed, frequency, rate), 0.0)) / n;
    // A full-scale sine has peak 1 and so reads about -3 dB, as it does in levelDbfs.
    double rms = peak / std::sqrt(2.0);
    return rms > 0.0 ? std::max(20.0 * std::log10(rms), kSilenceDb) : kSilenceDb;
}

std::vector<int16_t> SoundMeasure::loudestSpan(const std::vector<int16_t>& samples, int rate, int spanMs)
{
    // 500 ms at 16000 Hz is 8000 samples.
    const size_t span = static_cast<size_t>(rate) * static_cast<size_t>(std::max(spanMs, 1)) / 1000;
    if (span == 0 || samples.size() <= span)
        return samples;
    // A running sum of squares over every start point.
    double energy = 0.0;
    for (size_t i = 0; i < span; ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    double bestEnergy = energy;
    size_t bestStart = 0;
    for (size_t start = 1; start + span <= samples.size(); ++start) {
        double leaving = samples[start - 1];
        double entering = samples[start + span - 1];
        // Swapping one square per step avoids summing each span again.
        energy += entering * entering - leaving * leaving;
        // Of equally loud spans the earliest is kept.
        if (energy > bestEnergy) {
            bestEnergy = energy;
            bestStart = start;
        }
    }
    return std::vector<int16_t>(samples.begin() + static_cast<long>(bestStart),
                                samples.begin() + static_cast<long>(bestStart + span));
}

} // namespace wardex_testing
