// The plug-in against the server side of the test world: the forwarding
// service over the server SDK, a scratch configuration database seeded
// with an administrator and the simulated device, on a free port.
#include "EngineFixture.h"

#include "ServiceExports.h"

#include <DeviceSim.h>
#include <H264Clip.h>
#include <TestPaths.h>
#include <Hostkit/HostkitSetup.h>
#include <AlarmLink.h>
#include <ConfigStore.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>

#include <DataLog.h>
#include <HostContexts.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

const char* const kAdminPassword = "Adm1n-e2e-pass";

// Tells whether something accepts connections on the loopback port by making one and closing it at
// once.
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

// The server host's part in this process: the forwarding service over the
// server SDK and a seeded scratch database.
class ServerHost {
public:
    // Only gathers settings; nothing runs until Start. The settings point to the caller's scratch
    // database, so a restart of the same host finds the same rows.
    ServerHost(const testing_support::ScratchDatabase& database, int port, int devicePort, int maxUsers)
        : m_port(port), m_devicePort(devicePort), m_maxUsers(maxUsers)
    {
        m_settings.useDatabase = true;
        m_settings.host = database.settings().host;
        m_settings.port = static_cast<int>(database.settings().port);
        m_settings.user = database.settings().user;
        m_settings.password = database.settings().password;
        m_settings.database = database.name();
        m_settings.pictureFolder = testing::TempDir();
    }
    ~ServerHost() { Stop(); }

    // Configures, initialises, seeds on the first run, starts the service and checks that its port
    // answers. A second call after Stop uses the same port and skips seeding, so rows changed in
    // between are kept.
    bool Start()
    {
        hostkit::Configure(m_settings);
        if (JwServiceInitialize(0) != 0)
            return Failed("the service did not initialise");
        // Set as soon as initialisation has succeeded, so that Stop also cleans up when seeding or
        // starting fails afterwards.
        m_running = true;
        if (!m_seeded && !Seed())
            return Failed("the database could not be seeded");
        m_seeded = true;
        if (JwStartService(0, "127.0.0.1", m_port, m_maxUsers) != 0)
            return Failed("the service did not start");
        return PortOpen(m_port) || Failed("nothing listens");
    }
    void Stop()
    {
        // Makes a second call harmless: a test may stop the host itself before the destructor
        // calls Stop again.
        if (!m_running)
            return;
        m_running = false;
        JwStopService(0);
        JwServiceCleanup(0);
    }

private:
    // An administrator and the simulated device with its channel.
    bool Seed()
    {
        __tagQdUserInfo user;
        qd::zeroFill(user);
        qd::writeText(user.guid, "USER-E2E-0001");
        qd::writeText(user.userName, "admin");
        qd::writeText(user.password, kAdminPassword);
        user.userType = 1;
        if (sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &user, 1) != 0)
            return false;
        __tagQdDeviceParam camera;
        qd::zeroFill(camera);
        qd::writeText(camera.guid, "DEV-E2E-0001");
        camera.vendor = QD_VENDER_QUENDRA;
        qd::writeText(camera.name, "Simulated device");
        qd::writeText(camera.address, "127.0.0.1");
        // Both ports get the simulated device's port, which is known only at run time.
        camera.port = camera.port2 = m_devicePort;
        qd::writeText(camera.userName, "admin");
        qd::writeText(camera.password, "123456");
        camera.channelCount = 1;
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, "CH-E2E-0001");
        // The same text as camera.guid above; this ties the channel to its device, and the shared
        // login test checks that the two still match when read back.
        qd::writeText(channel.deviceGuid, "DEV-E2E-0001");
        qd::writeText(channel.name, "Simulated device_1");
        channel.kind = 200;
        return sharedata::ConfigStore::writeDevices(dev_req_add_device_info, &camera, 1, &channel, 1) == 0;
    }

    // Records a test failure and returns false, so that a caller can report and leave in one
    // return statement. The failure is not fatal in itself; SetUp stops the test through its
    // ASSERT_TRUE on Start.
    static bool Failed(const std::string& why)
    {
        ADD_FAILURE() << why;
        return false;
    }

    hostkit::Settings m_settings;
    int m_port;
    int m_devicePort;
    int m_maxUsers;
    bool m_running = false;
    bool m_seeded = false;
};

