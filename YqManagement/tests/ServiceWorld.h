// What the service tests share: a folder the server host is installed in,
// as the client's folder would hold it, with its server-database.ini over a
// scratch database, the test's HOME and port; a seeding host; a login.
#pragma once

#include <ServerService.h>
#include <ServiceControl.h>

#include <HeldPort.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace service_test {

using namespace std::chrono_literals;
using wardex_testing::HeldPort;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

inline bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

inline std::string newFolder(const std::string& name)
{
    std::string pattern = testing_support::workDir() + "/" + name + "_XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    return mkdtemp(text.data()) != nullptr ? std::string(text.data()) : std::string();
}

inline pid_t pidIn(const std::string& path)
{
    return static_cast<pid_t>(std::atol(readFile(path).c_str()));
}

inline bool processEnded(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || stat[close + 2] == 'Z';
}

// A host lets its lock go as its last act while serving; the process ends
// a moment later.
inline bool processGone(pid_t pid)
{
    for (int i = 0; i < 200; ++i) {
        if (processEnded(pid))
            return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

inline std::vector<std::string> commandLine(pid_t pid)
{
    std::string text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    std::string arg;
    for (char c : text) {
        if (c == '\0') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    return args;
}

// What the process's descriptors are open on.
inline std::set<std::string> openFiles(pid_t pid)
{
    std::set<std::string> files;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (dirent* entry = readdir(dir)) {
        char target[4096] = {};
        ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target) - 1);
        if (length > 0)
            files.insert(std::string(target, static_cast<size_t>(length)));
    }
    closedir(dir);
    return files;
}

// A child that only sleeps: a process that is not the server host.
class Sleeper {
public:
    Sleeper()
    {
        m_pid = fork();
        if (m_pid == 0) {
            execlp("sleep", "sleep", "120", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Sleeper()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t pid() const { return m_pid; }
    // True while it runs: no signal ended it.
    bool untouched() { return waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// The pid file's lock held by the test itself, with the text it chooses.
class HeldPidFile {
public:
    HeldPidFile(const std::string& path, const std::string& text)
    {
        writeFile(path, text);
        m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        m_held = m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldPidFile() { close(m_fd); }
    HeldPidFile(const HeldPidFile&) = delete;
    HeldPidFile& operator=(const HeldPidFile&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// A folder the server host is installed in, as the client's folder would
// hold it: the program as a link to the built one, or as a copy beside
// links to everything else of the built folder (the libraries and plug-ins
// it loads from its own folder); its server-database.ini (the host's own
// account; the clients' database.ini is not the host's); the test's HOME, where
// the host writes its port marker, and its port.
class ServiceWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready());
        m_port = wardex_testing::FreeLoopbackPort();
        m_home = newFolder("service_home");
        ASSERT_FALSE(m_home.empty());
        m_oldHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
        setenv("HOME", m_home.c_str(), 1);
        setenv("WARDEX_SERVER_PORT", std::to_string(m_port).c_str(), 1);
        unsetenv("WARDEX_DB_INI");
        unsetenv("WARDEX_SERVER_DB_INI");
    }

    void TearDown() override
    {
        for (const std::string& folder : m_folders)
            ServerService(folder).stop();
        setenv("HOME", m_oldHome.c_str(), 1);
        unsetenv("WARDEX_SERVER_PORT");
    }

    std::string install(bool copy = false)
    {
        std::string folder = newFolder("service_folder");
        if (folder.empty())
            return folder;
        const std::string bin = testing_support::binDir();
        if (copy) {
            DIR* dir = opendir(bin.c_str());
            while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
                std::string name = entry->d_name;
                if (name != "." && name != ".." && name != "serverhost" && name != "serverhost.pid"
                    && name != "database.ini" && name != "server-database.ini")
                    symlink((bin + "/" + name).c_str(), (folder + "/" + name).c_str());
            }
            if (dir != nullptr)
                closedir(dir);
            copyProgram(folder);
        } else {
            symlink((bin + "/serverhost").c_str(), (folder + "/serverhost").c_str());
        }
        const auto& s = m_database.settings();
        writeFile(folder + "/server-database.ini", "[database]\nhost=" + s.host + "\nport=" + std::to_string(s.port)
                                                       + "\nuser=" + s.user + "\npassword=" + s.password
                                                       + "\nname=" + m_database.name() + "\n");
        chmod((folder + "/server-database.ini").c_str(), 0600);
        m_folders.push_back(folder);
        return folder;
    }

    // As a build puts a new program in place: the old file is removed, a new
    // one written.
    static void copyProgram(const std::string& folder)
    {
        std::string target = folder + "/serverhost";
        unlink(target.c_str());
        std::ifstream in(testing_support::binDir() + "/serverhost", std::ios::binary);
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(target.c_str(), 0755);
    }

    // The database seeded by a host the test starts from the built folder on
    // the service's port, with this pid file (its own folder's when empty);
    // its administrator's password.
    std::string seed(const std::string& pidFile)
    {
        wardex_testing::ServerOptions options;
        options.port = m_port;
        options.pidFile = pidFile;
        EXPECT_TRUE(m_seeder.Start(m_database, wardex_testing::FreeLoopbackPort(), options)) << m_seeder.Output();
        return m_seeder.Password();
    }

    bool logsIn(const std::string& password)
    {
        wardex_testing::TarvelTestClient client;
        if (!client.Connect(m_port))
            return false;
        __tagQdDeviceParam login{};
        qd::writeText(login.userName, "admin");
        qd::writeText(login.password, password);
        if (!client.SendEncoded(
                [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }))
            return false;
        wardex_testing::ReceivedPacket answer;
        if (!client.NextPacket(&answer, 10000))
            return false;
        int code = -1;
        int status = -1;
        tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
        return code == 0;
    }

    testing_support::ScratchDatabase m_database;
    wardex_testing::ServerProcess m_seeder;
    int m_port = 0;
    std::string m_home;
    std::string m_oldHome;
    std::vector<std::string> m_folders;
};

} // namespace service_test
