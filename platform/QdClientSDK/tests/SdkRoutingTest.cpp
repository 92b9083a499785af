// Which plug-in a connection reaches, what it refuses, and how login results
// come back.
#include "SdkTestSupport.h"

using namespace sdk_test;

namespace {

// Checks what callers get back from connect, login and close calls while simulated plug-ins behind
// three routes log what reaches them and answer what a test has set. The table tests open one
// handle per row, compare results and logs, and disconnect before the next row. The remaining
// tests take away what a call relies on: the plug-in library, its entry points, the plug-in's
// consent, a valid handle or the running SDK. A refusal shows as -1 to the caller, and where the
// logs are read, also by what the plug-in did not see.
struct RouteRow {
    const char* name;
    std::vector<__tagQdDeviceParam> devices;
    int expected; // a TestRoute, or -1 for a refusal
};

// Records built here share one address, so they differ only in vendor and type, the two things the
// routing is tested on.
__tagQdDeviceParam device(int vendor, int type)
{
    return deviceRecord(vendor, type, "10.0.0.5");
}

// Only QdConnectDevice counts; other entries a plug-in may log, such as QdNetAccessInitialize, say
// nothing about where a connection went.
bool sawConnect(TestPluginControl& plugin)
{
    for (const PluginCall& call : plugin.calls()) {
        if (call.entry == "QdConnectDevice")
            return true;
    }
    return false;
}

} // namespace

TEST(SdkRouting, DeviceRecordsChooseThePlugin)
{
    SdkRun sdk;
    // Vendor and type both matter: the ONVIF vendor is refused even with the server type. The
    // number of records matters too: a server record plus one device is accepted, and the same
    // with a third record is refused.
    const std::vector<RouteRow> rows = {
        {"server record", {serverRecord()}, static_cast<int>(TestRoute::Server)},
        {"device behind a server", {serverRecord(), device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC)},
         static_cast<int>(TestRoute::Server)},
        {"camera", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC)}, static_cast<int>(TestRoute::Device)},
        {"recorder", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_NVR)}, static_cast<int>(TestRoute::Device)},
        {"fisheye", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_FISHEYE)}, static_cast<int>(TestRoute::Device)},
        {"cloud camera", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_IPC)}, static_cast<int>(TestRoute::P2P)},
        {"cloud recorder", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_NVR)}, static_cast<int>(TestRoute::P2P)},
        {"cloud fisheye", {device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_FISHEYE)}, static_cast<int>(TestRoute::P2P)},
        {"ONVIF camera", {device(QD_VENDER_ONVIF, QD_DEVICE_TYPE_IPC)}, -1},
        {"ONVIF server type", {device(QD_VENDER_ONVIF, QD_DEVICE_TYPE_SERVER)}, -1},
        {"no vendor", {device(QD_VENDER_NONE, QD_DEVICE_TYPE_IPC)}, -1},
        {"three records", {serverRecord(), device(13, 201), device(13, 201)}, -1},
    };
    for (const RouteRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Without clearing, a connect logged for an earlier row would make sawConnect true for
        // this one.
        for (TestRoute route : {TestRoute::Device, TestRoute::Server, TestRoute::P2P})
            sdk.plugin(route).clearCalls();
        std::vector<__tagQdDeviceParam> devices = row.devices;
        int handle = QdSdkConnectDevice(devices.data(), static_cast<int>(devices.size()));
        if (row.expected < 0) {
            // A refusal must come before any plug-in is asked, so all three logs are checked for a
            // connect.
            EXPECT_EQ(-1, handle);
            for (TestRoute route : {TestRoute::Device, TestRoute::Server, TestRoute::P2P})
                EXPECT_FALSE(sawConnect(sdk.plugin(route)));
            continue;
        }
        ASSERT_GT(handle, 0);
        TestRoute expected = static_cast<TestRoute>(row.expected);
        // Checks both sides: the expected plug-in saw the connect and the other two did not.
        for (TestRoute route : {TestRoute::Device, TestRoute::Server, TestRoute::P2P})
            EXPECT_EQ(route == expected, sawConnect(sdk.plugin(route)));
        // Both records of a device behind a server travel in one context.
        std::vector<PluginCall> calls = sdk.plugin(expected).calls();
        ASSERT_FALSE(calls.empty());
        // The log was cleared for this row, so its first entry belongs to this connection: count
        // is 2 for the device behind a server and 1 for a single camera.
        EXPECT_EQ(static_cast<int>(devices.size()), calls.front().count);
        EXPECT_EQ(0, QdSdkDisConnectDevice(handle));
        // The first disconnect used up the handle, so a second one on the same value is refused.
        EXPECT_EQ(-1, QdSdkDisConnectDevice(handle));
    }
    // A null list with a count of 1 and a valid record with a count of 0 are refused alike.
    EXPECT_EQ(-1, QdSdkConnectDevice(nullptr, 1));
    __tagQdDeviceParam one = device(13, 201);
    EXPECT_EQ(-1, QdSdkConnectDevice(&one, 0));
}

