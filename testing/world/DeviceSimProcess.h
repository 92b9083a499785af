// The simulated device program as a child process of a test: started with
// an argument list, waited for until it listens, steered over its control
// socket, stopped with SIGTERM and reaped. Each instance keeps its control
// socket and output log in a folder of its own under the tests' work dir.
#pragma once

#include <ProgramRun.h>
#include <SecretArguments.h>
#include <TestPaths.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wardex_testing {

class DeviceSimProcess {
public:
    DeviceSimProcess() = default;
    ~DeviceSimProcess() { Stop(); }
    DeviceSimProcess(const DeviceSimProcess&) = delete;
    DeviceSimProcess& operator=(const DeviceSimProcess&) = delete;

    static std::string Program() { return testing_support::binDir() + "/devicesim"; }

    // The client's time of a moment of a recordings day ("YYYY-MM-DD"): the
    // device counts its local wall clock, the plug-ins shift by the client's
    // zone.
    static unsigned int ClientTimeOf(const char* day, int secondsIntoDay)
    {
        tm parts{};
        strptime(day, "%Y-%m-%d", &parts);
        const time_t deviceMidnight = timegm(&parts);
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        return static_cast<unsigned int>(deviceMidnight + secondsIntoDay - local.tm_gmtoff);
    }

    // Starts the program with these arguments (a control socket in the
    // instance's folder is added) and waits up to timeoutMs for one
    // "listening" line per device; false when it exits or stays silent.
    bool Start(const std::vector<std::string>& arguments, int timeoutMs = 120000)
    {
        if (m_program.running() || !MakeFolder())
            return false;
        m_control = m_folder + "/control";
        m_log = m_folder + "/output.log";
        std::vector<std::string> all{Program()};
        if (!SecretArguments::Rewrite(arguments, {"--password"}, m_folder, &all))
            return false;
        all.push_back("--control");
        all.push_back(m_control);
        if (!Spawn(all))
            return false;
        size_t wanted = DevicesIn(arguments);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (ReadPorts() && m_ports.size() >= wanted)
                return true;
            if (!Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Runs the program to its end (for argument checks and clip making):
    // its exit code, or -1; the output is then in Output().
    int RunToEnd(const std::vector<std::string>& arguments, int timeoutMs = 120000)
    {
        if (m_program.running() || !MakeFolder())
            return -1;
        m_log = m_folder + "/output.log";
        std::vector<std::string> all{Program()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        if (!Spawn(all))
            return -1;
        if (m_program.wait(std::chrono::milliseconds(timeoutMs)) != ProgramRun::kNotExited)
            return m_program.exitCode();
        Kill();
        return -1;
    }

    uint16_t Port(size_t device = 0) const { return device < m_ports.size() ? m_ports[device] : 0; }
    const std::vector<uint16_t>& Ports() const { return m_ports; }
    // The devices' addresses, in the order of Ports().
    const std::vector<std::string>& Addresses() const { return m_addresses; }
    // The search answer's UDP port, when started with --search-port.
    uint16_t SearchPort() const { return m_searchPort; }
    const std::string& Folder() const { return m_folder; }
    pid_t Pid() const { return m_program.pid(); }

    // One command over the control socket; its answer line without the
    // line end, or "" when there was none within timeoutMs.
    std::string Command(const std::string& line, int timeoutMs = 60000) const
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {};
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", m_control.c_str());
        std::string answer;
        std::string request = line + "\n";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
            answer = ReadLine(fd, timeoutMs);
        ::close(fd);
        return answer;
    }

    // SIGTERM, then waits up to timeoutMs for the exit (SIGKILL after that);
    // true when the program ended by itself with code 0.
    bool Stop(int timeoutMs = 60000)
    {
        if (m_program.signal(SIGTERM) &&
            m_program.wait(std::chrono::milliseconds(timeoutMs)) == ProgramRun::kNotExited) {
            Kill();
            return false;
        }
        return m_program.exitCode() == 0;
    }

    void Kill()
    {
        m_program.signal(SIGKILL);
        m_program.stop();
    }

    bool Running() { return m_program.running(); }

    // Everything the program wrote to standard output and error so far.
    std::string Output() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    bool MakeFolder()
    {
        if (!m_folder.empty())
            return true;
        std::string base = testing_support::workDir() + "/devicesim";
        ::mkdir(testing_support::workDir().c_str(), 0755);
        ::mkdir(base.c_str(), 0755);
        std::string pattern = base + "/run-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            return false;
        m_folder = name.data();
        return true;
    }

    // Standard input is /dev/null, as scripts give it: the end at once.
    bool Spawn(const std::vector<std::string>& all)
    {
        m_ports.clear();
        ProgramOptions options;
        options.outputFile = m_log;
        options.errorFile = m_log;
        return m_program.start(all, options);
    }

    static size_t DevicesIn(const std::vector<std::string>& arguments)
    {
        for (size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == "--devices")
                return static_cast<size_t>(std::atoi(arguments[i + 1].c_str()));
        }
        return 1;
    }

    bool ReadPorts()
    {
        const std::string marker = "devicesim listening on ";
        const std::string search = "devicesim answers searches on 127.0.0.1:";
        std::istringstream lines(Output());
        std::string line;
        m_ports.clear();
        m_addresses.clear();
        while (std::getline(lines, line)) {
            const size_t colon = line.rfind(':');
            if (line.compare(0, marker.size(), marker) == 0 && colon != std::string::npos && colon > marker.size()) {
                m_addresses.push_back(line.substr(marker.size(), colon - marker.size()));
                m_ports.push_back(static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1)));
            }
            if (line.compare(0, search.size(), search) == 0)
                m_searchPort = static_cast<uint16_t>(std::atoi(line.c_str() + search.size()));
        }
        return !m_ports.empty();
    }

    static std::string ReadLine(int fd, int timeoutMs)
    {
        std::string text;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char c = 0;
        while (std::chrono::steady_clock::now() < until) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            if (::recv(fd, &c, 1, 0) != 1)
                break;
            if (c == '\n')
                return text;
            text += c;
        }
        return text;
    }

    std::string m_folder;
    std::string m_control;
    std::string m_log;
    std::vector<uint16_t> m_ports;
    std::vector<std::string> m_addresses;
    uint16_t m_searchPort = 0;
    ProgramRun m_program;
};

}  // namespace wardex_testing
