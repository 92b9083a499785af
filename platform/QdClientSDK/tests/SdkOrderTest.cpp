// The calling orders the plug-ins and the display bridge require: device
// and server connections, streams on their contexts, and the display's
// open, feed and close; every context is freed after its object is closed.
#include "SdkTestSupport.h"

#include <algorithm>

using namespace sdk_test;

namespace {

// Drives the SDK's calls against simulated plug-ins and a simulated display that log each entry
// they receive, then compares those logs with exact sequences of names. Each test builds its own
// SdkRun, plays one scenario from connect to disconnect and reads the log only after the
// disconnect, so the closing and freeing entries are in it. The helpers entries and displayEntries
// reduce logged calls to names, and names outside the order under test are dropped before
// comparing. Waits on events or on fed frames sit between start and stop where the scenario needs
// a stream that is already running.
std::vector<std::string> without(std::vector<std::string> names, const std::vector<std::string>& drop)
{
    // remove_if moves the kept names forward in their old order and erase cuts the leftover tail.
    // Order and repeats survive, which matters because the result is compared as a sequence; names
    // is a copy, so the caller's list stays as it was.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) { return std::find(drop.begin(), drop.end(), n) != drop.end(); }),
                names.end());
    return names;
}

} // namespace

TEST(SdkOrder, DeviceConnectionFollowsThePluginOrder)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.1.1");
    __tagQdChannelParam channel = channelRecord("ch-1");
    EventLog events;

    int connection = QdSdkConnectDevice(&camera, 1);
    ASSERT_GT(connection, 0);
    // The callback is given the address of the local log, and the disconnect at the end comes
    // while that log still exists.
    QdSdkSetEventCallback(connection, &EventLog::callback, &events);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    QdSdkSetAutoConnect(connection, 1);
    int event = QdSdkEvent(connection);
    ASSERT_GT(event, 0);
    ASSERT_EQ(0, QdSdkStartEvent(event));
    ASSERT_EQ(0, QdSdkAddEventParam(event, &camera, 1, &channel, 1));
    int stream = QdSdkRealplay(connection, &channel);
    ASSERT_GT(stream, 0);
    ASSERT_EQ(0, QdSdkStartRealplay(stream));
    // Started arrives through the connection's event callback. Waiting for it means the stop below
    // meets a stream that is running, not one still opening.
    EXPECT_TRUE(events.waitFor(qd::stream_event::Started));
    // The stream goes first, then the event, then the login and the connection. Within the event,
    // the stop comes before its parameters are removed and the handle is closed.
    QdSdkStopRealplay(stream);
    QdSdkStopEvent(event);
    QdSdkDelEventParam(event, &camera, 1, &channel, 1);
    QdSdkCloseEvent(event);
    QdSdkLogoutDevice(connection);
    QdSdkDisConnectDevice(connection);

    // A stream on a device shares the connection's context: there is one QdConnectDevice and one
    // QdLoginDevice in the whole log, where the server route has one per stream. The channel
    // context is freed right after its stream closes, the device context last of all.
    EXPECT_EQ((std::vector<std::string>{"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdSetAutoConnect",
                                        "QdEvent", "QdStartEvent", "QdAddEventParam", "QdOpenRealplay",
                                        "QdCloseRealplay", "FreeChannelContext", "QdStopEvent", "QdDelEventParam",
                                        "QdCloseEvent", "QdLogoutDevice", "QdDisConnectDevice", "FreeDeviceContext"}),
              without(entries(plugin.calls()), {"QdNetAccessInitialize"}));
}