TEST(SdkRouting, MissingPluginOrEntryRefuses)
{
    SdkOptions options;
    options.p2p = testing_support::binDir() + "/libno_such_plugin.so";
    // A library without a single access entry point.
    options.server = testing_support::binDir() + "/libbasedefs_plugin_alpha.so";
    // Neither faulty library keeps the SDK from starting: the refusal comes per connection, and
    // the device route, left at its default, still connects.
    SdkRun sdk(options);
    __tagQdDeviceParam cloud = deviceRecord(13, QD_DEVICE_TYPE_P2P_IPC, "10.0.0.9");
    EXPECT_EQ(-1, QdSdkConnectDevice(&cloud, 1));
    __tagQdDeviceParam server = serverRecord();
    EXPECT_EQ(-1, QdSdkConnectDevice(&server, 1));
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.0.10");
    int handle = QdSdkConnectDevice(&camera, 1);
    EXPECT_GT(handle, 0);
    QdSdkDisConnectDevice(handle);
}

TEST(SdkRouting, RefusedConnectLeavesNothingOpen)
{
    SdkRun sdk;
    sdk.plugin(TestRoute::Device).setResult("QdConnectDevice", -1);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.0.11");
    EXPECT_EQ(-1, QdSdkConnectDevice(&camera, 1));
    std::vector<std::string> seen = entries(sdk.plugin(TestRoute::Device).calls());
    ASSERT_FALSE(seen.empty());
    // The refused connect is the last thing logged, so neither QdDisConnectDevice nor
    // FreeDeviceContext follows it.
    EXPECT_EQ("QdConnectDevice", seen.back());
}

