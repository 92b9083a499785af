/*
 * Runs work on one loop thread and, at the end, closes the retired sockets there.
 */
#include "SimLoop.h"

#include <unistd.h>

#include "api_scudt.h"
#include "ground_call.h"

namespace cloudsim {

SimLoop::SimLoop(const char* name) : _ground(GroundMsInit(name, nullptr, nullptr)) {}

SimLoop::~SimLoop()
{
    // The transport lets go of the loop before the sockets are closed, and both happen before the
    // loop itself is destroyed.
    Call([this] {
        SctReleaseGround(_ground);
        for (int fd : _retired)
            close(fd);
        _retired.clear();
    });
    GroundMsDestroy(_ground, nullptr);
}

void SimLoop::RetireSocket(int fd)
{
    Call([this, fd] { _retired.push_back(fd); });
}

void SimLoop::Call(const std::function<void()>& work) const { GroundMsCall(_ground, work); }

}  // namespace cloudsim
