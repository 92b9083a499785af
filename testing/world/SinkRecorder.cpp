/*
 * Runs parec on the sink's monitor and treats its captured output as the recording, so waits are
 * counted in bytes and samples() converts everything captured so far. The PulseServer must have
 * started before start() and must outlive the recorder, which holds only a reference to it.
 */
#include "SinkRecorder.h"

#include <cstring>
#include <string>

namespace wardex_testing {

namespace {

constexpr std::chrono::seconds kFirstSamples{60};

size_t bytesFor(std::chrono::milliseconds duration)
{
    // Multiplying before dividing keeps short durations from becoming zero: 20 ms gives 20 * 16000
    // / 1000 = 320 samples, or 640 bytes.
    return static_cast<size_t>(duration.count()) * SinkRecorder::kRate / 1000 * sizeof(int16_t);
}

std::vector<int16_t> toSamples(const std::string& bytes)
{
    // The division drops an odd last byte, which is half a sample still arriving.
    std::vector<int16_t> result(bytes.size() / sizeof(int16_t));
    if (!result.empty())
        std::memcpy(result.data(), bytes.data(), result.size() * sizeof(int16_t));
    return result;
}

} // namespace

SinkRecorder::SinkRecorder(const PulseServer& server) : m_server(server) {}

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    if (!m_server.started() || m_parec.running())
        return false;
    ProgramOptions options;
    options.environment = m_server.clientEnvironment();
    options.captureOutput = true;
    // A short latency: what is played shows up in the recording soon.
    bool spawned = m_parec.start({"parec", "--device=" + m_server.sinkName() + ".monitor", "--format=s16le",
                                  "--channels=1", "--rate=" + std::to_string(kRate), "--raw", "--latency-msec=20"},
                                 options);
    return spawned && m_parec.waitForOutputSize(sizeof(int16_t), kFirstSamples);
}

std::vector<int16_t> SinkRecorder::samples()
{
    return toSamples(m_parec.output());
}

bool SinkRecorder::waitFor(std::chrono::milliseconds recorded, std::chrono::milliseconds timeout)
{
    return m_parec.waitForOutputSize(bytesFor(recorded), timeout);
}

void SinkRecorder::stop()
{
    m_parec.stop();
}

} // namespace wardex_testing
