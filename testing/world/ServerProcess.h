// tools/serverhost as a child process, started as the run script starts it:
// a scratch database of the MariaDB fixture it seeds, the simulated device,
// a free port. It can be frozen, stopped and started again on its port.
// Each instance has a folder of its own (database.ini, the password files,
// the pid file, the output, pictures), which is also the child's HOME, so
// nothing it writes reaches the real home folder and hosts of parallel tests
// never share a pid file.
#pragma once

#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <ProgramRun.h>
#include <SecretArguments.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace wardex_testing {

struct ServerOptions {
    // The port of the first start; 0 for a free one.
    int port = 0;
    int maxUsers = 100;
    // Seeds an empty database (administrator, storage account, devices);
    // without it the database is served as it is.
    bool seed = true;
    // Passed after the usual arguments, e.g. {"--devices", "2"}; a password
    // option's value goes to the program in a file (SecretArguments).
    std::vector<std::string> extraArgs;
    // The pid file the host locks while it runs; empty for serverhost.pid
    // in the instance's folder.
    std::string pidFile;
    // Added to the host's environment, e.g. "WARDEX_LOGIN_SECONDS=600".
    std::vector<std::string> environment;
};

// Killed at the end whatever state it was left in.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A second start keeps the port and the folder; the database seeded by
    // the first start is left as it is. False when the server is not
    // listening within two minutes (a loaded machine
    // seeds slowly) or ended before.
    bool Start(const testing_support::ScratchDatabase& database, int devicePort,
               const ServerOptions& options = ServerOptions())
    {
        return Launch(database, devicePort, options) && WaitServing(options.seed);
    }

    // Start's first half: the child runs, its output is readable; nothing
    // is waited for.
    bool Launch(const testing_support::ScratchDatabase& database, int devicePort,
                const ServerOptions& options = ServerOptions())
    {
        if (m_folder.empty() && !MakeFolder())
            return false;
        std::string ini = m_folder + "/database.ini";
        {
            std::ofstream out(ini);
            const auto& s = database.settings();
            out << "[database]\nhost=" << s.host << "\nport=" << s.port << "\nuser=" << s.user
                << "\npassword=" << s.password << "\nname=" << database.name() << "\n";
        }
        chmod(ini.c_str(), 0600);
        if (m_port == 0)
            m_port = options.port != 0 ? options.port : FreeLoopbackPort();
        m_output = m_folder + "/out.log";
        std::vector<std::string> args = {testing_support::binDir() + "/serverhost", "--port", std::to_string(m_port),
                                         "--database-ini", ini, "--device-port", std::to_string(devicePort),
                                         "--max-users", std::to_string(options.maxUsers),
                                         "--admin-password-file", m_folder + "/admin-password",
                                         "--storage-password-file", m_folder + "/storage-password",
                                         "--pictures", m_folder, "--pid-file",
                                         options.pidFile.empty() ? m_folder + "/serverhost.pid" : options.pidFile};
        if (options.seed)
            args.push_back("--seed");
        if (!SecretArguments::Rewrite(options.extraArgs, {"--device-password", "--cloud-device-password"}, m_folder,
                                      &args))
            return false;
        ProgramOptions run;
        run.environment = {"HOME=" + m_folder};
        run.environment.insert(run.environment.end(), options.environment.begin(), options.environment.end());
        run.outputFile = m_output;
        run.errorFile = m_output;
        return m_program.start(args, run);
    }

    // Start's second half: listening, and the seeded passwords read.
    bool WaitServing(bool seeded)
    {
        bool listening = WaitListening();
        m_password = FirstLine(m_folder + "/admin-password");
        m_storagePassword = FirstLine(m_folder + "/storage-password");
        return listening && (!seeded || !m_password.empty());
    }

    // True once the output holds the text; false when the child ended
    // without it or the bound passed.
    bool WaitForOutput(const std::string& text, std::chrono::seconds bound = std::chrono::seconds(120))
    {
        auto until = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < until) {
            if (Output().find(text) != std::string::npos)
                return true;
            if (!m_program.running())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Output().find(text) != std::string::npos;
    }

    int Signal(int number) { return m_program.signal(number) ? 0 : -1; }
    // SIGTERM, as Ctrl-C of the run script ends it; false when it has not
    // ended within the budget.
    bool Stop(std::chrono::seconds budget = std::chrono::seconds(60))
    {
        if (!m_program.signal(SIGTERM))
            return false;
        if (m_program.wait(budget) != ProgramRun::kNotExited)
            return true;
        AppendStacks();
        Kill();
        return false;
    }
    void Kill()
    {
        // A child frozen with SIGSTOP is thawed first.
        m_program.signal(SIGCONT);
        m_program.signal(SIGKILL);
        m_program.stop();
    }
    int Port() const { return m_port; }
    const std::string& Password() const { return m_password; }
    // The storage account's password the seed generated.
    const std::string& StoragePassword() const { return m_storagePassword; }
    const std::string& Folder() const { return m_folder; }
    std::string Output() const { return ReadFile(m_output); }
    // The exit code once the child ended by itself or was stopped; -1 before
    // or when a signal ended it.
    int ExitCode() const { return m_program.exitCode(); }

private:
    // Where a child that did not end hangs, in its output, when gdb is there.
    void AppendStacks()
    {
        std::string command = "command -v gdb >/dev/null && gdb -p " + std::to_string(m_program.pid()) +
                              " -batch -ex 'thread apply all bt' >>" + m_output + " 2>&1";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "no stacks of the server host that did not end\n");
    }

    bool MakeFolder()
    {
        std::string pattern = testing_support::workDir() + "/serverprocess_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            return false;
        m_folder = name.data();
        return true;
    }

    bool WaitListening() { return WaitForOutput("listening"); }

    static std::string FirstLine(const std::string& path)
    {
        std::string text = ReadFile(path);
        size_t end = text.find('\n');
        return end == std::string::npos ? text : text.substr(0, end);
    }

    ProgramRun m_program;
    int m_port = 0;
    std::string m_folder;
    std::string m_output;
    std::string m_password;
    std::string m_storagePassword;
};

} // namespace wardex_testing
