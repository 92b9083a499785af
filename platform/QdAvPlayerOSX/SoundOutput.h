// Sound played through the PulseAudio server of the session (the simple
// API): signed 16-bit mono samples at kRate, written by a thread of its
// own. Live sound must not lag: the server holds at most kServerBuffer
// (enough for frames that come a frame period late), and samples waiting
// beyond kQueueLimit are dropped, oldest first, rather than let the delay
// grow. After running dry the server starts again once kRestart is there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace avplayer {

class SoundOutput {
public:
    static constexpr int kRate = 48000;
    static constexpr std::chrono::milliseconds kServerBuffer{120};
    static constexpr std::chrono::milliseconds kRestart{40};
    static constexpr std::chrono::milliseconds kQueueLimit{160};

    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Connects to the server and starts the writer. False, with the
    // reason in error, when no server runs (none is started for it).
    bool open(const std::string& streamName, std::string& error);
    // Queues samples; over the limit the oldest go, down to half of it.
    void write(const int16_t* samples, size_t count);
    // Drops what is queued and what the server has not played yet.
    void clear();
    // Samples dropped so far to keep the delay bounded.
    uint64_t dropped() const;

private:
    struct ServerDeleter {
        void operator()(pa_simple* server) const;
    };

    void run();
    static size_t samplesIn(std::chrono::milliseconds duration);

    std::unique_ptr<pa_simple, ServerDeleter> m_server;   // the writer's once it runs
    std::thread m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int16_t> m_queue;
    bool m_stopping = false;
    bool m_clear = false;
    bool m_broken = false;          // the server went away: nothing more is played
    uint64_t m_dropped = 0;
};

} // namespace avplayer
