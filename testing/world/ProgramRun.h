// One run of an outside program started by a test (xdotool, ffmpeg, a sound
// server, the program under test): spawned without a shell, with variables
// of the test's choice on top of the test's own environment, its output
// optionally kept, and stopped and reaped at scope end at the latest.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace wardex_testing {

struct ProgramOptions {
    // "NAME=VALUE" set for the child, or "NAME" alone to remove it.
    std::vector<std::string> environment;
    // Keep what the child writes to its standard output (see output()).
    bool captureOutput = false;
    // Without captureOutput: the file the child's standard output goes to,
    // emptied first; the test's own when empty.
    std::string outputFile;
    // Where the child's standard error goes; the test's own when empty. The
    // same path as outputFile puts both into that one file, in order.
    std::string errorFile;
};

class ProgramRun {
public:
    static constexpr int kNotExited = -1;

    ProgramRun() = default;
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // argv[0] is a path or a name looked up on PATH. False when the program
    // could not be started, or an earlier one still runs.
    bool start(const std::vector<std::string>& argv, const ProgramOptions& options = ProgramOptions());

    // Waits up to timeout for the child to exit: its exit status, 128 + the
    // signal that ended it, or kNotExited.
    int wait(std::chrono::milliseconds timeout);
    // Asks the child to stop (SIGTERM), waits up to grace, then kills it;
    // always reaps it. True when nothing of it is left.
    bool stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
    bool running();
    pid_t pid() const { return m_pid; }
    // Sends number to the child's group while the child is not reaped
    // (SIGSTOP and SIGCONT freeze and thaw it). True when it was delivered.
    bool signal(int number);
    // The child's own exit code once it exited; kNotExited before, or when a
    // signal ended it.
    int exitCode() const { return m_endedBySignal ? kNotExited : m_status; }

    // What the child wrote so far (with captureOutput).
    std::string output();
    // Waits up to timeout until the output holds text.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Waits up to timeout until the output has at least size bytes.
    bool waitForOutputSize(size_t size, std::chrono::milliseconds timeout);

    // Starts, waits up to timeout (the child is killed past it), returns the
    // exit status or kNotExited; output, when given, receives the child's
    // standard output.
    static int run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                   const ProgramOptions& options = ProgramOptions(), std::string* output = nullptr);

private:
    bool reap(bool block);
    void readOutput(int fd);

    pid_t m_pid = -1;
    int m_status = kNotExited;
    bool m_endedBySignal = false;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_output;
    bool m_outputClosed = false;
    std::atomic<bool> m_stopping{false};
};

} // namespace wardex_testing
