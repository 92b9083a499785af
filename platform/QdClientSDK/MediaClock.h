// Media time of a stream: a start in seconds since 1970 plus the frames
// counted since, at the stream's frame rate. Producers stamp frames with
// their own clocks (some with the arrival time, recordings arrive faster
// than real time), so the count is the only time every route agrees on.
#pragma once

#include <cstdint>
#include <mutex>

namespace qdsdk {

class MediaClock {
public:
    static constexpr int kDefaultFrameRate = 25;

    void rebase(uint32_t start)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_start = start;
        m_frames = 0;
    }
    // A frame rate above 0 replaces the one in use.
    void setFrameRate(int frameRate)
    {
        if (frameRate <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frameRate = frameRate;
    }
    // Counts one frame; the time of the frame counted.
    uint32_t tick()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        uint32_t at = timeLocked();
        ++m_frames;
        return at;
    }
    uint32_t now() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return timeLocked();
    }
    // Milliseconds of the frames counted, for a recorder's time stamps.
    uint64_t elapsedMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames * 1000 / static_cast<uint64_t>(m_frameRate);
    }

private:
    uint32_t timeLocked() const { return m_start + static_cast<uint32_t>(m_frames / static_cast<uint64_t>(m_frameRate)); }

    mutable std::mutex m_mutex;
    uint32_t m_start = 0;
    uint64_t m_frames = 0;
    int m_frameRate = kDefaultFrameRate;
};

} // namespace qdsdk
