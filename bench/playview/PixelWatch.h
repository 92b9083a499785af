// Watches one point of an X window from a thread of its own, on an X
// connection of its own, until the point shows a given colour: the moment a
// picture of that colour was first drawn there, whoever drew it. Sampling
// every millisecond bounds the error of the moment to about that.
#pragma once

#include <ChannelLook.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class PixelWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit PixelWatch(const std::string& display);
    ~PixelWatch();
    PixelWatch(const PixelWatch&) = delete;
    PixelWatch& operator=(const PixelWatch&) = delete;

    // Starts watching (x, y) of window; returns at once. A watch already
    // running is stopped first.
    void start(unsigned long window, int x, int y, const devicesim::Rgb& colour);
    void stop();
    // Whether the colour showed, and when it first did.
    bool seen() const { return m_seen.load(); }
    Clock::time_point seenAt() const { return m_seenAt; }

private:
    void run(unsigned long window, int x, int y, devicesim::Rgb colour);

    std::string m_display;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    Clock::time_point m_seenAt;
};
