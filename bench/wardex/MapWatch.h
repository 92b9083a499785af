// Waits for a top-level window of an X display to be mapped, told by the
// server's own map notification rather than by polling, so that the moment
// a program's window appears is known to well under a millisecond. Set up
// before the program starts: only windows mapped after construction count.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct _XDisplay;

class MapWatch {
public:
    explicit MapWatch(const std::string& display);
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool connected() const { return m_display != nullptr; }
    // The first window mapped since construction whose title holds title
    // (a title set after the map counts when it is set); 0 when none came
    // within timeout.
    unsigned long waitMapped(const std::string& title, std::chrono::milliseconds timeout);

private:
    bool matches(unsigned long window, const std::string& title);
    // Waits up to the deadline for the next event to arrive; false past it.
    bool waitEvent(std::chrono::steady_clock::time_point deadline);

    struct Closer {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, Closer> m_display;
};
