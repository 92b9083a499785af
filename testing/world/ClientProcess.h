// The client program as a child of a test, in a program folder of its own:
// a copy of the built binary (the program keeps params.ini and Wardex.log
// in its own folder, and Qt resolves a symbolic link to the real one),
// links to the data folders beside it, its database.ini, and home,
// temporary and XDG folders of its own, drawing on a display the test
// gives. A copy the program starts of itself (the restart after a log-out)
// becomes this process's child too, so it can be found, waited for and
// stopped.
#pragma once

#include "ProgramRun.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wardex_testing {

class ClientProcess {
public:
    // display: where the client draws (an XvfbServer's display). folder:
    // the program folder of another ClientProcess to start in as well (a
    // second instance of the same installation and user); empty for a new
    // one.
    explicit ClientProcess(std::string display, const std::string& folder = std::string());
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // False when the program folder could not be made.
    bool ready() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }
    const std::string& programPath() const { return m_program; }

    // database.ini naming that database; the password never reaches a
    // command line.
    bool useDatabase(const std::string& host, unsigned int port, const std::string& user,
                     const std::string& password, const std::string& name);
    // database.ini as given, for files that are wrong on purpose.
    bool writeDatabaseIni(const std::string& text);
    void removeDatabaseIni();
    // The login's server history of the program's native settings holds
    // only this server ("127.0.0.1:PORT"), so that the login dialog, which
    // shows no server field, connects to it.
    bool useServer(const std::string& server);
    // One value of the program's params.ini, "section/key" as the program
    // names it (say "normal/connectDeviceDirectly"), for every later start;
    // the file's other lines stay as they are.
    bool writeParam(const std::string& key, const std::string& value);

    // "NAME=VALUE" for every later start, on top of the program's own
    // folders (a session bus of the test's, for instance).
    void addEnvironment(const std::string& variable);
    // Every later start records the message boxes the program shows (see
    // messageBoxes); false when the recorder is not built.
    bool watchMessageBoxes();
    // "title<TAB>text" of each message box shown so far, in order.
    std::vector<std::string> messageBoxes() const;
    // Every later start records where the shown widgets are, into
    // widgetPlacesPath() (see WidgetPlaces); false when the recorder is not
    // built.
    bool watchWidgetPlaces();
    std::string widgetPlacesPath() const;
    // Every later start records each call the program's pages receive (see
    // pageCalls); false when the recorder is not built.
    bool watchPageCalls();
    // One line "page <type> <what> <type> <value>" per call so far, in
    // order.
    std::string pageCalls() const;
    // Every later start times a 20 ms timer of the program's GUI thread;
    // false when the timer is not built.
    bool watchGuiLateness();
    // The most a tick of that timer came late, in milliseconds, since the
    // steady-clock time given (the program writes what it saw a few times a
    // second); -1 when nothing was written since then.
    long long guiLatenessSince(std::chrono::steady_clock::time_point since) const;
    // The program's resident memory in kilobytes, from /proc; -1 when it
    // does not run.
    long long residentKb() const;

    // Starts the program with these arguments; false when it could not.
    bool start(const std::vector<std::string>& arguments = {});
    // Waits up to timeout for the exit: the exit status (-1 as 255), 128 +
    // the signal, or ProgramRun::kNotExited.
    int wait(std::chrono::milliseconds timeout);
    bool stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
    // SIGKILL, as a crash ends it, and reaped.
    void kill();
    bool running();
    pid_t pid() const { return m_run.pid(); }

    // The first shown window whose title holds title; 0 when none showed
    // within timeout.
    unsigned long window(const std::string& title, std::chrono::milliseconds timeout);
    // The window (or the screen, for 0) into the test's artefacts; the
    // file's path or empty.
    std::string screenshot(unsigned long window, const std::string& name);

    // A running copy of the program other than the one started here, found
    // by its program path; 0 when none appeared within timeout.
    pid_t restartedCopy(std::chrono::milliseconds timeout);
    // The arguments of a process as /proc holds them, argv[0] first.
    static std::vector<std::string> commandLine(pid_t pid);
    // Waits up to timeout for a copy found by restartedCopy to exit: its
    // exit status as wait() gives it.
    int waitCopy(pid_t copy, std::chrono::milliseconds timeout);
    // SIGKILL to every copy still running, reaped.
    void killCopies();

    // The TCP connections the running program holds established to
    // 127.0.0.1:port, read from /proc: which peer its pictures come from.
    int connectionsTo(unsigned short port) const;

    // What the program wrote to its log so far.
    std::string log() const;
    // What the program wrote to standard error so far.
    std::string errorOutput() const;
    // What the program wrote to standard output so far.
    std::string standardOutput() const;

private:
    bool makeFolder();
    bool linkDataFolder(const std::string& name);
    // A folder of its own holding links to the files of the data folder.
    bool linkDataFiles(const std::string& path);
    std::vector<std::string> environment() const;
    std::vector<pid_t> runningCopies();

    std::string m_display;
    std::string m_folder;
    std::string m_program;
    std::vector<std::string> m_extraEnvironment;
    // Libraries the program is started with preloaded.
    std::vector<std::string> m_preloads;
    ProgramRun m_run;
    // Only the maker of the folder clears up restarted copies at the end.
    bool m_ownsFolder = false;
};

} // namespace wardex_testing
