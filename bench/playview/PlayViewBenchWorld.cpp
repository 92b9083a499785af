/*
 * Builds the whole local setting for a playback benchmark: a virtual X display, a scratch
 * database, a simulated device, a server host, an optional simulated cloud and a logged-in client.
 * start() brings the parts up in order of need, since the server takes the database and the
 * device's port, and the client takes the server's password and port. A step that fails writes its
 * reason to *error and returns false. After login the channel pointers come from the client's
 * device tree, and they are read again each time the content is replaced. stop() takes the parts
 * down, client first and display last.
 */
#include "PlayViewBenchWorld.h"
#include "../support/LoadEnd.h"
#include "../support/ProgramPlugins.h"

#include <TestPaths.h>

#include <ClientParams.h>
#include <QdRightHelper.h>
#include <qd/QdEvents.h>
#include <sharedata/CClient.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>

#include <X11/Xlib.h>

namespace {

constexpr auto kLoadWait = std::chrono::seconds(60);
// The same id goes to the simulator's command line, to the log line that startCloud waits for and
// to the camera record in setContent, so the three agree.
const char* const kCloudId = "WDX0123456789";
const char* const kCloudDeviceGuid = "bench-cloud-device";
const char* const kCloudChannelGuid = "bench-cloud-channel";
// The simulated cloud's relay operator text.
const char* const kRelayAccess = "482915736";
// The cloud plug-in's platform login after the SDK starts; nothing of it
// shows here, so it gets a fixed time.
constexpr auto kPlatformLogin = std::chrono::seconds(3);

// A file that cannot be opened gives empty text rather than an error, so startCloud can poll a log
// that does not exist yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string clipsDir()
{
    const char* dir = std::getenv("PLAYVIEW_BENCH_CLIPS");
    return dir != nullptr ? dir : testing_support::workDir() + "/media/channels";
}

bool exists(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

// The reconnection interval the program uses as well.
sdk_test::SdkOptions playViewPlugins()
{
    sdk_test::SdkOptions options = ProgramPlugins();
    options.reconnectIntervalMs = 5000;
    return options;
}

} // namespace

// Also returns true when no cloud was asked for, so later code looks at m_cloudRunning and not at
// this result.
bool PlayViewBenchWorld::startCloud(std::string* error)
{
    const char* wanted = std::getenv("PLAYVIEW_BENCH_CLOUD");
    if (wanted == nullptr || std::string(wanted) != "1")
        return true;
    // A loopback address of this run's own: the region service's port is fixed.
    const std::string address = "127.0.0." + std::to_string(2 + getpid() % 200);
    const std::string settings = testing_support::workDir() + "/playview-cloud-" + std::to_string(getpid()) + ".ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the simulator starts.
    std::ofstream(settings, std::ios::trunc) << "[cloud]\ndevice_user=admin\ndevice_password=admin\nlan_broadcast="
                                             << address << "\nrelay_access=" << kRelayAccess
                                             << "\nregion_host=" << address << "\nplatform_user=bench\n";
    chmod(settings.c_str(), 0600);
    setenv("WARDEX_CLOUD_INI", settings.c_str(), 1);
    wardex_testing::ProgramOptions options;
    options.outputFile = testing_support::workDir() + "/playview-cloudsim.log";
    // Both streams share one file, so the wait below and its error text see everything the
    // simulator prints.
    options.errorFile = options.outputFile;
    if (!m_cloud.start({testing_support::binDir() + "/cloudsim", "--address", address, "--device", kCloudId, "--clip",
                        clipsDir() + "/channel-00-sub.h264"},
                       options)) {
        *error = "cloudsim did not start";
        return false;
    }
    // 300 passes of 50 ms wait about 15 seconds. The whole log is read afresh on each pass.
    for (int i = 0; i < 300; ++i) {
        if (readFile(options.outputFile).find(std::string("device ") + kCloudId + " ready") != std::string::npos) {
            m_cloudRunning = true;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the simulated cloud's camera did not log in: " + readFile(options.outputFile);
    return false;
}

bool PlayViewBenchWorld::startDisplay(std::string* error)
{
    m_display = std::make_unique<wardex_testing::XvfbServer>("1920x1080x24");
    if (m_display->display().empty()) {
        *error = "Xvfb did not start (is it installed?)";
        return false;
    }
    // Replaces any DISPLAY inherited from the desktop, so later default connections in this
    // process go to the virtual server.
    setenv("DISPLAY", m_display->display().c_str(), 1);
    m_x = XOpenDisplay(m_display->display().c_str());
    if (m_x == nullptr) {
        *error = "the X server does not answer";
        return false;
    }
    return true;
}

bool PlayViewBenchWorld::start(std::string* error)
{
    // Only this one clip is probed, as a sign that the set is there. A clock clip takes the place
    // of the set, so the check is then skipped.
    if (m_clockClip.empty() && !exists(clipsDir() + "/channel-15-main.h264")) {
        *error = "no channel clips in " + clipsDir() +
                 ": make them with ctest -R channel_clips_setup, or name a folder in PLAYVIEW_BENCH_CLIPS";
        return false;
    }
    const char* ini = std::getenv("WARDEX_DB_INI");
    auto settings = testing_support::mariaDbSettings(ini != nullptr ? ini : testing_support::mariaDbIniPath());
    m_database = std::make_unique<testing_support::ScratchDatabase>(settings);
    if (!m_database->ready()) {
        *error = "no database server: start one with testing/mariadb/mariadb-fixture.sh start <build>/tests/mariadb "
                 "<source>/schema/schema.sql, or name its settings in WARDEX_DB_INI";
        return false;
    }
    // Port 0 leaves the choice of a free port to the system; the server is given the real one
    // through m_devices.Port().
    std::vector<std::string> deviceArguments = {"--port", "0", "--channels", std::to_string(kChannels)};
    if (m_clockClip.empty())
        deviceArguments.insert(deviceArguments.end(), {"--clips", clipsDir()});
    else
        deviceArguments.insert(deviceArguments.end(), {"--clip", m_clockClip, "--live-clock", "on"});
    if (!m_devices.Start(deviceArguments, 30000)) {
        *error = "the simulated device did not start: " + m_devices.Output();
        return false;
    }
    wardex_testing::ServerOptions options;
    options.extraArgs = {"--device-channels", std::to_string(kChannels)};
    if (!m_server.Start(*m_database, m_devices.Port(), options)) {
        *error = "the server host did not start: " + m_server.Output();
        return false;
    }
    // Client parameters go to a temporary folder, set before the SDK and the client exist, so the
    // run leaves the user's own alone.
    m_params = std::make_unique<QTemporaryDir>();
    ClientParams::setDefaultFolder(m_params->path());
    if (!startCloud(error))
        return false;
    m_sdk = std::make_unique<sdk_test::SdkRun>(playViewPlugins());
    if (m_cloudRunning)
        std::this_thread::sleep_for(kPlatformLogin);
    return logIn(error);
}

bool PlayViewBenchWorld::logIn(std::string* error)
{
    CClient* client = CClient::CreateInstence();
    __tagQdDeviceParam login = sdk_test::serverRecord("playview-bench-key");
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, m_server.Password());
    login.port = login.port2 = m_server.Port();
    const int code = client->LoginServer(&login);
    // Copied after the call, so it holds whatever LoginServer wrote into the record; setContent
    // reads its guid.
    m_login = login;
    if (code != qd::login_result::LoggedIn) {
        *error = "the login failed with " + std::to_string(code);
        return false;
    }
    // Set before the load, so stop() logs out even when the load fails.
    m_loggedIn = true;
    LoadEnd end;
    client->SetEventCallback(&LoadEnd::callback, &end);
    client->LoadClientInfo();
    const int type = end.wait(kLoadWait);
    // The callback holds the address of the local LoadEnd, so it is removed before any return.
    client->SetEventCallback(nullptr, nullptr);
    if (type != qd::data_event::LoadFinished) {
        *error = "the load ended with " + std::to_string(type);
        return false;
    }
    return readChannels(error);
}

// Rebuilds both channel members from the tree. The cloud channel is kept apart, so the expected
// count is kChannels with or without it.
bool PlayViewBenchWorld::readChannels(std::string* error)
{
    CClient* client = CClient::GetInstence();
    m_channels.clear();
    m_cloudChannel = nullptr;
    for (CTreeNodeInfo* node :
         CTreeNodeInfo::DeviceTreeToDeviceList(client->GetDeviceTree(), nullptr, TreeNodeType_Channel)) {
        if (std::string(node->GetGuid()) == kCloudChannelGuid)
            m_cloudChannel = node;
        else
            m_channels.push_back(node);
    }
    // The tree's order is not relied on: index 0 is the channel with the lowest number.
    std::sort(m_channels.begin(), m_channels.end(), [](CTreeNodeInfo* a, CTreeNodeInfo* b) {
        return a->GetChannelParam()->number < b->GetChannelParam()->number;
    });
    if (m_channels.size() != static_cast<size_t>(kChannels)) {
        *error = "the device tree holds " + std::to_string(m_channels.size()) + " channels";
        return false;
    }
    return true;
}

// Asks for one record when direct, otherwise for up to two, so devices must have room for two in
// that case. Returns the client's count.
int PlayViewBenchWorld::records(CTreeNodeInfo* channel, bool direct, __tagQdDeviceParam* devices,
                                __tagQdChannelParam* found) const
{
    return CClient::GetInstence()->GetDeviceParam(channel->GetGuid(), devices, direct ? 1 : 2, found);
}

bool PlayViewBenchWorld::putDeviceBehindServer(std::string* error)
{
    // Two records for the first channel mean the server is already in its path; that channel
    // stands for the rest, and nothing is rewritten.
    __tagQdDeviceParam both[2];
    if (CClient::GetInstence()->GetDeviceParam(m_channels.front()->GetGuid(), both, 2, nullptr) == 2)
        return true;
    return setContent(true, error);
}

// Adds the camera on first use. Returns null when no cloud runs or the content could not be set.
// The call may read the tree again, so take channel pointers after it.
CTreeNodeInfo* PlayViewBenchWorld::cloudChannel()
{
    std::string error;
    if (!m_cloudRunning || (!m_cloudAdded && !setContent(false, &error)))
        return nullptr;
    return m_cloudChannel;
}

// Copies the loaded channels and devices into a new content, alters the copy and hands it over
// whole. With behindServer false, each serverGuid stays as the client reported it and is not
// cleared.
bool PlayViewBenchWorld::setContent(bool behindServer, std::string* error)
{
    CClient* client = CClient::GetInstence();
    CClientContent content;
    content.login = m_login;
    client->GetCurrentUserInfo(&content.user);
    for (CTreeNodeInfo* node : m_channels) {
        content.channels.push_back(*node->GetChannelParam());
        __tagQdDeviceParam device;
        if (client->GetDeviceParam(node->GetGuid(), &device, 1, nullptr) != 1) {
            *error = "a channel without its device";
            return false;
        }
        if (behindServer)
            qd::writeText(device.serverGuid, qd::readText(m_login.guid));
        // Channels of one device each return that same device, so three channels on it must still
        // add one record.
        const bool known = std::any_of(content.devices.begin(), content.devices.end(), [&](const auto& d) {
            return qd::readText(d.guid) == qd::readText(device.guid);
        });
        if (!known)
            content.devices.push_back(device);
    }
    // m_channels leaves the cloud channel out, so the loop above does not carry the camera over
    // and it is added anew on every call.
    if (m_cloudRunning) {
        // As the server host seeds a cloud camera: found by its cloud id.
        __tagQdDeviceParam camera;
        qd::zeroFill(camera);
        qd::writeText(camera.guid, kCloudDeviceGuid);
        qd::writeText(camera.name, "Cloud device");
        camera.vendor = QD_VENDER_QUENDRA;
        camera.deviceType = QD_DEVICE_TYPE_P2P_IPC;
        qd::writeText(camera.mac, kCloudId);
        qd::writeText(camera.userName, "admin");
        qd::writeText(camera.password, "admin");
        camera.channelCount = 1;
        content.devices.push_back(camera);
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, kCloudChannelGuid);
        qd::writeText(channel.deviceGuid, kCloudDeviceGuid);
        qd::writeText(channel.name, "Cloud device_1");
        channel.number = 1;
        content.channels.push_back(channel);
        m_cloudAdded = true;
    }
    // The content is replaced as a whole, so the channel pointers are read again below before
    // anyone uses them.
    client->SetContent(content);
    QdRightHelper::_enableRightControl = false;
    return readChannels(error);
}

// Writes through ClientParams, so call it after start() has set the temporary folder.
void PlayViewBenchWorld::setConnectDirectly(bool direct) const
{
    ClientParams().setConnectDeviceDirectly(direct);
}

void PlayViewBenchWorld::stop()
{
    // These point into the client's tree, so they go before the client is released.
    m_channels.clear();
    // There is no client when start() failed before logIn.
    if (CClient::GetInstence() != nullptr) {
        if (m_loggedIn)
            CClient::GetInstence()->LogoutServer();
        CClient::GetInstence()->CleanupClientInfo();
        CClient::ReleaseInstence();
    }
    m_sdk.reset();
    m_cloud.stop(std::chrono::seconds(3));
    // The default folder is reset before the temporary one is deleted.
    ClientParams::setDefaultFolder(QString());
    m_params.reset();
    // The server goes before the device and the database it was started with.
    m_server.Kill();
    m_devices.Stop();
    m_database.reset();
    // The connection is closed while its X server still runs; clearing the pointer lets a second
    // stop() skip this.
    if (m_x != nullptr)
        XCloseDisplay(m_x);
    m_x = nullptr;
    m_display.reset();
}
