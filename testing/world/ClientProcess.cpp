/*
 * Gives one run of the client a folder of its own, starts the program there with its home,
 * settings and temporary directories inside it, and reads back what the run leaves in files,
 * windows and /proc. The setup calls write files or collect variables and preload libraries that
 * start() hands over, so they belong before it. An empty m_folder marks a failed setup, on which
 * start() and the calls that write settings return false. The first program is handled through
 * m_run; copies it restarts are found by executable path and reaped with waitpid.
 */
#include "ClientProcess.h"

#include "Screenshot.h"
#include "WindowLookup.h"

#include <TestPaths.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(WARDEX_ASAN_RUNTIME)
// The sanitizer runtime's hook; the test program's own suppressions when it
// links SanitizerDefaults.cpp.
extern "C" const char* __lsan_default_suppressions();
#endif

namespace wardex_testing {

namespace {

// A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
// one. Reading to the end of the stream also suits /proc files, whose reported size is 0.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty source counts as a failure, since inserting no characters sets the stream's failbit.
// The file is closed before good() is asked, so that a failed last flush is noticed too.
bool copyFile(const std::string& from, const std::string& to, mode_t mode)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    out << in.rdbuf();
    out.close();
    return out.good() && chmod(to.c_str(), mode) == 0;
}

// Empty when the process is gone or its link may not be read. readlink adds no terminator, so the
// string is built from the returned length.
std::string executableOf(pid_t pid)
{
    char target[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    if (n <= 0)
        return {};
    return std::string(target, static_cast<size_t>(n));
}

// A zombie still shows in /proc but runs no more.
bool isZombie(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in brackets may itself hold spaces and brackets, so the last ')' is the one that
    // counts: in "42 (a) b) Z 1" it is at index 8 and the state at index 10. A stat that cannot be
    // read counts as a zombie, which makes callers skip a process that has just ended.
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int codeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return ProgramRun::kNotExited;
}

} // namespace

// A failed makeFolder() is not reported here; it shows in the later calls returning false. A
// folder passed in is used as it stands, must already hold the program, and is not marked as
// owned, so its restarted copies outlive this object. The subreaper setting applies to the whole
// test process.
ClientProcess::ClientProcess(std::string display, const std::string& folder)
    : m_display(std::move(display))
{
    // The copy a restart starts is detached from the program that starts
    // it; as a subreaper this process inherits it and can reap it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (folder.empty()) {
        makeFolder();
        return;
    }
    m_folder = folder;
    m_program = folder + "/Wardex";
}

ClientProcess::~ClientProcess()
{
    // The first program is stopped before the copies are looked for, so that it cannot start
    // another one after the search. The folder and its logs stay on disk.
    m_run.stop(std::chrono::seconds(1));
    if (m_ownsFolder)
        killCopies();
}

bool ClientProcess::makeFolder()
{
    // The two mkdir results are ignored because the folders usually exist already; a real failure
    // surfaces in mkdtemp.
    std::string base = testing_support::workDir() + "/client";
    mkdir(testing_support::workDir().c_str(), 0755);
    mkdir(base.c_str(), 0755);
    std::string pattern = base + "/run-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return false;
    std::string folder = name.data();
    std::string program = folder + "/Wardex";
    // A real copy, not a link: /proc/<pid>/exe shows the resolved file, so with a link every run
    // would show the same path and runningCopies() could not tell its own copies from those of
    // other runs.
    if (!copyFile(testing_support::binDir() + "/Wardex", program, 0755))
        return false;
    for (const char* data : {"skin", "translation", "Resources"}) {
        if (!linkDataFolder(folder + "/" + data))
            return false;
    }
    // The map page's files are shared; the map pictures the client keeps
    // beside them (emap/pic/) belong to this run.
    if (!linkDataFiles(folder + "/emap"))
        return false;
    for (const char* own : {"home", "tmp", "config", "data", "cache", "runtime"}) {
        if (mkdir((folder + "/" + own).c_str(), 0700) != 0)
            return false;
    }
    // The members are set only after every step has succeeded, so a half-made folder is never
    // used.
    m_folder = folder;
    m_program = program;
    m_ownsFolder = true;
    return true;
}

