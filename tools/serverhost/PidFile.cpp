/*
 * Marks a running host by a file that holds its pid and an flock. Acquire takes the exclusive
 * lock, writes the pid and keeps the descriptor in m_fd, so the lock lasts until the destructor
 * closes it or the process ends. Holder only probes with a shared lock and reads the pid when that
 * is refused.
 */
#include "PidFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace serverhost {

namespace {

constexpr int kLockTries = 100;
constexpr std::chrono::milliseconds kLockPause{10};

// The first line of the file as a pid; 0 when it is none.
pid_t ReadPid(int fd)
{
    char text[32] = {};
    ssize_t length = pread(fd, text, sizeof(text) - 1, 0);
    if (length <= 0)
        return 0;
    pid_t pid = 0;
    for (ssize_t i = 0; i < length && text[i] != '\n'; ++i) {
        // The limit is tested before the multiplication: the largest value that passes, 10000000,
        // grows to at most 100000009, which a 32-bit pid_t still holds.
        if (text[i] < '0' || text[i] > '9' || pid > 10000000)
            return 0;
        pid = pid * 10 + (text[i] - '0');
    }
    return pid;
}

} // namespace

PidFile::~PidFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

pid_t PidFile::Holder(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    pid_t holder = 0;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
    } else {
        pid_t pid = ReadPid(fd);
        holder = pid > 0 ? pid : -1;
    }
    close(fd);
    return holder;
}

bool PidFile::Acquire(const std::string& path, std::string* why)
{
    // Opened without O_TRUNC, because the file may belong to a running host whose pid is still to
    // be read for the message.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    int result = -1;
    // 100 tries with 10 ms between them wait about one second; an error other than a busy lock
    // ends the loop at once.
    for (int i = 0; i < kLockTries; ++i) {
        result = flock(fd, LOCK_EX | LOCK_NB);
        if (result == 0 || errno != EWOULDBLOCK)
            break;
        std::this_thread::sleep_for(kLockPause);
    }
    if (result != 0) {
        pid_t other = ReadPid(fd);
        *why = other > 0 ? "the server host with pid " + std::to_string(other) + " holds " + path
                         : "another process holds " + path;
        close(fd);
        return false;
    }
    // Written over the old text and then cut, so that a reader never finds
    // the file empty once it held a pid.
    std::string text = std::to_string(getpid()) + "\n";
    if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())
        || ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        *why = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace serverhost
