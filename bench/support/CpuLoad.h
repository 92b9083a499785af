// A CPU load beside a figure: stress-ng with the given number of busy
// workers at the given niceness for as long as the object lives (none for
// 0, or when stress-ng is not installed). It inherits this process's
// cores, so the workers compete on exactly the cores the measured code may
// use. Only the stress-ng it started is ended, by its pid.
#pragma once

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

class CpuLoad {
public:
    // nice 19 takes only what the measured code leaves of the cores; nice 0
    // competes with it for every time slice, as a busy workstation does.
    explicit CpuLoad(int workers, int nice = 19)
    {
        if (workers <= 0)
            return;
        // nice runs stress-ng in its own process, so the pid is stress-ng's.
        std::vector<std::string> args = {"nice", "-n", std::to_string(nice), "stress-ng", "--cpu",
                                         std::to_string(workers), "--quiet"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, "nice", nullptr, nullptr, argv.data(), environ) == 0)
            m_child = child;
    }
    ~CpuLoad()
    {
        if (m_child <= 0)
            return;
        // stress-ng ends its workers when it is asked to end.
        kill(m_child, SIGTERM);
        int status = 0;
        waitpid(m_child, &status, 0);
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    bool Running() const { return m_child > 0; }

    // The cores this process may run on (taskset narrows them).
    static int Cores()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int>(online) : 8;
    }

    // Twice those cores, the load a busy workstation puts beside us.
    static int TwiceTheCores() { return 2 * Cores(); }

private:
    pid_t m_child = -1;
};

} // namespace benchsupport