// Collects what an engine reports through its C-style callback, as pairs of result code and
// request type. The engine is given a raw pointer to it, so it must outlive the requests it was
// passed to.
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
        // Only for these two request types are the records read as devices and channels; for
        // others data is not touched. The vectors take copies and replace what an earlier answer
        // left. A null record pointer gives an empty list, whatever its count says.
        if (result.requestType == 5 || result.requestType == 6) {
            auto* devices = static_cast<__tagQdDeviceParam*>(data->records);
            auto* channels = static_cast<__tagQdChannelParam*>(data->records2);
            self->devices.assign(devices, devices + (devices != nullptr ? data->count : 0));
            self->channels.assign(channels, channels + (channels != nullptr ? data->count2 : 0));
        }
        self->changed.notify_all();
        return 0;
    }
    // Waits for a total since construction, not for new answers, and counts failed ones as well. A
    // test that cares about the outcome has to check the result code afterwards.
    bool Wait(size_t count, int ms = 60000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
};

class ServerHostTest : public ::testing::Test {
protected:
    // The order matters: the device is configured before it starts, and it starts before the host
    // is built, because the host writes the device's port into the database. An ASSERT that fails
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready());
        ConfigureDevice();
        ASSERT_TRUE(m_device.Start());
        m_port = wardex_testing::FreeLoopbackPort();
        m_host = std::make_unique<ServerHost>(m_database, m_port, m_device.Port(), MaxUsers());
        ASSERT_TRUE(m_host->Start());
    }
    void TearDown() override
    {
        // Engines go first, while the server is still there and m_events, which their callbacks
        // write to, is still alive. The clock offset is static and would otherwise carry over into
        // the next test of this process.
        m_engines.clear();
        m_host.reset();
        m_device.Stop();
        EngineClock::SetOffset(0);
    }
    // Called from SetUp and not from a constructor, so the overrides in derived fixtures take
    // effect.
    virtual int MaxUsers() { return 100; }
    // The live stream test expects pictures of exactly this length, so the two numbers must change
    // together.
    virtual void ConfigureDevice() { m_device.Settings().syntheticFrameSize = 3000; }

    // An engine logged in as the administrator, and the one seeded channel.
    void LoggedInWithTheChannel(const std::string& key, TarvelImplment** engine, zul_host::ChannelContext* channel)
    {
        Results results;
        *engine = Engine(key);
        // A failed ASSERT leaves only this helper, not the test that called it; callers therefore
        // check HasFatalFailure before they use the engine or the channel.
        ASSERT_EQ((*engine)->Login("admin", kAdminPassword), 7);
        ASSERT_EQ((*engine)->GetDevice(6, key, Results::Callback, &results), 0);
        ASSERT_TRUE(results.Wait(1));
        ASSERT_EQ(results.channels.size(), 1u);
        *channel = zul_host::channelContext(results.channels[0]);
    }

    // The fixture owns the engine; the returned pointer is valid until m_engines is cleared, and
    // adding more engines does not move it. All engines of a test report to the same m_events.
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
    int m_port = 0;
    std::unique_ptr<ServerHost> m_host;
    zul_host::EventLog m_events;
    std::vector<std::unique_ptr<TarvelImplment>> m_engines;
};

class LimitedServerHostTest : public ServerHostTest {
protected:
    int MaxUsers() override { return 1; }
};

// The device sends its clip with a tone beside the pictures.
class SoundServerHostTest : public ServerHostTest {
protected:
    // Replaces the base version, so pictures come from the clip and the fixed length of 3000 is
    // not set; the sound test does not check picture lengths.
    void ConfigureDevice() override
    {
        ASSERT_TRUE(m_clip.Load(testing_support::workDir() + "/media/clip_480p.h264"));
        m_device.SetClip(m_clip);
        m_device.Settings().sendAudio = true;
    }
    devicesim::H264Clip m_clip;
};

} // namespace

TEST_F(LimitedServerHostTest, LoginCodes)
{
    // A wrong password and an unknown user get the same code, 8. Neither uses up the single place
    // that MaxUsers allows, since the third login still succeeds with 7.
    EXPECT_EQ(Engine("E2E-WRONG")->Login("admin", "not-the-password"), 8);
    EXPECT_EQ(Engine("E2E-NOBODY")->Login("nobody", kAdminPassword), 8);
    EXPECT_EQ(Engine("E2E-FIRST")->Login("admin", kAdminPassword), 7);
    // The right password under another key, while the first login holds the only place, is turned
    // away with 22.
    EXPECT_EQ(Engine("E2E-SECOND")->Login("admin", kAdminPassword), 22);
    for (auto& engine : m_engines)
        engine->Logout();
}