TEST(SdkOrder, ServerStreamsRunOnContextsOfTheirOwn)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    // The server record comes first and carries the key; the device behind it comes second. Both
    // are expected in every connect the plug-in sees.
    std::vector<__tagQdDeviceParam> devices = {serverRecord("login-key"), deviceRecord(13, 201, "10.0.1.2")};
    __tagQdChannelParam channel = channelRecord("ch-2");
    EventLog events;

    int connection = QdSdkConnectDevice(devices.data(), 2);
    ASSERT_GT(connection, 0);
    QdSdkSetEventCallback(connection, &EventLog::callback, &events);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    __tagQdPlayBackParam playback = playbackRecord(1700000000, 1700003600);
    // Live is opened and started ahead of the playback, and the checks rely on it: the second
    // context in the log is taken as the live stream's and the third as the playback's.
    int live = QdSdkRealplay(connection, &channel);
    int recorded = QdSdkPlayback(connection, &channel, &playback);
    ASSERT_EQ(0, QdSdkStartRealplay(live));
    ASSERT_EQ(0, QdSdkStartPlayback(recorded));
    // Both streams report to the same log through the connection's callback, so one Started is not
    // enough.
    EXPECT_TRUE(events.waitFor(qd::stream_event::Started, 2));
    QdSdkStopRealplay(live);
    QdSdkStopPlayback(recorded);
    QdSdkLogoutDevice(connection);
    QdSdkDisConnectDevice(connection);

    std::vector<PluginCall> calls = plugin.calls();
    // Three contexts: the connection's own and one per stream, each logged
    // in with the connection's server key and connected with both records.
    std::vector<uint32_t> contexts;
    for (const PluginCall& call : calls) {
        if (call.entry == "QdConnectDevice") {
            contexts.push_back(call.device);
            EXPECT_EQ(2, call.count);
        }
        if (call.entry == "QdLoginDevice") {
            EXPECT_EQ("login-key", call.text);
        }
    }
    // An ASSERT because contexts[0] to contexts[2] are indexed below.
    ASSERT_EQ(3u, contexts.size());
    // Picking the calls of one context keeps its order independent of how the three contexts
    // interleave in the log. Channel contexts are left out here and checked by position at the
    // end.
    auto of = [&](uint32_t id) {
        return entries(calls, [&](const PluginCall& call) { return call.device == id && call.entry != "FreeChannelContext" && call.entry != "QdNetAccessInitialize";
        });
    };
    // The connection's own context carries no stream entry at all; it only logs in and out.
    EXPECT_EQ((std::vector<std::string>{"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdLogoutDevice",
                                        "QdDisConnectDevice", "FreeDeviceContext"}),
              of(contexts[0]));
    EXPECT_EQ((std::vector<std::string>{"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdOpenRealplay",
                                        "QdCloseRealplay", "QdLogoutDevice", "QdDisConnectDevice", "FreeDeviceContext"}),
              of(contexts[1]));
    EXPECT_EQ((std::vector<std::string>{"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdPlaybackRecord",
                                        "QdPlaybackStop", "QdLogoutDevice", "QdDisConnectDevice", "FreeDeviceContext"}),
              of(contexts[2]));
    // Channel contexts go after their stream closed, before its context.
    std::vector<std::string> all = entries(calls);
    // Positions of the first occurrences are compared: no channel context, of either stream, may
    // be freed before the live stream has closed.
    auto closeAt = std::find(all.begin(), all.end(), "QdCloseRealplay");
    auto freeAt = std::find(all.begin(), all.end(), "FreeChannelContext");
    EXPECT_LT(closeAt - all.begin(), freeAt - all.begin());
}