// The last part of the path names the source too: <run>/skin links to skin in the binary folder.
// The target is checked first because symlink also succeeds for a target that does not exist.
bool ClientProcess::linkDataFolder(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    std::string target = testing_support::binDir() + "/" + name;
    struct stat info {};
    if (stat(target.c_str(), &info) != 0)
        return false;
    return symlink(target.c_str(), path.c_str()) == 0;
}

// Makes a real folder with one link per regular file, so that new files written into it stay in
// this run. Subfolders, "." and ".." fail the S_ISREG test and are left out.
bool ClientProcess::linkDataFiles(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    std::string source = testing_support::binDir() + "/" + name;
    DIR* folder = opendir(source.c_str());
    if (folder == nullptr || mkdir(path.c_str(), 0755) != 0) {
        if (folder != nullptr)
            closedir(folder);
        return false;
    }
    bool linked = true;
    while (dirent* entry = readdir(folder)) {
        const std::string file = source + "/" + entry->d_name;
        struct stat info {};
        // symlink stands before "&& linked" so that the remaining files are still linked after one
        // has failed.
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            linked = symlink(file.c_str(), (path + "/" + entry->d_name).c_str()) == 0 && linked;
    }
    closedir(folder);
    return linked;
}

bool ClientProcess::useDatabase(const std::string& host, unsigned int port, const std::string& user,
                                const std::string& password, const std::string& name)
{
    std::ostringstream text;
    text << "[database]\nhost=" << host << "\nport=" << port << "\nuser=" << user << "\npassword=" << password
         << "\nname=" << name << "\n";
    return writeDatabaseIni(text.str());
}

bool ClientProcess::writeDatabaseIni(const std::string& text)
{
    if (m_folder.empty())
        return false;
    std::string path = m_folder + "/database.ini";
    std::ofstream out(path, std::ios::trunc);
    out << text;
    out.close();
    // The file holds the database password, so its mode is narrowed to the owner.
    return out.good() && chmod(path.c_str(), 0600) == 0;
}

void ClientProcess::removeDatabaseIni()
{
    unlink((m_folder + "/database.ini").c_str());
}

bool ClientProcess::useServer(const std::string& server)
{
    if (m_folder.empty())
        return false;
    // Qt's native settings on Linux: an INI file named after organisation
    // and application under XDG_CONFIG_HOME.
    std::string folder = m_folder + "/config/Quendra";
    mkdir(folder.c_str(), 0700);
    std::ofstream out(folder + "/WardexLite.conf", std::ios::trunc);
    // The quotes keep the semicolon in the value; Qt's INI reader would otherwise end the value
    // there.
    out << "[normal]\nlast_ip=" << server << "\nhistory_ips=\"" << server << ";\"\n";
    out.close();
    return out.good();
}

bool ClientProcess::writeParam(const std::string& key, const std::string& value)
{
    // The first slash splits the key: "map/zoom" means zoom= under [map], and "a/b/c" means b/c=
    // under [a]. A key without a slash, or with nothing before or after it, is refused.
    const size_t slash = key.find('/');
    if (m_folder.empty() || slash == std::string::npos || slash == 0 || slash + 1 == key.size())
        return false;
    const std::string header = "[" + key.substr(0, slash) + "]";
    const std::string entry = key.substr(slash + 1) + "=";
    const std::string path = m_folder + "/params.ini";
    std::vector<std::string> lines;
    // A file that does not exist yet gives no lines, and the code below then creates the section.
    std::istringstream old(readFile(path));
    for (std::string line; std::getline(old, line);)
        lines.push_back(line);
    // The value goes over the key's line in its section, else at the
    // section's end, else into a new section at the file's end.
    size_t insertAt = lines.size();
    bool inSection = false;
    bool sectionSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == '[') {
            // The next header ends the section without a match. For a/y in "[a]", "x=1", "[b]"
            // insertAt becomes 2, which puts y= between x=1 and [b]. A section that is last in the
            // file keeps insertAt at the end.
            if (inSection) {
                insertAt = i;
                break;
            }
            inSection = lines[i] == header;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        // entry includes the "=", so zoom does not match a line that starts with zoomMax=.
        if (inSection && lines[i].compare(0, entry.size(), entry) == 0) {
            lines[i] = entry + value;
            // npos tells the step below that the value is already in place.
            insertAt = std::string::npos;
            break;
        }
    }
    if (insertAt != std::string::npos) {
        if (!sectionSeen) {
            lines.push_back(header);
            // Moved past the header just added; the old index would put the value above it.
            insertAt = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry + value);
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\n";
    out.close();
    return out.good();
}