TEST_F(ServerHostTest, SharedLoginListsHeartbeatAndOwnerLogout)
{
    const std::string key = "E2E-SHARED";
    TarvelImplment* owner = Engine(key);
    ASSERT_EQ(owner->Login("admin", kAdminPassword), 7);
    // The same key as the owner's, so this login joins the existing one over a connection of its
    // own.
    TarvelImplment* joiner = Engine(key);
    ASSERT_EQ(joiner->Login("admin", kAdminPassword), 7);

    // The joiner's own connection is served: its list matches the rows.
    Results results;
    ASSERT_EQ(joiner->GetDevice(6, key, Results::Callback, &results), 0);
    ASSERT_TRUE(results.Wait(1));
    // Result code first, then request type: 0 for success, 6 as asked in GetDevice.
    EXPECT_EQ(results.results[0], std::make_pair(0, 6));
    ASSERT_EQ(results.devices.size(), 1u);
    EXPECT_EQ(qd::readText(results.devices[0].name), "Simulated device");
    EXPECT_EQ(results.devices[0].port, m_device.Port());
    EXPECT_EQ(qd::readText(results.devices[0].guid),
              m_database.scalar("SELECT Guid FROM device", "Guid"));
    ASSERT_EQ(results.channels.size(), 1u);
    EXPECT_EQ(qd::readText(results.channels[0].deviceGuid), qd::readText(results.devices[0].guid));

    ASSERT_EQ(owner->SendHeartBeat(), 0);
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::Heartbeat, 60000));

    // The joiner leaves first, and the owner's next request must still be answered. After the
    // owner has logged out as well, a request with the key is refused by the call itself with -1.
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
    TarvelImplment* engine = nullptr;
    zul_host::ChannelContext channel;
    LoggedInWithTheChannel(key, &engine, &channel);
    ASSERT_FALSE(HasFatalFailure());
    zul_host::DataLog data;
    ASSERT_EQ(engine->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::StreamStarted, 60000));
    ASSERT_TRUE(data.WaitForSize(10, 60000));
    int video = 0;
    for (const auto& entry : data.Entries()) {
        if (qd::mediaKindOf(entry.record.header) == 0) {
            EXPECT_EQ(entry.record.length, 3000);
            ++video;
        }
    }
    // Without this the loop above would pass even if no picture had come at all.
    EXPECT_GT(video, 0);

    // The service stops mid-stream and starts again on its port.
    m_host->Stop();
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::DeviceOffline, 60000));
    // Leaves time for a second offline event to turn up, so that the count of 1 shows the loss was
    // reported once and not repeatedly.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 1);
    EXPECT_FALSE(KeyManage::GetObject()->ExistToken(key));
    // The same ServerHost comes back on the same port with its rows kept, so the channel read
    // before the stop can be played again.
    ASSERT_TRUE(m_host->Start());

    // The host's order: log out, disconnect, connect, log in.
    engine->Logout();
    // Destroys the engine, so the pointer named engine must not be used from here on. Clearing the
    // events as well keeps the first run's events out of the second.
    m_engines.clear();
    m_events.Clear();
    TarvelImplment* again = Engine(key);
    EXPECT_EQ(again->Login("admin", kAdminPassword), 7);
    zul_host::DataLog resumed;
    ASSERT_EQ(again->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &resumed), 0);
    EXPECT_TRUE(resumed.WaitForSize(10, 60000));
    again->RealPlayStop();
    size_t stopped = resumed.Entries().size();
    // Frames still on their way after RealPlayStop would raise the count during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(resumed.Entries().size(), stopped);
    again->Logout();
}

