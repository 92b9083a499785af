// A CPU load beside a figure: stress-ng with the given number of busy
// workers at the lowest priority (nice 19: it takes what the measured code
// leaves of the cores) for as long as the object lives (none for 0, or when stress-ng is not
// installed). Only the stress-ng it started is ended, by its pid.
#pragma once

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
    explicit CpuLoad(int workers)
    {
        if (workers <= 0)
            return;
        // nice runs stress-ng in its own process, so the pid is stress-ng's.
        std::vector<std::string> args = {"nice", "-n", "19", "stress-ng", "--cpu", std::to_string(workers), "--quiet"};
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

    // Twice the machine's cores, the load a busy workstation puts beside us.
    static int TwiceTheCores()
    {
        long cores = sysconf(_SC_NPROCESSORS_ONLN);
        return cores > 0 ? static_cast<int>(2 * cores) : 16;
    }

private:
    pid_t m_child = -1;
};

} // namespace benchsupport
