// The server host's pid file. Once the host listens it writes its pid into
// the file and holds an exclusive flock on it for as long as it runs: the
// client's service control tells a running host from a stale file by the
// lock, never by the pid alone. The lock goes with the process, however it
// ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace serverhost {

class PidFile {
public:
    PidFile() = default;
    ~PidFile();
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

    // The pid written in the file while another process holds its lock;
    // 0 when the file is missing or its lock is free, -1 when it is held
    // and names no pid.
    static pid_t Holder(const std::string& path);

    // Takes the lock and writes this process's pid. A status check holds a
    // shared lock for an instant, so a busy lock is tried again for a
    // while before it counts as another host's. False with the reason.
    bool Acquire(const std::string& path, std::string* why);

private:
    int m_fd = -1;
};

} // namespace serverhost
