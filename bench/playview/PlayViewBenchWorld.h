// What the live-view benchmarks run against, started once for the whole
// run: a private X server (before the application object, which draws on
// it), a scratch database of the MariaDB fixture (or of the server
// WARDEX_DB_INI names) seeded by the server host with one simulated device
// of 16 channels, each playing its own flat-colour 1080p25 clip, and the
// client object of this process logged in to that server through the real
// access plug-ins and display bridge, its device tree loaded.
#pragma once

#include <DeviceSimProcess.h>
#include <MariaDbFixture.h>
#include <ProgramRun.h>
#include <SdkTestSupport.h>
#include <ServerProcess.h>
#include <XvfbServer.h>

#include <qd/QdRecords.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// Xlib's connection, declared as Xlib declares it, so that Qt's headers
// may follow (Xlib defines macros they use as names).
typedef struct _XDisplay Display;

class PlayViewBenchWorld {
public:
    static constexpr int kChannels = 16;

    PlayViewBenchWorld() = default;
    PlayViewBenchWorld(const PlayViewBenchWorld&) = delete;
    PlayViewBenchWorld& operator=(const PlayViewBenchWorld&) = delete;

    // The X server; sets DISPLAY for the application object.
    bool startDisplay(std::string* error);
    // Before start: every channel plays this clip instead of its own, as
    // the device's clock (devicesim --live-clock).
    void setClockClip(const std::string& clip) { m_clockClip = clip; }
    // Everything else; false with the reason when a part did not start.
    bool start(std::string* error);
    void stop();

    const std::string& display() const { return m_display->display(); }
    // The connection the bare windows are made on (the main thread's).
    Display* x() const { return m_x; }
    wardex_testing::DeviceSimProcess& devices() { return m_devices; }
    // The device tree's 16 channels in the device's channel order.
    const std::vector<CTreeNodeInfo*>& channels() const { return m_channels; }
    // The records a tile of the live view gets for a channel: the device's
    // alone (direct), or the server's and the device's; their count.
    int records(CTreeNodeInfo* channel, bool direct, __tagQdDeviceParam* devices, __tagQdChannelParam* found) const;
    // The client setting that makes tiles connect straight to the device.
    void setConnectDirectly(bool direct) const;
    // A server host that seeds its devices under no server leaves the
    // client reaching them directly whatever the setting: then the loaded
    // records go back in through the client's seam with the device under
    // the logged-in server, as a device added on a server is. The seam
    // carries no rights: rights control goes off. channels() is read anew.
    bool putDeviceBehindServer(std::string* error);
    // PLAYVIEW_BENCH_CLOUD=1: the simulated cloud (cloudsim) with one camera
    // playing the first channel's sub-stream clip, reached through the
    // SDK's cloud plug-in, which logs in to the platform as the SDK starts;
    // the camera goes into the client through its seam. Null without it.
    CTreeNodeInfo* cloudChannel();
    bool withCloud() const { return m_cloudRunning; }

private:
    bool logIn(std::string* error);
    bool readChannels(std::string* error);
    bool startCloud(std::string* error);
    bool setContent(bool behindServer, std::string* error);

    std::string m_clockClip;
    std::unique_ptr<wardex_testing::XvfbServer> m_display;
    Display* m_x = nullptr;
    std::unique_ptr<testing_support::ScratchDatabase> m_database;
    wardex_testing::DeviceSimProcess m_devices;
    wardex_testing::ServerProcess m_server;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    std::unique_ptr<QTemporaryDir> m_params;
    std::vector<CTreeNodeInfo*> m_channels;
    __tagQdDeviceParam m_login{};
    wardex_testing::ProgramRun m_cloud;
    bool m_cloudRunning = false;
    bool m_cloudAdded = false;
    CTreeNodeInfo* m_cloudChannel = nullptr;
    bool m_loggedIn = false;
};
