// A cloud device's live video as a user's client gets it: the client SDK
// routes the device to the cloud plug-in, which plays it over the cloud
// SDK from the simulated cloud (a separate cloudsim process), and the real
// display bridge draws it into an X11 window (on the private X server the
// test main starts).
#include "SdkTestSupport.h"

#include <CloudSimProcess.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <set>

using namespace sdk_test;

namespace {

const char* kCloudDevice = "WDX0000000007";

void countDraw(void*, void* user) { ++*static_cast<std::atomic<int>*>(user); }

TEST(CloudLiveWindow, TheCloudDevicesVideoIsDrawnIntoTheWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (WARDEX_TEST_XVFB names no screen)";
    std::string clip = clipPath();
    if (access(clip.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no test clip " << clip;
    wardex_testing::CloudSimProcess cloud;
    ASSERT_TRUE(cloud.Start(kCloudDevice, {"--clip", clip, "--paced", "--repeat", "0"})) << cloud.Output();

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
        EXPECT_TRUE(eventually([&] { return draws.load() >= 10; }, std::chrono::seconds(20))) << cloud.Output();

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
