/*
 * Plays mono 16-bit samples by handing them from the caller's thread to a writer thread, which
 * feeds a PulseAudio stream in small chunks. Opening first probes for a running server with a
 * throwaway connection, then creates the stream and starts the writer. The queue and the stop,
 * clear and broken flags are shared under one mutex, which is released around the writer's calls
 * to the server. Destruction joins the writer before it touches the stream.
 */
#include "SoundOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <algorithm>

namespace avplayer {
namespace {

// What the writer hands the server at a time.
constexpr std::chrono::milliseconds kChunk{10};
// How long the writer waits for samples before it looks at the stop again.
constexpr std::chrono::milliseconds kIdleWait{50};
// How long a server may take to accept a connection.
constexpr std::chrono::seconds kConnectWait{2};
// Bounds each poll to 50 ms, so the connect deadline is checked even when no event arrives.
constexpr int kLoopStepUs = 50000;

struct MainLoopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// True when a server runs and takes connections. The simple API would
// start a server of its own when it finds none: without one the sound
// stays off instead.
bool serverRunning(std::string& error)
{
    std::unique_ptr<pa_mainloop, MainLoopDeleter> loop(pa_mainloop_new());
    if (!loop) {
        error = "no main loop";
        return false;
    }
    // Declared after the loop and so destroyed before it: the context works through the loop's
    // API.
    std::unique_ptr<pa_context, ContextDeleter> context(pa_context_new(pa_mainloop_get_api(loop.get()), "Wardex"));
    if (!context) {
        error = "no context";
        return false;
    }
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = pa_strerror(pa_context_errno(context.get()));
        return false;
    }
    auto until = std::chrono::steady_clock::now() + kConnectWait;
    while (std::chrono::steady_clock::now() < until) {
        pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        if (pa_mainloop_prepare(loop.get(), kLoopStepUs) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            break;
    }
    // The code is 0 when the deadline passed without an error from the context, hence the fallback
    // text.
    int code = pa_context_errno(context.get());
    error = code != 0 ? pa_strerror(code) : "the server did not answer";
    return false;
}

} // namespace

void SoundOutput::ServerDeleter::operator()(pa_simple* server) const
{
    pa_simple_free(server);
}

size_t SoundOutput::samplesIn(std::chrono::milliseconds duration)
{
    // Multiplies before dividing, so short durations keep their samples: 10 ms gives 48000 * 10 /
    // 1000 = 480.
    return static_cast<size_t>(kRate) * static_cast<size_t>(duration.count()) / 1000;
}

SoundOutput::~SoundOutput()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    // Closing ends the sound now, not once the server's buffer has played.
    if (m_server)
        pa_simple_flush(m_server.get(), nullptr);
}

bool SoundOutput::open(const std::string& streamName, std::string& error)
{
    if (m_server)
        return true;
    if (!serverRunning(error))
        return false;
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = kRate;
    format.channels = 1;
    // Buffer sizes are in bytes: 120 ms is 5760 samples, 11520 bytes.
    auto bytes = static_cast<uint32_t>(samplesIn(kServerBuffer) * sizeof(int16_t));
    pa_buffer_attr buffer{};
    buffer.maxlength = bytes * 2;
    buffer.tlength = bytes;
    buffer.prebuf = static_cast<uint32_t>(samplesIn(kRestart) * sizeof(int16_t));
    // The value -1 leaves the choice to the server.
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int code = 0;
    pa_simple* server = pa_simple_new(nullptr, "Wardex", PA_STREAM_PLAYBACK, nullptr, streamName.c_str(), &format,
                                      nullptr, &buffer, &code);
    if (server == nullptr) {
        error = pa_strerror(code);
        return false;
    }
    // Set before the thread starts, because run() uses the stream without taking the lock.
    m_server.reset(server);
    m_writer = std::thread([this] { run(); });
    return true;
}

void SoundOutput::write(const int16_t* samples, size_t count)
{
    if (samples == nullptr || count == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_broken)
            return;
        m_queue.insert(m_queue.end(), samples, samples + count);
        size_t limit = samplesIn(kQueueLimit);
        if (m_queue.size() > limit) {
            // Cutting to half the limit makes one larger gap instead of a small one at every
            // write. With a limit of 7680, a queue of 8000 loses 4160 and keeps the newest 3840,
            // or 80 ms.
            size_t drop = m_queue.size() - limit / 2;
            m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(drop));
            m_dropped += drop;
        }
    }
    m_wake.notify_all();
}

void SoundOutput::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        // The flush is left to the writer, which may be inside a blocking write to the same stream
        // now.
        m_clear = true;
    }
    m_wake.notify_all();
}

uint64_t SoundOutput::dropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

void SoundOutput::run()
{
    std::vector<int16_t> chunk;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A stop ends the loop even with samples still queued; they are not played.
    while (!m_stopping) {
        if (m_clear) {
            m_clear = false;
            lock.unlock();
            pa_simple_flush(m_server.get(), nullptr);
            lock.lock();
            // The lock was released during the flush, so the stop and clear flags are read again.
            continue;
        }
        if (m_queue.empty()) {
            m_wake.wait_for(lock, kIdleWait);
            continue;
        }
        size_t count = std::min(m_queue.size(), samplesIn(kChunk));
        chunk.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
        // The chunk is a copy, so write() and clear() can change the queue while the server call
        // blocks.
        lock.unlock();
        // Blocks while the server's buffer is full: the pace of playing.
        int code = 0;
        bool written = pa_simple_write(m_server.get(), chunk.data(), chunk.size() * sizeof(int16_t), &code) >= 0;
        lock.lock();
        // A server that went away takes no more.
        if (!written) {
            // From here write() discards its samples, as no thread is left to empty the queue.
            m_broken = true;
            m_queue.clear();
            return;
        }
    }
}

} // namespace avplayer
