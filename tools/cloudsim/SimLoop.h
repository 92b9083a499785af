// The one event-loop thread every part of a simulated cloud runs on.
#pragma once

#include <functional>
#include <vector>

#include "ground_event_ms.h"

struct event_base;

namespace cloudsim {

class SimLoop {
public:
    explicit SimLoop(const char* name = "cloudsim");
    ~SimLoop();
    SimLoop(const SimLoop&) = delete;
    SimLoop& operator=(const SimLoop&) = delete;

    // Runs the work on the loop and waits (at once when already there).
    void Call(const std::function<void()>& work) const;
    struct event_base* Base() const { return GroundMsGetBase(_ground); }
    GroundMs* Ground() const { return _ground; }
    // A UDP socket the reliable-UDP transport may still use: closed when the
    // loop ends, after the transport has let go of everything on it.
    void RetireSocket(int fd);

private:
    GroundMs* _ground;
    std::vector<int> _retired;
};

}  // namespace cloudsim