TEST_F(SoundServerHostTest, LiveSoundIsForwardedWithItsFormat)
{
    const std::string key = "E2E-SOUND";
    TarvelImplment* engine = nullptr;
    zul_host::ChannelContext channel;
    LoggedInWithTheChannel(key, &engine, &channel);
    ASSERT_FALSE(HasFatalFailure());
    zul_host::DataLog data;
    ASSERT_EQ(engine->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    ASSERT_TRUE(data.WaitForSize(60, 60000));
    engine->RealPlayStop();
    int video = 0;
    int audio = 0;
    for (const auto& entry : data.Entries()) {
        const __tagQdStreamHeader& header = entry.record.header;
        if (qd::mediaKindOf(header) == 0)
            ++video;
        if (qd::mediaKindOf(header) != 1)
            continue;
        ++audio;
        // A-law at 8 kHz, a picture period of it.
        EXPECT_EQ(header.audioCodec, 2);
        EXPECT_EQ(header.sampleRate, 8000);
        // A-law takes one byte per sample, so 320 bytes at 8000 samples a second last 40 ms, one
        // picture at 25 a second.
        EXPECT_EQ(entry.record.length, 320);
    }
    // One sound frame after every picture.
    EXPECT_GE(audio, video - 1);
    // If pictures and sounds alternate, about 30 of the 60 entries are sound, well above 20. The
    // check before it allows one picture more, as the stream may be cut between a picture and its
    // sound.
    EXPECT_GT(audio, 20);
    engine->Logout();
}

TEST_F(ServerHostTest, WritesChangeTheRowsAndStoresRaiseTheirEvents)
{
    const std::string key = "E2E-WRITES";
    TarvelImplment* engine = Engine(key);
    ASSERT_EQ(engine->Login("admin", kAdminPassword), 7);
    Results results;
    ASSERT_EQ(engine->GetDevice(6, key, Results::Callback, &results), 0);
    ASSERT_TRUE(results.Wait(1));
    ASSERT_EQ(results.devices.size(), 1u);
    // Starts from the record as read and changes just the name, so the other fields go back with
    // the values they had.
    __tagQdDeviceParam device = results.devices[0];
    qd::writeText(device.name, "Renamed device");
    Results written;
    EXPECT_EQ(engine->UpdateDevice(2, &device, 1, &results.channels[0], 1, Results::Callback, &written), 0);
    ASSERT_TRUE(written.Wait(1));
    EXPECT_EQ(written.results[0], std::make_pair(0, 2));
    std::string name;
    // The row is polled rather than read once, as the answer alone does not show that the new name
    // can already be read. The pauses add up to 3 seconds at most, and the loop ends as soon as
    // the name matches.
    for (int i = 0; i < 100 && name != "Renamed device"; ++i) {
        name = m_database.scalar("SELECT DisplayName FROM device", "DisplayName");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(name, "Renamed device");
    // The service announces the changed device's channel to subscribers.
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::ChannelDisabled, 60000));
    for (const auto& entry : m_events.Entries()) {
        if (entry.type == qd::plugin_event::ChannelDisabled) {
            EXPECT_EQ(entry.third, 1);
        }
    }

    __tagQdViewGroup group{};
    qd::writeText(group.info.guid, "VIEW-E2E-0001");
    // The guid of the administrator that Seed wrote, so the group belongs to the user who is
    // logged in.
    qd::writeText(group.info.userGuid, "USER-E2E-0001");
    qd::writeText(group.info.name, "Written");
    Results stored;
    ASSERT_EQ(engine->SetViewGroupData(603, key, &group, Results::Callback, &stored), 0);
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::ViewGroupSaved, 60000));
    ASSERT_TRUE(stored.Wait(1));
    EXPECT_EQ(stored.results[0].second, 603);
    engine->Logout();
}

TEST_F(ServerHostTest, DeviceAlarmArrivesAsEventThreeHundredUntilStopped)
{
    serverhost::AlarmLink alarms;
    hostkit::Settings settings;
    // Points the alarm service to the host's own scratch database, where the seeded device and
    // channel are found.
    settings.host = m_database.settings().host;
    settings.port = static_cast<int>(m_database.settings().port);
    settings.user = m_database.settings().user;
    settings.password = m_database.settings().password;
    settings.database = m_database.name();
    ASSERT_EQ(alarms.Start(settings), 0);
    TarvelImplment* engine = Engine("E2E-ALARM");
    ASSERT_EQ(engine->Login("admin", kAdminPassword), 7);
    // Pushed until the alarm service has logged in to the device.
    m_device.StartAlarmPushes(0, 200);
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::Alarm, 60000));
    for (const auto& entry : m_events.Entries()) {
        if (entry.type == qd::plugin_event::Alarm) {
            EXPECT_EQ(qd::readText(entry.alarm.channelGuid), "CH-E2E-0001");
            EXPECT_EQ(entry.third, 1);
        }
    }
    // The device goes on pushing while the count is compared; stopping the pushes first would make
    // the silence prove nothing about StopEvent.
    engine->StopEvent();
    int seen = m_events.Count(qd::plugin_event::Alarm);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(m_events.Count(qd::plugin_event::Alarm), seen);
    m_device.StopAlarmPushes(0);
    alarms.Stop();
    engine->Logout();
}

TEST_F(ServerHostTest, PtzReachesTheDevice)
{
    const std::string key = "E2E-PTZ";
    TarvelImplment* engine = Engine(key);
    ASSERT_EQ(engine->Login("admin", kAdminPassword), 7);
    // Built from the seeded guid directly, without asking the server for its list, so the text
    // must match the one in Seed.
    zul_host::ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("CH-E2E-0001", 0));
    zul_host::DataLog data;
    ASSERT_EQ(engine->RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::StreamStarted, 60000));
    __tagQdPtzParam ptz{1, 21, 0};
    EXPECT_EQ(engine->PtzControl(key, channel.get(), &ptz), 0);
    // The 0 from PtzControl covers the plug-in's side only; this wait shows that the command went
    // through the server to the device.
    EXPECT_TRUE(m_device.WaitForRequest(0x0020, 60000));
    engine->RealPlayStop();
    engine->Logout();
}
