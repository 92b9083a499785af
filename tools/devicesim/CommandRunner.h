// The commands that steer the running program's devices, from standard
// input or the control socket: one line in, one answer line out ("ok",
// "error: ..." or a count). A command goes to every device unless "device K " (1-based)
// comes first.
#pragma once

#include "DeviceSim.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devicesim {

class CommandRunner {
public:
    explicit CommandRunner(std::vector<DeviceSim*> devices);
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Safe from several threads; answers without the line end.
    std::string Run(const std::string& line);

private:
    std::string Apply(const std::vector<DeviceSim*>& targets, const std::vector<std::string>& words);
    // The video frames the targets sent so far, as a decimal count.
    static std::string FramesSent(const std::vector<DeviceSim*>& targets);
    std::string Refuse(const std::vector<DeviceSim*>& targets, long seconds);

    std::vector<DeviceSim*> m_devices;
    std::mutex m_runMutex;
    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    bool m_stopping = false;
    std::list<std::thread> m_timers;
};

}  // namespace devicesim
