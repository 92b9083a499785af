// A private PulseAudio null sink that records what it plays, with this
// process's own sound sent to it while the object lives: what the sound
// tests of the player, the display bridge and the client SDK listen to.
#pragma once

#include "PulseServer.h"
#include "SinkRecorder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wardex_testing {

class ListeningSink {
public:
    ListeningSink() = default;
    ~ListeningSink() { stop(); }
    ListeningSink(const ListeningSink&) = delete;
    ListeningSink& operator=(const ListeningSink&) = delete;

    // False when the server or its recording did not start.
    bool start()
    {
        m_server = std::make_unique<PulseServer>();
        if (!m_server->started())
            return false;
        for (const std::string& entry : m_server->clientEnvironment()) {
            size_t equals = entry.find('=');
            m_names.push_back(entry.substr(0, equals));
            setenv(m_names.back().c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        m_ear = std::make_unique<SinkRecorder>(*m_server);
        return m_ear->start();
    }
    // Ends the recording and the server, and gives the process its own
    // sound settings back; true when no server process is left.
    bool stop()
    {
        m_ear.reset();
        for (const std::string& name : m_names)
            unsetenv(name.c_str());
        m_names.clear();
        bool stopped = !m_server || m_server->stop();
        m_server.reset();
        return stopped;
    }

    size_t heardSoFar() { return m_ear ? m_ear->samples().size() : 0; }
    // What was played from sample `from` on.
    std::vector<int16_t> heardSince(size_t from)
    {
        std::vector<int16_t> all = m_ear ? m_ear->samples() : std::vector<int16_t>();
        return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }

    // What was played from sample `from` on, once `ms` more of it have been
    // recorded (or a minute passed).
    std::vector<int16_t> heardFor(size_t from, int ms)
    {
        size_t want = from + static_cast<size_t>(SinkRecorder::kRate) * static_cast<size_t>(ms) / 1000;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (heardSoFar() < want && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return heardSince(from);
    }

private:
    std::unique_ptr<PulseServer> m_server;
    std::vector<std::string> m_names;
    std::unique_ptr<SinkRecorder> m_ear;
};

} // namespace wardex_testing
