// The simulated cloud program (public services and one cloud device) as a
// child process of a test, on a loopback address of its own: the region
// service's port is fixed, and other tests may hold it on other addresses.
// The cloud settings file it writes names that address; the test's process
// reads the same file (WARDEX_CLOUD_INI), so the cloud plug-in finds the
// cloud and the device login the simulated device expects.
#pragma once

#include <ProgramRun.h>
#include <TestPaths.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wardex_testing {

class CloudSimProcess {
public:
    CloudSimProcess() = default;
    ~CloudSimProcess() { Stop(); }
    CloudSimProcess(const CloudSimProcess&) = delete;
    CloudSimProcess& operator=(const CloudSimProcess&) = delete;

    // Starts the cloud and the device `deviceId` (login admin with
    // devicePassword) with these further arguments, and waits until the
    // device is logged in.
    bool Start(const std::string& deviceId, const std::vector<std::string>& arguments,
               const std::string& devicePassword = "admin")
    {
        m_devicePassword = devicePassword;
        std::string folder = testing_support::workDir();
        ::mkdir(folder.c_str(), 0755);
        std::string tag = std::to_string(getpid()) + "_" + std::to_string(++Starts());
        m_log = folder + "/cloudsim_" + tag + ".log";
        m_settings = folder + "/cloudsim_" + tag + ".ini";
        unsigned first = static_cast<unsigned>(getpid()) % 200;
        for (unsigned i = 0; i < 20; ++i) {
            std::string address = "127.0.4." + std::to_string(2 + (first + i) % 250);
            WriteSettings(address);
            std::vector<std::string> all = {testing_support::binDir() + "/cloudsim", "--address", address, "--device",
                                            deviceId};
            all.insert(all.end(), arguments.begin(), arguments.end());
            ProgramOptions options;
            options.outputFile = m_log;
            options.errorFile = m_log;
            options.environment = {"WARDEX_CLOUD_INI=" + m_settings};
            if (!m_program.start(all, options))
                return false;
            if (WaitReady(deviceId)) {
                setenv("WARDEX_CLOUD_INI", m_settings.c_str(), 1);
                return true;
            }
            m_program.stop();
        }
        return false;
    }

    void Stop()
    {
        m_program.stop();
        if (!m_settings.empty())
            unsetenv("WARDEX_CLOUD_INI");
    }

    // The relay's access code both sides read from the settings file.
    static constexpr const char* kRelayAccess = "482915736";

    // SIGSTOP freezes the whole cloud, SIGCONT thaws it.
    bool Signal(int number) { return m_program.signal(number); }

    std::string Output() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static int& Starts()
    {
        static int starts = 0;
        return starts;
    }

    // Closed to other users before the device password goes in.
    void WriteSettings(const std::string& address)
    {
        const int fd = ::open(m_settings.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
        std::ofstream out(m_settings, std::ios::trunc);
        out << "[cloud]\ndevice_user=admin\ndevice_password=" << m_devicePassword << "\nlan_broadcast=" << address
            << "\nrelay_access=" << kRelayAccess << "\nrelay_sn_mask=0x00FFFFFF\nrelay_sn_cmd_pattern=0x5A000000\n"
               "relay_sn_media_pattern=0xA5000000\nregion_host="
            << address << "\nplatform_user=wardex\n";
    }

    bool WaitReady(const std::string& deviceId)
    {
        const std::string ready = "device " + deviceId + " ready";
        // Generous: the simulated cloud starts slowly on a loaded machine.
        for (int i = 0; i < 6000; ++i) {
            if (Output().find(ready) != std::string::npos)
                return true;
            if (!m_program.running())
                return false;
            usleep(20000);
        }
        return false;
    }

    ProgramRun m_program;
    std::string m_log;
    std::string m_settings;
    std::string m_devicePassword;
};

} // namespace wardex_testing
