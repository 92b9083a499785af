// tools/serverhost as a child process, started as the run script starts it:
// a scratch database of the MariaDB fixture it seeds, the simulated device,
// a free port. It can be frozen, stopped and started again on its port.
#pragma once

#include <LoopbackPort.h>
#include <MariaDbFixture.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarvel_test {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Killed at the end whatever state it was left in.
class ServerProcess {
public:
    ~ServerProcess() { Kill(); }

    // A second start keeps the port; the database seeded by the first start
    // is left as it is.
    bool Start(const testing_support::ScratchDatabase& database, int devicePort, int maxUsers = 100)
    {
        m_folder = testing_support::workDir() + "/tarvel_serverprocess_" + std::to_string(getpid());
        mkdir(m_folder.c_str(), 0700);
        std::string ini = m_folder + "/database.ini";
        {
            std::ofstream out(ini);
            const auto& s = database.settings();
            out << "[database]\nhost=" << s.host << "\nport=" << s.port << "\nuser=" << s.user
                << "\npassword=" << s.password << "\nname=" << database.name() << "\n";
        }
        chmod(ini.c_str(), 0600);
        if (m_port == 0)
            m_port = wardex_testing::FreeLoopbackPort();
        m_output = m_folder + "/out.log";
        std::string program = testing_support::binDir() + "/serverhost";
        std::string passwordFile = m_folder + "/admin-password";
        std::vector<std::string> args = {program, "--port", std::to_string(m_port), "--database-ini", ini,
                                         "--seed", "--device-port", std::to_string(devicePort),
                                         "--max-users", std::to_string(maxUsers),
                                         "--admin-password-file", passwordFile, "--pictures", m_folder};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        for (int i = 0; i < 500; ++i) {
            if (ReadAll(m_output).find("listening") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_password = ReadAll(passwordFile);
        while (!m_password.empty() && m_password.back() == '\n')
            m_password.pop_back();
        return !m_password.empty() && ReadAll(m_output).find("listening") != std::string::npos;
    }

    int Signal(int number) { return kill(m_pid, number); }
    // SIGTERM, as Ctrl-C of the run script ends it.
    bool Stop()
    {
        if (m_pid <= 0 || kill(m_pid, SIGTERM) != 0)
            return false;
        for (int i = 0; i < 500; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Kill();
        return false;
    }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int Port() const { return m_port; }
    const std::string& Password() const { return m_password; }
    std::string Output() const { return ReadAll(m_output); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_folder;
    std::string m_output;
    std::string m_password;
};

} // namespace tarvel_test