void ClientProcess::addEnvironment(const std::string& variable)
{
    // Takes effect at the next start(), which builds the environment anew; a running program does
    // not see it.
    m_extraEnvironment.push_back(variable);
}

// The library is checked here because the dynamic loader only warns about a preload it cannot find
// and runs the program anyway, which would look like a run without any message boxes.
bool ClientProcess::watchMessageBoxes()
{
    std::string spy = testing_support::workDir() + "/libwardex_message_box_spy.so";
    if (m_folder.empty() || access(spy.c_str(), R_OK) != 0)
        return false;
    m_preloads.push_back(spy);
    addEnvironment("WARDEX_MESSAGE_BOX_LOG=" + m_folder + "/message-boxes.log");
    return true;
}

bool ClientProcess::watchWidgetPlaces()
{
    std::string spy = testing_support::workDir() + "/libwardex_widget_place_spy.so";
    if (m_folder.empty() || access(spy.c_str(), R_OK) != 0)
        return false;
    m_preloads.push_back(spy);
    addEnvironment("WARDEX_WIDGET_PLACE_LOG=" + widgetPlacesPath());
    return true;
}

std::string ClientProcess::widgetPlacesPath() const
{
    return m_folder + "/widget-places.txt";
}

bool ClientProcess::watchPageCalls()
{
    std::string spy = testing_support::workDir() + "/libwardex_page_call_spy.so";
    if (m_folder.empty() || access(spy.c_str(), R_OK) != 0)
        return false;
    m_preloads.push_back(spy);
    addEnvironment("WARDEX_PAGE_CALL_LOG=" + m_folder + "/page-calls.log");
    return true;
}

std::string ClientProcess::pageCalls() const
{
    return readFile(m_folder + "/page-calls.log");
}

bool ClientProcess::watchGuiLateness()
{
    std::string spy = testing_support::workDir() + "/libwardex_gui_lateness_spy.so";
    if (m_folder.empty() || access(spy.c_str(), R_OK) != 0)
        return false;
    m_preloads.push_back(spy);
    addEnvironment("WARDEX_GUI_LATENESS_LOG=" + m_folder + "/gui-lateness.log");
    return true;
}

// The worst lateness among entries stamped at or after since, or -1 when there is none. With "1000
// 5", "2000 40" and "3000 12", a start of 2000 gives 40 and one of 2500 gives 12. The log's first
// column has to be milliseconds of the same steady clock, which on Linux is shared by all
// processes. Reading stops at the first entry that is not two numbers.
long long ClientProcess::guiLatenessSince(std::chrono::steady_clock::time_point since) const
{
    const long long from =
        std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch()).count();
    std::istringstream text(readFile(m_folder + "/gui-lateness.log"));
    long long worst = -1;
    long long at = 0;
    long long late = 0;
    while (text >> at >> late) {
        if (at >= from)
            worst = std::max(worst, late);
    }
    return worst;
}

