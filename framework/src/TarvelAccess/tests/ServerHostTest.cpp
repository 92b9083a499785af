// The plug-in against the server host of the test world: the forwarding
// service over a scratch configuration database and the simulated device,
// started on a free port as the run script starts it.
#include "EngineFixture.h"

#include <DeviceSim.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>

#include <DataLog.h>
#include <HostContexts.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

const char* const kAdminPassword = "Adm1n-e2e-pass";

bool PortOpen(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return open;
}

// The server host as a child process.
class ServerHost {
public:
    ServerHost(const std::string& ini, int port, int devicePort, int maxUsers)
        : m_ini(ini), m_port(port), m_devicePort(devicePort), m_maxUsers(maxUsers)
    {
    }
    ~ServerHost() { Stop(SIGTERM); }

    bool Start()
    {
        m_pid = fork();
        if (m_pid == 0) {
            setenv("WARDEX_ADMIN_PASSWORD", kAdminPassword, 1);
            std::string port = std::to_string(m_port);
            std::string devicePort = std::to_string(m_devicePort);
            std::string maxUsers = std::to_string(m_maxUsers);
            std::string program = WARDEX_BIN_DIR "/serverhost";
            execl(program.c_str(), program.c_str(), "--seed", "--port", port.c_str(), "--database-ini",
                  m_ini.c_str(), "--device-port", devicePort.c_str(), "--max-users", maxUsers.c_str(),
                  "--pictures", WARDEX_TEST_WORK_DIR, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (PortOpen(m_port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Stop(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        if (signal == SIGSTOP)
            return;
        if (signal != SIGKILL)
            kill(m_pid, SIGCONT);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    void Continue()
    {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
    }

private:
    std::string m_ini;
    int m_port;
    int m_devicePort;
    int m_maxUsers;
    pid_t m_pid = -1;
};

struct Results {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> results;
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* self = static_cast<Results*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(result.result, result.requestType);
        if (result.requestType == 5 || result.requestType == 6) {
            auto* devices = static_cast<__tagQdDeviceParam*>(data->records);
            auto* channels = static_cast<__tagQdChannelParam*>(data->records2);
            self->devices.assign(devices, devices + (devices != nullptr ? data->count : 0));
            self->channels.assign(channels, channels + (channels != nullptr ? data->count2 : 0));
        }
        self->changed.notify_all();
        return 0;
    }
    bool Wait(size_t count, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
};

class ServerHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready());
        m_device.Settings().syntheticFrameSize = 3000;
        ASSERT_TRUE(m_device.Start());
        m_ini = std::string(WARDEX_TEST_WORK_DIR) + "/tarvelaccess-" + m_database.name() + ".ini";
        {
            std::ofstream ini(m_ini);
            const auto& s = m_database.settings();
            ini << "[database]\nhost=" << s.host << "\nport=" << s.port << "\nuser=" << s.user
                << "\npassword=" << s.password << "\nname=" << m_database.name() << "\n";
        }
        chmod(m_ini.c_str(), 0600);
        m_port = wardex_testing::FreeLoopbackPort();
        m_host = std::make_unique<ServerHost>(m_ini, m_port, m_device.Port(), MaxUsers());
        ASSERT_TRUE(m_host->Start());
    }
    void TearDown() override
    {
        m_engines.clear();
        m_host.reset();
        m_device.Stop();
        std::remove(m_ini.c_str());
        EngineClock::SetOffset(0);
    }
    virtual int MaxUsers() { return 100; }

    TarvelImplment* Engine(const std::string& key)
    {
        auto engine = std::make_unique<TarvelImplment>();
        EXPECT_EQ(engine->Connect("127.0.0.1", m_port, key, QD_VENDER_QUENDRA), 0);
        engine->SetEventCallback(zul_host::EventLog::Callback, &m_events);
        m_engines.push_back(std::move(engine));
        return m_engines.back().get();
    }

    testing_support::ScratchDatabase m_database;
    devicesim::DeviceSim m_device;
    std::string m_ini;
    int m_port = 0;
    std::unique_ptr<ServerHost> m_host;
    zul_host::EventLog m_events;
    std::vector<std::unique_ptr<TarvelImplment>> m_engines;
};

class LimitedServerHostTest : public ServerHostTest {
protected:
    int MaxUsers() override { return 1; }
};

} // namespace

TEST_F(LimitedServerHostTest, LoginCodes)
{
    EXPECT_EQ(Engine("E2E-WRONG")->Login("admin", "not-the-password"), 8);
    EXPECT_EQ(Engine("E2E-NOBODY")->Login("nobody", kAdminPassword), 8);
    EXPECT_EQ(Engine("E2E-FIRST")->Login("admin", kAdminPassword), 7);
    EXPECT_EQ(Engine("E2E-SECOND")->Login("admin", kAdminPassword), 22);
    for (auto& engine : m_engines)
        engine->Logout();
}

TEST_F(ServerHostTest, SharedLoginListsHeartbeatAndOwnerLogout)
{
    const std::string key = "E2E-SHARED";
    TarvelImplment* owner = Engine(key);
    ASSERT_EQ(owner->Login("admin", kAdminPassword), 7);
    TarvelImplment* joiner = Engine(key);
    ASSERT_EQ(joiner->Login("admin", kAdminPassword), 7);

    // The joiner's own connection is served: its list matches the rows.
    Results results;
    ASSERT_EQ(joiner->GetDevice(6, key, Results::Callback, &results), 0);
    ASSERT_TRUE(results.Wait(1));
    EXPECT_EQ(results.results[0], std::make_pair(0, 6));
    ASSERT_EQ(results.devices.size(), 1u);
    EXPECT_EQ(qd::readText(results.devices[0].name), "Simulated device");
    EXPECT_EQ(results.devices[0].port, m_device.Port());
    EXPECT_EQ(qd::readText(results.devices[0].guid),
              m_database.scalar("SELECT Guid FROM device", "Guid"));
    ASSERT_EQ(results.channels.size(), 1u);
    EXPECT_EQ(qd::readText(results.channels[0].deviceGuid), qd::readText(results.devices[0].guid));

    ASSERT_EQ(owner->SendHeartBeat(), 0);
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::Heartbeat, 5000));

