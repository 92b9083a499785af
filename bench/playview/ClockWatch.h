// Reads the device's clock off the pictures of many X windows at once: from
// a thread of its own, on an X connection of its own, one point of every
// window is sampled in turn, and each time a window's point turns to
// another colour of the seconds clip the moment and the colour are kept.
// With the simulated device's --live-clock, the clip's second S leaves the
// device at second S of the monotonic clock, so a change to the colour of
// second S drawn at time T says the picture took T - S from the device's
// send to the screen (read modulo the clip's eight seconds).
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ClockWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Point {
        unsigned long window = 0;
        int x = 0;
        int y = 0;
    };
    struct Change {
        size_t point = 0;
        int colour = 0; // index into the seconds clip's colours
        Clock::time_point at;
    };

    explicit ClockWatch(const std::string& display);
    ~ClockWatch();
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

    void start(std::vector<Point> points);
    void stop();
    // The changes seen from `from` on, in order.
    std::vector<Change> changesSince(Clock::time_point from) const;
    // A change's delay from the device's send of its picture, in ms.
    static double delayMs(const Change& change);

private:
    void run(std::vector<Point> points);

    std::string m_display;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
};