// -1 before a start and once the process has ended; a zombie's status has no VmRSS line either.
long long ClientProcess::residentKb() const
{
    if (m_run.pid() <= 0)
        return -1;
    std::istringstream status(readFile("/proc/" + std::to_string(m_run.pid()) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of "VmRSS:"; atoll then passes over the blanks and stops before
        // " kB".
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return -1;
}

std::vector<std::string> ClientProcess::messageBoxes() const
{
    std::istringstream text(readFile(m_folder + "/message-boxes.log"));
    std::vector<std::string> boxes;
    std::string line;
    while (std::getline(text, line))
        boxes.push_back(line);
    return boxes;
}

std::vector<std::string> ClientProcess::environment() const
{
    std::vector<std::string> variables{"HOME=" + m_folder + "/home",
            "TMPDIR=" + m_folder + "/tmp",
            "XDG_CONFIG_HOME=" + m_folder + "/config",
            "XDG_DATA_HOME=" + m_folder + "/data",
            "XDG_CACHE_HOME=" + m_folder + "/cache",
            "XDG_RUNTIME_DIR=" + m_folder + "/runtime",
            "DISPLAY=" + m_display,
            "QT_QPA_PLATFORM=xcb",
            // The program's own database.ini, never one of the test's.
            "WARDEX_DB_INI"};
    variables.insert(variables.end(), m_extraEnvironment.begin(), m_extraEnvironment.end());
    // Every recorder asked for, in one variable.
    std::vector<std::string> libraries;
#if defined(WARDEX_ASAN_RUNTIME)
    // The sanitizer runtime first, as the program requires, then the display
    // bridge and Qt's platform plug-in kept loaded (CMakeLists.txt).
    libraries.push_back(WARDEX_ASAN_RUNTIME);
    libraries.push_back(testing_support::workDir() + "/libwardex_client_keep_loaded.so");
#endif
    libraries.insert(libraries.end(), m_preloads.begin(), m_preloads.end());
    if (!libraries.empty()) {
        std::string preload = "LD_PRELOAD=";
        // The address comparison finds the first element, so a.so and b.so give "a.so:b.so". It
        // relies on the loop binding by reference; a copy would never compare equal.
        for (const std::string& library : libraries)
            preload += (&library == &libraries.front() ? "" : ":") + library;
        variables.push_back(preload);
    }
    return variables;
}

bool ClientProcess::start(const std::vector<std::string>& arguments)
{
    if (m_folder.empty())
        return false;
    std::vector<std::string> argv{m_program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.environment = environment();
#if defined(WARDEX_ASAN_RUNTIME)
    // The client has no leak suppressions of its own: it is given the test
    // program's (SanitizerDefaults.cpp), which pass over Qt's own blocks.
    const std::string suppressions = m_folder + "/leak-suppressions.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(suppressions, std::ios::trunc) << __lsan_default_suppressions();
    const char* inherited = std::getenv("LSAN_OPTIONS");
    // Options inherited from the caller are kept, and the suppressions file is added after a
    // colon, the separator between options.
    options.environment.push_back("LSAN_OPTIONS=" + std::string(inherited != nullptr ? inherited : "") +
                                  ":suppressions=" + suppressions);
#endif
    options.outputFile = m_folder + "/stdout.log";
    options.errorFile = m_folder + "/stderr.log";
    return m_run.start(argv, options);
}

int ClientProcess::wait(std::chrono::milliseconds timeout)
{
    return m_run.wait(timeout);
}

bool ClientProcess::stop(std::chrono::milliseconds grace)
{
    return m_run.stop(grace);
}

void ClientProcess::kill()
{
    // The pid must be positive, because kill() with 0 would signal the test's own process group.
    // The wait afterwards collects the killed program, for at most five seconds.
    if (m_run.pid() > 0 && m_run.running())
        ::kill(m_run.pid(), SIGKILL);
    m_run.wait(std::chrono::seconds(5));
}

bool ClientProcess::running()
{
    return m_run.running();
}

unsigned long ClientProcess::window(const std::string& title, std::chrono::milliseconds timeout)
{
    WindowLookup lookup(m_display);
    if (!lookup.connected())
        return 0;
    return lookup.find(title, timeout);
}

std::string ClientProcess::screenshot(unsigned long window, const std::string& name)
{
    // A failed window() lookup also gives 0, so passing its result on yields a picture of the
    // whole screen.
    if (window == 0)
        return Screenshot::ofScreen(m_display, name);
    return Screenshot::ofWindow(m_display, window, name);
}

// Searches by executable path and not by parent, because a restarted copy is detached from the
// program that started it. The path from /proc is absolute and resolved, so m_program has to be as
// well for a match.
std::vector<pid_t> ClientProcess::runningCopies()
{
    std::vector<pid_t> copies;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return copies;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long number = std::strtol(entry->d_name, &end, 10);
        // Skips entries such as "self" or "net": only names that are numbers to the last character
        // are processes.
        if (end == entry->d_name || *end != '\0')
            continue;
        pid_t pid = static_cast<pid_t>(number);
        if (pid == m_run.pid() || isZombie(pid) || executableOf(pid) != m_program)
            continue;
        copies.push_back(pid);
    }
    closedir(proc);
    return copies;
}

pid_t ClientProcess::restartedCopy(std::chrono::milliseconds timeout)
{
    // The search comes before the deadline check, so even a zero timeout looks once. 0 means no
    // copy appeared in time.
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::vector<pid_t> copies = runningCopies();
        if (!copies.empty())
            return copies.front();
        if (std::chrono::steady_clock::now() >= until)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> ClientProcess::commandLine(pid_t pid)
{
    std::string raw = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < raw.size()) {
        // Each argument ends with a NUL, and two in a row are an empty argument: "a", NUL, NUL,
        // "b", NUL gives "a", "" and "b". The npos case covers a last argument without its NUL.
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// Works only for a process that this one has inherited as subreaper. The exit status can be
// collected once, so a second call for the same copy gives kNotExited, as do a timeout and a
// process that is not a child.
int ClientProcess::waitCopy(pid_t copy, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        pid_t done = waitpid(copy, &status, WNOHANG);
        if (done == copy)
            return codeOf(status);
        if (done < 0)
            return ProgramRun::kNotExited;
        if (std::chrono::steady_clock::now() >= until)
            return ProgramRun::kNotExited;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ClientProcess::killCopies()
{
    for (pid_t copy : runningCopies()) {
        ::kill(copy, SIGKILL);
        // Blocks until the killed copy is reaped, so no zombie remains; for a process that is not
        // a child it returns at once.
        waitpid(copy, nullptr, 0);
    }
}

// Counts the first program's established IPv4 connections to the port on 127.0.0.1. The table in
// /proc lists every socket of the network namespace, not just this process's, so its lines are
// matched by inode against the process's open descriptors.
int ClientProcess::connectionsTo(unsigned short port) const
{
    const pid_t pid = m_run.pid();
    if (pid <= 0)
        return 0;
    // The program's sockets by inode, from its open descriptors.
    std::set<std::string> sockets;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* folder = opendir(fds.c_str());
    if (folder == nullptr)
        return 0;
    while (dirent* each = readdir(folder)) {
        char target[256];
        const std::string link = fds + "/" + each->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        const std::string text(target, static_cast<size_t>(n));
        const std::string prefix = "socket:[";
        // "socket:[12345]" has 14 characters and the prefix 8, so 14 - 8 - 1 = 5 characters
        // remain: the inode 12345. Links to files and pipes do not match.
        if (text.compare(0, prefix.size(), prefix) == 0 && text.back() == ']')
            sockets.insert(text.substr(prefix.size(), text.size() - prefix.size() - 1));
    }
    closedir(folder);
    // Lines of "sl local rem st tx:rx tr:when retrnsmt uid timeout inode":
    // addresses in hex, 127.0.0.1 as 0100007F, state 01 established.
    char remote[16];
    // The table has the port as four upper-case hex digits: 8080 gives "0100007F:1F90", 13
    // characters and a terminator in the 16 available.
    std::snprintf(remote, sizeof(remote), "0100007F:%04X", static_cast<unsigned>(port));
    std::istringstream table(readFile("/proc/" + std::to_string(pid) + "/net/tcp"));
    std::string line;
    // Drops the table's heading line.
    std::getline(table, line);
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        // The pairs joined by a colon read as one word each, so the inode is the tenth field.
        std::string slot, local, rem, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> rem >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (rem == remote && state == "01" && sockets.count(inode) != 0)
            ++count;
    }
    return count;
}

std::string ClientProcess::log() const
{
    return readFile(m_folder + "/Wardex.log");
}

// Reads the file that start() named for the error stream, so it can be called while the program
// runs and after it has ended.
std::string ClientProcess::errorOutput() const
{
    return readFile(m_folder + "/stderr.log");
}

std::string ClientProcess::standardOutput() const
{
    return readFile(m_folder + "/stdout.log");
}

} // namespace wardex_testing
