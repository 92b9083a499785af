// When each frame of a stream was handed over, found again by the frame's
// stream-header time stamp and length when its packet reaches a client.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class HandOverBook {
public:
    using Clock = std::chrono::steady_clock;

    static uint64_t Key(uint32_t timeStamp, uint32_t frameLength)
    {
        return (static_cast<uint64_t>(timeStamp) << 32) | frameLength;
    }

    void Mark(uint64_t key, Clock::time_point at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_times[key] = at;
    }

    bool Find(uint64_t key, Clock::time_point* at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_times.find(key);
        if (found == m_times.end())
            return false;
        *at = found->second;
        return true;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_times.clear();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<uint64_t, Clock::time_point> m_times;
};