TEST(SdkOrder, DisplayIsOpenedWithTheFirstHeaderAndClosedBeforeItsContextGoes)
{
    SdkRun sdk;
    TestDisplayControl* display = sdk.display();
    ASSERT_NE(nullptr, display);
    sdk.plugin(TestRoute::Device).setPace(0);
    // The limit of 10 frames matches the number of QdInputData calls the wait below looks for.
    sdk.plugin(TestRoute::Device).setFrameLimit(10);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.1.3");
    __tagQdChannelParam channel = channelRecord("ch-3");
    int connection = QdSdkConnectDevice(&camera, 1);
    ASSERT_GT(connection, 0);
    QdSdkLoginDevice(connection);
    // A made-up window value that is only passed along and compared: the same 0x5a5a must come
    // back in QdCreatePlayWindow and QdStartPlay.
    __tagQdWindowDesc description{reinterpret_cast<void*>(0x5a5a), nullptr};
    int window = QdSdkCreateWindow(&description);
    ASSERT_GT(window, 0);
    __tagQdPlayBackParam playback = playbackRecord(1700000000, 1700086400);
    // The record covers the whole range asked for: it begins 10000 s before the playback start and
    // ends 3600 s after its stop.
    sdk.plugin(TestRoute::Device).setRecords({recordElement("ch-3", 1699990000, 1700090000)}, When::Inside);
    int stream = QdSdkPlayback(connection, &channel, &playback);
    ASSERT_GT(stream, 0);
    // Window and mode are set before the start, while no codec object is open yet. The expected
    // order has QdOpenCodecObject ahead of QdCreatePlayWindow and QdSetDisplayMode, so both
    // settings have to be kept until the object exists.
    QdSdkSetPlayWindow(stream, window);
    QdSdkSetDisplayMode(stream, 1);
    ASSERT_EQ(0, QdSdkStartPlayback(stream));
    ASSERT_TRUE(eventually([&] {
        auto names = displayEntries(display->calls());
        return std::count(names.begin(), names.end(), "QdInputData") >= 10;
    }));
    QdSdkStopPlayback(stream);
    QdSdkReleaseWindow(window);
    QdSdkDisConnectDevice(connection);

    std::vector<DisplayCall> calls = display->calls();
    // QdInputData comes once per frame and would swamp the sequence, so it is left out here and
    // its place is checked separately below.
    std::vector<std::string> names = displayEntries(calls, [](const DisplayCall& c) {
        return c.entry != "QdCodecOutputInitialize" && c.entry != "QdInputData";
    });
    EXPECT_EQ((std::vector<std::string>{"QdOpenCodecObject", "QdCreatePlayWindow", "QdSetDisplayMode", "QdStartPlay",
                                        "QdSetVideoDrawCallback", "QdSetPlayerPositionCallback",
                                        "QdSetPlayerMessageCallback", "QdStopPlay", "QdCloseCodecObject",
                                        "FreeCodecContext"}),
              names);
    for (const DisplayCall& call : calls) {
        if (call.entry == "QdOpenCodecObject") {
            EXPECT_EQ(qd::codec_kind::Stream, call.kind);
            EXPECT_EQ(96, call.videoCodec);
            // The object opens with the start of the playback, 1700000000, not with the earlier
            // start of the record, 1699990000.
            EXPECT_EQ(1700000000u, call.start);
        }
        if (call.entry == "QdCreatePlayWindow" || call.entry == "QdStartPlay") {
            EXPECT_EQ(reinterpret_cast<void*>(0x5a5a), call.window);
        }
        if (call.entry == "QdSetDisplayMode") {
            EXPECT_EQ(1, call.value);
        }
    }
    // No frame is fed once the picture has stopped.
    auto stopAt = std::find_if(calls.begin(), calls.end(), [](const DisplayCall& c) { return c.entry == "QdStopPlay"; });
    // The search covers everything from QdStopPlay to the end of the log. Without a QdStopPlay the
    // range would be empty and pass, but the sequence check above has already demanded one.
    EXPECT_TRUE(std::none_of(stopAt, calls.end(), [](const DisplayCall& c) { return c.entry == "QdInputData"; }));
}

TEST(SdkOrder, DevicePlaybackSearchesRightBeforeItStarts)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    plugin.setRecords({recordElement("ch-4", 1700000000, 1700001800)}, When::Inside);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.1.4");
    __tagQdChannelParam channel = channelRecord("ch-4");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    // The stop lies 86400000 s after the start, at 1786400100, which still fits an unsigned 32-bit
    // value. The search is expected to cover only 86400 s of it: from 1700000100 to 1700086500.
    __tagQdPlayBackParam playback = playbackRecord(1700000100, 1700000100u + 86400000u);
    int stream = QdSdkPlayback(connection, &channel, &playback);
    ASSERT_EQ(0, QdSdkStartPlayback(stream));
    QdSdkStopPlayback(stream);
    QdSdkDisConnectDevice(connection);
    std::vector<PluginCall> calls = plugin.calls();
    auto search = std::find_if(calls.begin(), calls.end(), [](const PluginCall& c) { return c.entry == "QdSearchRecord"; });
    ASSERT_NE(calls.end(), search);
    // The very next entry in the log has to be the playback, so no other plug-in call may slip in
    // between the search and the start it serves.
    EXPECT_EQ("QdPlaybackRecord", (search + 1)->entry);
    EXPECT_EQ(1700000100u, search->start);
    EXPECT_EQ(1700000100u + 86400u, search->stop);
}
