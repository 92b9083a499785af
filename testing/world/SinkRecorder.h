// Records what is played into a PulseServer's sink, from the sink's monitor
// with parec: raw signed 16-bit mono samples at a fixed rate, ready for
// SoundMeasure.
#pragma once

#include "ProgramRun.h"
#include "PulseServer.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace wardex_testing {

class SinkRecorder {
public:
    static constexpr int kRate = 16000;

    explicit SinkRecorder(const PulseServer& server);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // Starts recording and waits until the first samples arrive (a
    // monitor delivers silence while nothing plays).
    bool start();
    // The samples recorded so far.
    std::vector<int16_t> samples();
    // Waits until at least that much has been recorded since start().
    bool waitFor(std::chrono::milliseconds recorded, std::chrono::milliseconds timeout);
    // Stops parec and reaps it; the samples stay readable.
    void stop();

private:
    const PulseServer& m_server;
    ProgramRun m_parec;
};

} // namespace wardex_testing