    EXPECT_EQ(joiner->Logout(), 0);
    Results after;
    EXPECT_EQ(owner->GetUserParam(404, key, Results::Callback, &after), 0);
    EXPECT_TRUE(after.Wait(1));
    EXPECT_EQ(after.results[0].first, 0);
    EXPECT_EQ(owner->Logout(), 0);
    EXPECT_EQ(joiner->GetUserParam(404, key, Results::Callback, &after), -1);
}

TEST_F(ServerHostTest, LiveStreamSurvivesARestartedServer)
{
    const std::string key = "E2E-LIVE";
    Results results;
    TarvelImplment* engine = Engine(key);
    ASSERT_EQ(engine->Login("admin", kAdminPassword), 7);
    ASSERT_EQ(engine->GetDevice(6, key, Results::Callback, &results), 0);
    ASSERT_TRUE(results.Wait(1));
    ASSERT_EQ(results.channels.size(), 1u);
    zul_host::ChannelContext channel = zul_host::channelContext(results.channels[0]);
    zul_host::DataLog data;
    ASSERT_EQ(engine->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::StreamStarted, 10000));
    ASSERT_TRUE(data.WaitForSize(10, 10000));
    for (const auto& entry : data.Entries())
        EXPECT_EQ(entry.record.length, 3000);

    // The server goes away mid-stream and comes back on its port.
    m_host->Stop(SIGKILL);
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::DeviceOffline, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 1);
    EXPECT_FALSE(KeyManage::GetObject()->ExistToken(key));
    m_host = std::make_unique<ServerHost>(m_ini, m_port, m_device.Port(), 100);
    ASSERT_TRUE(m_host->Start());

    // The host's order: log out, disconnect, connect, log in.
    engine->Logout();
    m_engines.clear();
    m_events.Clear();
    TarvelImplment* again = Engine(key);
    EXPECT_EQ(again->Login("admin", kAdminPassword), 7);
    zul_host::DataLog resumed;
    ASSERT_EQ(again->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &resumed), 0);
    EXPECT_TRUE(resumed.WaitForSize(10, 10000));
    again->RealPlayStop();
    size_t stopped = resumed.Entries().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(resumed.Entries().size(), stopped);
    again->Logout();
}
