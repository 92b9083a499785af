// A cloud device's live video as a user's client gets it: the client SDK
// routes the device to the cloud plug-in, which plays it over the cloud
// SDK from the simulated cloud (a separate cloudsim process), and the real
// display bridge draws it into an X11 window (the program runs under
// xvfb-run).
#include "SdkTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <set>
#include <sstream>

extern char** environ;

using namespace sdk_test;

namespace {

const char* kCloudDevice = "WDX0000000007";

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// cloudsim on a loopback address of its own: the region service's port is
// fixed, and other tests may hold it on other addresses.
class CloudProcess {
public:
    ~CloudProcess() { stop(); }

    bool start(const std::string& clip)
    {
        std::string folder = testing_support::workDir();
        m_output = folder + "/peerdock_xvfb_cloudsim_" + std::to_string(getpid()) + ".log";
        m_settings = folder + "/peerdock_xvfb_cloud_" + std::to_string(getpid()) + ".ini";
        unsigned first = static_cast<unsigned>(getpid()) % 200;
        for (unsigned i = 0; i < 20; ++i) {
            std::string address = "127.0.3." + std::to_string(2 + (first + i) % 250);
            writeSettings(address);
            if (!spawn(address, clip))
                return false;
            if (waitReady()) {
                m_address = address;
                return true;
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 250 && waitpid(m_pid, &status, WNOHANG) != m_pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    const std::string& settingsPath() const { return m_settings; }
    std::string output() const { return readAll(m_output); }

private:
    void writeSettings(const std::string& address)
    {
        std::ofstream out(m_settings, std::ios::trunc);
        out << "[cloud]\ndevice_user=admin\ndevice_password=admin\nlan_broadcast=" << address
            << "\nrelay_access=482915736\nrelay_sn_mask=0x00FFFFFF\nrelay_sn_cmd_pattern=0x5A000000\n"
               "relay_sn_media_pattern=0xA5000000\nregion_host="
            << address << "\nplatform_user=wardex\n";
    }

    bool spawn(const std::string& address, const std::string& clip)
    {
        std::string program = testing_support::binDir() + "/cloudsim";
        std::vector<std::string> args = {program, "--address", address, "--device", kCloudDevice, "--clip", clip,
                                         "--paced", "--repeat", "0"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        setenv("WARDEX_CLOUD_INI", m_settings.c_str(), 1);
        int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0;
    }

    bool waitReady()
    {
        std::string ready = std::string("device ") + kCloudDevice + " ready";
        for (int i = 0; i < 250; ++i) {
            if (output().find(ready) != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    pid_t m_pid = -1;
    std::string m_output;
    std::string m_settings;
    std::string m_address;
};

void countDraw(void*, void* user) { ++*static_cast<std::atomic<int>*>(user); }

TEST(CloudLiveWindow, TheCloudDevicesVideoIsDrawnIntoTheWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    std::string clip = clipPath();
    if (access(clip.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no test clip " << clip;
    CloudProcess cloud;
    ASSERT_TRUE(cloud.start(clip)) << cloud.output();

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, x);
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 640, 480, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    {
        SdkOptions options;
        options.display = realDisplayPath();
        options.p2p = testing_support::binDir() + "/libPeerdock.so";
        options.startTimeoutMs = 10000;
        SdkRun sdk(options);

        __tagQdDeviceParam camera = deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_IPC, "", "cloud-1");
        qd::writeText(camera.mac, kCloudDevice);
        qd::writeText(camera.password, "admin");
        camera.channelCount = 1;
        int connection = QdSdkConnectDevice(&camera, 1);
        ASSERT_GT(connection, 0);
        EventLog events;
        QdSdkSetEventCallback(connection, &EventLog::callback, &events);
        QdSdkLoginDevice(connection);
        __tagQdWindowDesc description{reinterpret_cast<void*>(window), nullptr};
        int windowHandle = QdSdkCreateWindow(&description);
        __tagQdChannelParam channel = channelRecord("cloud-ch-1", 1);
        qd::writeText(channel.deviceGuid, "cloud-1");
        int stream = QdSdkRealplay(connection, &channel);
        std::atomic<int> draws{0};
        QdSdkSetPlayWindow(stream, windowHandle);
        QdSdkSetVideoDrawCallback(stream, &countDraw, &draws);
        EXPECT_EQ(0, QdSdkStartRealplay(stream));
        EXPECT_TRUE(events.waitFor(qd::stream_event::Started));
        EXPECT_TRUE(eventually([&] { return draws.load() >= 10; }, std::chrono::seconds(20))) << cloud.output();

        XImage* image = XGetImage(x, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        ASSERT_NE(nullptr, image);
        std::set<unsigned long> colours;
        int dark = 0;
        for (int y = 20; y < 480; y += 40) {
            for (int px = 20; px < 640; px += 40) {
                unsigned long value = XGetPixel(image, px, y) & 0xFFFFFF;
                colours.insert(value & 0xE0E0E0);
                dark += value < 0x101010 ? 1 : 0;
            }
        }
        XDestroyImage(image);
        // The clip's test pattern: many colours, not an empty black window.
        EXPECT_GE(colours.size(), 6u);
        EXPECT_LT(dark, 96);

        QdSdkStopRealplay(stream);
        QdSdkReleaseWindow(windowHandle);
        QdSdkDisConnectDevice(connection);
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

} // namespace
