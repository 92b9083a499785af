/*
 * Spawns a child in a process group of its own, collects its exit status and, when asked, gathers
 * its standard output on a reader thread. start sets up the descriptors, the environment and the
 * reader; wait and running poll for the exit through reap; stop ends the group, joins the reader
 * and makes the object ready for another start. m_mutex guards m_output and m_outputClosed, which
 * the reader shares with the waiting methods, and m_stopping tells the reader to finish. The
 * process id and status have no lock, so the control methods belong to one thread at a time.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wardex_testing {

namespace {

// Without a "=" the whole text is the name, so "DISPLAY" and "DISPLAY=:1" both give "DISPLAY".
std::string nameOf(const std::string& assignment)
{
    return assignment.substr(0, assignment.find('='));
}

// The test's environment with the child's changes applied.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
        result.emplace_back(*entry);
    // Changes apply in order and each first drops the entries of its name, so no name is set twice
    // by them and the last change wins. One without "=" adds nothing back and so removes the
    // variable.
    for (const std::string& change : changes) {
        const std::string name = nameOf(change);
        std::vector<std::string> kept;
        for (const std::string& entry : result) {
            if (nameOf(entry) != name)
                kept.push_back(entry);
        }
        if (change.find('=') != std::string::npos)
            kept.push_back(change);
        result.swap(kept);
    }
    return result;
}

// The result points into strings, which must outlive it and stay unchanged. The null at the end is
// how the spawn call finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Frees the spawn attributes on every way out of start().
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

ProgramRun::~ProgramRun()
{
    stop();
}

bool ProgramRun::start(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    if (argv.empty() || (m_pid > 0 && running()))
        return false;
    // Even an earlier child that has exited needs this: its reader may still be joinable, and
    // assigning a new thread over it would end the test program.
    stop();
    SpawnSetup setup;
    // A child that reads its standard input gets the end of file at once instead of taking the
    // test's input.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (options.captureOutput) {
        // Close-on-exec keeps the pipe's own descriptors out of spawned programs. A stray copy of
        // the write end would hold back the end of file the reader waits for. The copy made as
        // descriptor 1 does not have the flag.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], 1);
    } else if (!options.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&setup.actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    // The file actions run in order, so descriptor 1 is already the file when it is copied to 2.
    // The two then share one position; opening the file twice would let each overwrite the other's
    // text.
    bool errorWithOutput =
        !options.captureOutput && !options.outputFile.empty() && options.errorFile == options.outputFile;
    if (errorWithOutput)
        posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    else if (!options.errorFile.empty())
        posix_spawn_file_actions_addopen(&setup.actions, 2, options.errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
    // A group of its own, so that stopping it also stops what it started.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which is why signal and stop can
    // address it as -m_pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(options.environment);
    std::vector<char*> argPointers = pointers(args);
    std::vector<char*> envPointers = pointers(env);
    pid_t pid = -1;
    int result = posix_spawnp(&pid, args[0].c_str(), &setup.actions, &setup.attributes, argPointers.data(),
                              envPointers.data());
    // The test must give up its write end, or the reader would never see the end of file after the
    // child exits.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (result != 0) {
        std::fprintf(stderr, "ProgramRun: cannot start %s: %s\n", args[0].c_str(), std::strerror(result));
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        return false;
    }
    // The last run's state is replaced only once the new child exists. stop has joined the old
    // reader, so no lock is needed, and m_stopping must be false before the new reader starts.
    m_pid = pid;
    m_status = kNotExited;
    m_endedBySignal = false;
    m_output.clear();
    m_outputClosed = !options.captureOutput;
    m_stopping = false;
    // The reader owns the read end from here and closes it.
    if (options.captureOutput)
        m_reader = std::thread([this, fd = pipeFds[0]] { readOutput(fd); });
    return true;
}

void ProgramRun::readOutput(int fd)
{
    char buffer[16384];
    // Once the child is stopped, whatever still holds the pipe (a process
    // that left its group) gets a moment to finish, not forever.
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
    while (std::chrono::steady_clock::now() < until) {
        // The first round that sees m_stopping sets a limit one second ahead; until then there is
        // none.
        if (until == std::chrono::steady_clock::time_point::max() && m_stopping)
            until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        pollfd ready{fd, POLLIN, 0};
        // The short timeout brings the loop back to look at m_stopping even when the child writes
        // nothing.
        int polled = poll(&ready, 1, 50);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            break;
        if (polled == 0)
            continue;
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of file: every holder of the write end has closed it.
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output.append(buffer, static_cast<size_t>(n));
        m_changed.notify_all();
    }
    close(fd);
    // Waiters are woken here too, so that they give up at once when no more output can come
    // instead of sitting out their timeout.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputClosed = true;
    m_changed.notify_all();
}

// True means there is nothing left to wait for: no child, a status already known, or one collected
// now. False comes only from a child still running when block is false.
bool ProgramRun::reap(bool block)
{
    if (m_pid <= 0)
        return true;
    // A child can be waited for only once, so the stored status answers every later call.
    if (m_status != kNotExited)
        return true;
    int status = 0;
    pid_t result = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    if (result == 0)
        return false;
    if (result == m_pid) {
        m_endedBySignal = !WIFEXITED(status);
        // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        // A failed waitpid is stored as 127, so that wait does not poll on for a status it cannot
        // get.
        m_status = 127;
    }
    return true;
}

int ProgramRun::wait(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The child is looked at before the clock, so a timeout of 0 still notices one that has
    // already exited.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return kNotExited;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_status;
}

bool ProgramRun::running()
{
    return m_pid > 0 && !reap(false);
}

bool ProgramRun::signal(int number)
{
    // Once the child is reaped the system may give its number to another process, so nothing is
    // sent any more.
    if (m_pid <= 0 || m_status != kNotExited)
        return false;
    return kill(-m_pid, number) == 0;
}

bool ProgramRun::stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return true;
    if (!reap(false)) {
        // The whole group is asked, but the grace period watches the child alone.
        kill(-m_pid, SIGTERM);
        if (wait(grace) == kNotExited) {
            kill(-m_pid, SIGKILL);
            reap(true);
        }
    }
    // Whatever the child left in its group goes too.
    kill(-m_pid, SIGKILL);
    // The reader may now take a second at most to drain the pipe. Joining it means that output is
    // final when stop returns.
    m_stopping = true;
    if (m_reader.joinable())
        m_reader.join();
    // Signal 0 sends nothing and only tests whether the pid exists.
    bool gone = kill(m_pid, 0) != 0 && errno == ESRCH;
    m_pid = -1;
    return gone;
}

std::string ProgramRun::output()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
}

bool ProgramRun::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait also ends when the output closes, so the text is looked for once more to tell the
    // two cases apart. The search covers everything since start, so text that came before the call
    // counts.
    return m_changed.wait_for(lock, timeout,
                              [&] { return m_output.find(text) != std::string::npos || m_outputClosed; }) &&
           m_output.find(text) != std::string::npos;
}

bool ProgramRun::waitForOutputSize(size_t size, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_output.size() >= size || m_outputClosed; }) &&
           m_output.size() >= size;
}

int ProgramRun::run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                    const ProgramOptions& options, std::string* output)
{
    ProgramOptions runOptions = options;
    // Whether output was given decides this, whatever the caller's options say.
    runOptions.captureOutput = output != nullptr;
    ProgramRun program;
    if (!program.start(argv, runOptions))
        return 127;
    // The status is taken before stop, so a child killed for running too long still reports
    // kNotExited and not 137.
    int status = program.wait(timeout);
    if (status == kNotExited)
        std::fprintf(stderr, "ProgramRun: %s did not finish in %lld ms\n", argv[0].c_str(),
                     static_cast<long long>(timeout.count()));
    program.stop();
    // Only after stop has joined the reader is the text complete.
    if (output != nullptr)
        *output = program.output();
    return status;
}

} // namespace wardex_testing