TEST(SdkRouting, LoginResultsAreMappedPerPlugin)
{
    SdkRun sdk;
    struct Row {
        TestRoute route;
        int plugin;
        int login;
        int server;
    };
    // On the server route, of the answers tried only 7 counts as a login; 0 fails like the rest,
    // and QdSdkLoginServer passes the plug-in's number through, so 22 gives -1 and 22. On the
    // device route 0 and 3 both give 0 and a negative answer gives -1. QdSdkLoginServer gives -1
    // for both other routes whatever the plug-in says.
    const std::vector<Row> rows = {
        {TestRoute::Server, 7, 0, 7},   {TestRoute::Server, 8, -1, 8},   {TestRoute::Server, 22, -1, 22},
        {TestRoute::Server, -1, -1, -1}, {TestRoute::Server, 0, -1, 0},  {TestRoute::Device, 0, 0, -1},
        {TestRoute::Device, -1, -1, -1}, {TestRoute::Device, 3, 0, -1},  {TestRoute::P2P, -5, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("plugin answers " + std::to_string(row.plugin));
        sdk.plugin(row.route).setResult("QdLoginDevice", row.plugin);
        // Builds the kind of record that leads to the row's route, as the route cannot be named in
        // the connect call itself.
        __tagQdDeviceParam record = row.route == TestRoute::Server ? serverRecord()
                                    : row.route == TestRoute::Device
                                        ? deviceRecord(13, 201, "10.0.0.12")
                                        : deviceRecord(13, QD_DEVICE_TYPE_P2P_IPC, "10.0.0.13");
        int handle = QdSdkConnectDevice(&record, 1);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(row.login, QdSdkLoginDevice(handle));
        // Asked on the same handle after the device login, even when that has failed.
        EXPECT_EQ(row.server, QdSdkLoginServer(handle));
        QdSdkDisConnectDevice(handle);
    }
}

TEST(SdkRouting, ServerWithoutKeyGetsOneOfItsOwn)
{
    SdkRun sdk;
    __tagQdDeviceParam server = serverRecord("");
    int handle = QdSdkConnectDevice(&server, 1);
    ASSERT_GT(handle, 0);
    __tagQdStorageInfo storage;
    // The record is declared without values, so it is zeroed before its address is handed on.
    qd::zeroFill(storage);
    // A connect-only handle: the storage change logs in first.
    EXPECT_EQ(0, QdSdkSetStorageParam(handle, dev_req_update_storage_info, &storage, 1, nullptr, nullptr));
    std::vector<PluginCall> calls = sdk.plugin(TestRoute::Server).calls();
    std::vector<std::string> seen = entries(calls);
    // Only the last two entries are compared: the login has to come directly before the change
    // that needed it, whatever the connect logged earlier.
    std::vector<std::string> tail(seen.end() - 2, seen.end());
    EXPECT_EQ((std::vector<std::string>{"QdLoginDevice", "QdSetStorageParam"}), tail);
    for (const PluginCall& call : calls) {
        if (call.entry == "QdLoginDevice") {
            // Only the length of the login text is checked, and a failure prints the text itself.
            EXPECT_EQ(36u, call.text.size()) << call.text;
        }
    }
    QdSdkDisConnectDevice(handle);
}

TEST(SdkRouting, CallsTakeNegativeAndUnknownHandles)
{
    SdkRun sdk;
    // Two negative values, zero and a positive number this run never handed out. The SDK is
    // running, so each -1 is due to the handle and not to a missing start.
    for (int handle : {-1, 0, -77, 424242}) {
        SCOPED_TRACE(handle);
        float rate = 0;
        int width = 0;
        int height = 0;
        EXPECT_EQ(-1, QdSdkDisConnectDevice(handle));
        EXPECT_EQ(-1, QdSdkLogoutDevice(handle));
        EXPECT_EQ(-1, QdSdkLoginDevice(handle));
        EXPECT_EQ(-1, QdSdkStopRealplay(handle));
        EXPECT_EQ(-1, QdSdkStopPlayback(handle));
        EXPECT_EQ(-1, QdSdkStopDownload(handle));
        EXPECT_EQ(-1, QdSdkStopEvent(handle));
        EXPECT_EQ(-1, QdSdkCloseEvent(handle));
        EXPECT_EQ(-1, QdSdkCloseRecord(handle));
        EXPECT_EQ(-1, QdSdkCloseSearchDevice(handle));
        EXPECT_EQ(-1, QdSdkReleaseWindow(handle));
        EXPECT_EQ(-1, QdSdkStopRecord(handle, -1));
        EXPECT_EQ(-1, QdSdkSendHeartbeat(handle));
        EXPECT_EQ(-1, QdSdkGetDataRate(handle, &rate, nullptr));
        EXPECT_EQ(-1, QdSdkGetVideoSize(handle, &width, &height));
        // A refused call leaves the output value as it was set above.
        EXPECT_EQ(0, width);
        EXPECT_EQ(-1, QdSdkSetEventCallback(handle, &EventLog::callback, nullptr));
    }
}

TEST(SdkRouting, NothingWorksOutsideARun)
{
    // The same record is used before, during and after the run, so only the state of the SDK can
    // explain the different answers.
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.0.14");
    EXPECT_EQ(-1, QdSdkConnectDevice(&camera, 1));
    {
        SdkRun sdk;
        int handle = QdSdkConnectDevice(&camera, 1);
        EXPECT_GT(handle, 0);
    }
    // Cleanup ended the connection of the run.
    EXPECT_EQ(-1, QdSdkConnectDevice(&camera, 1));
    // Unlike a connect, a cleanup with nothing running is no error and gives 0.
    EXPECT_EQ(0, QdClientSDKCleanup());
}
