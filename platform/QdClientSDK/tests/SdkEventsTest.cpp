// Stream and device events as callers see them: a start reported once, a
// failure reported when the plug-in refuses or nothing comes, alarms copied
// with their records, the display's recording messages, and a server
// connection restored by the SDK.
#include "SdkTestSupport.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace sdk_test;

namespace {

// Plain handles with no destructor: each test stops the stream first and then disconnects, before
// its SdkRun ends.
struct LiveSetup {
    int connection = -1;
    int stream = -1;
};

// Opens a live stream but leaves the start to the caller, so a test can still check what the start
// returns. The event callback is set before the login and the open, so nothing reported from then
// on is missed. The log is passed on by address and has to outlive the connection. Results are not
// checked here; a failed step shows in the caller's check of the start.
LiveSetup openLive(const std::string& address, const std::string& channelGuid, EventLog& events)
{
    LiveSetup setup;
    __tagQdDeviceParam camera = deviceRecord(13, 201, address);
    __tagQdChannelParam channel = channelRecord(channelGuid);
    setup.connection = QdSdkConnectDevice(&camera, 1);
    QdSdkSetEventCallback(setup.connection, &EventLog::callback, &events);
    QdSdkLoginDevice(setup.connection);
    setup.stream = QdSdkRealplay(setup.connection, &channel);
    return setup;
}

// The raw bytes of a whole message record, the form in which fireEvent takes its payload. The type
// stands both in the record and in the fireEvent call, so callers pass the same value twice. The
// channel guid has to be the one the stream was opened with, as in "ch-9" for both.
std::vector<uint8_t> messageBytes(int type, const std::string& channel)
{
    __tagQdMessageParam message;
    qd::zeroFill(message);
    message.messageType = type;
    qd::writeText(message.channelGuid, channel);
    std::vector<uint8_t> bytes(sizeof(message));
    std::memcpy(bytes.data(), &message, sizeof(message));
    return bytes;
}

} // namespace

// With a silent plug-in the start can only be told from the frames. In the other two rows the
// plug-in's word and the frames both tell of it, and the two must still give one event.
TEST(SdkEvents, StartIsReportedOnceWhateverThePluginSays)
{
    const std::vector<std::pair<const char*, When>> rows = {
        {"plug-in silent", When::Never}, {"inside the open call", When::Inside}, {"with the first frame", When::Later}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        SdkRun sdk;
        // Set before the stream is opened and started, because one row fires the event inside the
        // open call. The fresh SdkRun and EventLog of each row keep the counts apart.
        sdk.plugin(TestRoute::Device).setStartEvent(row.second);
        EventLog events;
        LiveSetup live = openLive("10.0.2.1", "ch-1", events);
        ASSERT_EQ(0, QdSdkStartRealplay(live.stream));
        ASSERT_TRUE(eventually([&] { return sdk.plugin(TestRoute::Device).framesSent() >= 20; }));
        EXPECT_TRUE(events.waitFor(qd::stream_event::Started));
        // A missing event cannot be waited for, so a duplicate gets 100 ms to turn up before the
        // count is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(1, events.count(qd::stream_event::Started));
        EXPECT_EQ(0, events.count(qd::stream_event::StartFailed));
        // Events come on SDK threads, never on the caller's.
        EXPECT_FALSE(events.anyOn(std::this_thread::get_id()));
        QdSdkStopRealplay(live.stream);
        QdSdkDisConnectDevice(live.connection);
    }
}

// Two ways to fail: a refused open makes the start call itself return -1 and also sends the event,
// while a silent stream starts with 0 and fails only when the 200 ms start timeout runs out.
TEST(SdkEvents, RefusedOrSilentStreamsReportAFailure)
{
    SdkOptions options;
    options.startTimeoutMs = 200;
    {
        SdkRun sdk(options);
        sdk.plugin(TestRoute::Device).setResult("QdOpenRealplay", -1);
        EventLog events;
        LiveSetup live = openLive("10.0.2.2", "ch-2", events);
        EXPECT_EQ(-1, QdSdkStartRealplay(live.stream));
        EXPECT_TRUE(events.waitFor(qd::stream_event::StartFailed));
        EXPECT_EQ(0, events.count(qd::stream_event::Started));
        EXPECT_EQ(-1, QdSdkStartRealplay(live.stream)) << "a stream starts once";
        QdSdkDisConnectDevice(live.connection);
    }
    {
        SdkRun sdk(options);
        sdk.plugin(TestRoute::Device).setStartEvent(When::Never);
        // Both settings are needed: without a start event, frames alone would still count as a
        // start, as the silent row of the test above shows.
        sdk.plugin(TestRoute::Device).setFrameLimit(0);
        EventLog events;
        LiveSetup live = openLive("10.0.2.3", "ch-3", events);
        EXPECT_EQ(0, QdSdkStartRealplay(live.stream));
        EXPECT_TRUE(events.waitFor(qd::stream_event::StartFailed));
        // Longer than the 200 ms start timeout, so a timeout that fired again would show as a
        // second failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(1, events.count(qd::stream_event::StartFailed));
        QdSdkStopRealplay(live.stream);
        QdSdkDisConnectDevice(live.connection);
    }
}

// A live stream that started and then falls silent reports itself closed,
// once, and reads no data rate; while the plug-in says it reconnects the
// stream, the silence is its to mend.
TEST(SdkEvents, ALiveStreamThatFallsSilentReportsItselfClosed)
{
    for (bool reconnecting : {false, true}) {
        SCOPED_TRACE(reconnecting ? "the plug-in reconnects" : "silent");
        // The plug-in's word comes once the frames have run out: its stall
        // time leaves room for that on a loaded machine.
        SdkOptions options;
        // The silent case waits for the close and can be quick. The other case has to get its
        // Reconnecting event in before the stall time is over, and then sits through 3 * 2000 =
        // 6000 ms of silence.
        options.liveStallMs = reconnecting ? 2000 : 300;
        SdkRun sdk(options);
        TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
        // The plug-in stops by itself after 25 frames: enough for a start, then silence with the
        // stream still open.
        plugin.setFrameLimit(25);
        EventLog events;
        LiveSetup live = openLive("10.0.2.9", "ch-9", events);
        ASSERT_EQ(0, QdSdkStartRealplay(live.stream));
        ASSERT_TRUE(events.waitFor(qd::stream_event::Started));
        ASSERT_TRUE(eventually([&] { return plugin.framesSent() >= 25; }));
        if (reconnecting) {
            plugin.fireEvent(qd::plugin_event::Reconnecting, messageBytes(qd::plugin_event::Reconnecting, "ch-9"));
            ASSERT_TRUE(events.waitFor(qd::stream_event::Reconnecting));
            // Several stall times pass without a word.
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * options.liveStallMs));
            EXPECT_EQ(0, events.count(qd::stream_event::Closed));
        } else {
            ASSERT_TRUE(events.waitFor(qd::stream_event::Closed));
            // Twice the 300 ms stall time, so a stall check that reported the same silence again
            // would be counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            EXPECT_EQ(1, events.count(qd::stream_event::Closed));
            // Starts at a value no rate has, so the 0 awaited below can only have been written by
            // the SDK.
            float rate = -1;
            QdSdkGetDataRate(live.stream, &rate, nullptr);
            EXPECT_TRUE(eventually([&] {
                QdSdkGetDataRate(live.stream, &rate, nullptr);
                return rate == 0.0f;
            })) << rate;
        }
        QdSdkStopRealplay(live.stream);
        QdSdkDisConnectDevice(live.connection);
    }
}

// The process stood still right after the start (the SDK's threads held,
// here by a caller holding the start event, no data meanwhile): the time
// nobody looked is not the stream's silence, a silence after it still is.
TEST(SdkEvents, ATimeTheProcessStoodStillIsNoStallOfTheStream)
{
    SdkOptions options;
    options.liveStallMs = 1000;
    SdkRun sdk(options);
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    plugin.setFrameLimit(5);
    // An event log that blocks the SDK thread delivering the start until the test releases it. The
    // Started event reaches the inner log only after the release, so waiting for it there also
    // shows that the thread runs again.
    struct Holder {
        EventLog events;
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
        static int callback(__tagQdEventInfo* event, int second, int third, void* user)
        {
            auto* self = static_cast<Holder*>(user);
            if (event != nullptr && event->type == qd::stream_event::Started) {
                std::unique_lock<std::mutex> lock(self->mutex);
                self->holding = true;
                self->changed.notify_all();
                // The wait gives up the mutex, which lets the test read holding and set released.
                // As released stays true, a later start event would pass without blocking.
                self->changed.wait(lock, [self] { return self->released; });
            }
            // The lock ended with the block above, so the log is called without the holder's
            // mutex. Other events, and a null one, come straight here.
            return EventLog::callback(event, second, third, &self->events);
        }
    } holder;
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.2.10");
    __tagQdChannelParam channel = channelRecord("ch-10");
    const int connection = QdSdkConnectDevice(&camera, 1);
    // Set up by hand because openLive registers the EventLog's own callback, and here the holder
    // has to stand in front of it.
    QdSdkSetEventCallback(connection, &Holder::callback, &holder);
    QdSdkLoginDevice(connection);
    const int stream = QdSdkRealplay(connection, &channel);
    ASSERT_EQ(0, QdSdkStartRealplay(stream));
    {
        std::unique_lock<std::mutex> lock(holder.mutex);
        // The stand-still is timed only once the SDK thread is known to be inside the callback.
        // The limit of 60 s turns a start that never comes into a failure instead of a hang.
        ASSERT_TRUE(holder.changed.wait_for(lock, std::chrono::seconds(60), [&] { return holder.holding; }));
    }
    ASSERT_TRUE(eventually([&] { return plugin.framesSent() >= 5; }));
    // Past the stall time and the lateness a loaded machine gives a check.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * options.liveStallMs));
    {
        std::lock_guard<std::mutex> lock(holder.mutex);
        // Changed under the mutex, so the change cannot fall between the waiting thread's look at
        // released and its going to sleep, where the notification would be lost.
        holder.released = true;
    }
    holder.changed.notify_all();
    ASSERT_TRUE(holder.events.waitFor(qd::stream_event::Started));
    // Well below the 1000 ms stall time: a close seen this early could only come from counting the
    // 3000 ms of the stand-still. The wait after it then expects the close, since the five frames
    // are used up and the silence is now real.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0, holder.events.count(qd::stream_event::Closed)) << "the stand-still counted as the stream's";
    EXPECT_TRUE(holder.events.waitFor(qd::stream_event::Closed));
    QdSdkStopRealplay(stream);
    QdSdkDisConnectDevice(connection);
}

// A repeated StreamStarted from the plug-in is swallowed while the stream runs, but a Reconnecting
// in between opens the way for one more Started.
TEST(SdkEvents, ReconnectionLetsTheNextStartThrough)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    EventLog events;
    LiveSetup live = openLive("10.0.2.4", "ch-4", events);
    ASSERT_EQ(0, QdSdkStartRealplay(live.stream));
    ASSERT_TRUE(events.waitFor(qd::stream_event::Started));
    // The stream has already reported its start, so this one must leave no event.
    plugin.fireEvent(qd::plugin_event::StreamStarted, messageBytes(qd::plugin_event::StreamStarted, "ch-4"));
    plugin.fireEvent(qd::plugin_event::Reconnecting, messageBytes(qd::plugin_event::Reconnecting, "ch-4"));
    ASSERT_TRUE(events.waitFor(qd::stream_event::Reconnecting));
    plugin.fireEvent(qd::plugin_event::StreamStarted, messageBytes(qd::plugin_event::StreamStarted, "ch-4"));
    EXPECT_TRUE(events.waitFor(qd::stream_event::Started, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<int> types = events.types();
    // Keeps only the Started (9) and Reconnecting (5) events, so others cannot disturb the
    // comparison. Had the first repeated start come through, the list would read 9, 9, 5, 9
    // instead of 9, 5, 9.
    types.erase(std::remove_if(types.begin(), types.end(), [](int t) { return t != 5 && t != 9; }), types.end());
    EXPECT_EQ((std::vector<int>{9, 5, 9}), types);
    QdSdkStopRealplay(live.stream);
    QdSdkDisConnectDevice(live.connection);
}

// The alarm belongs to the connection, not to a stream: no stream is opened, and the callback on
// the connection is enough.
TEST(SdkEvents, AlarmsArriveWithACopyOfTheirRecord)
{
    SdkRun sdk;
    struct Seen {
        std::mutex mutex;
        std::vector<__tagQdAlarmData> alarms;
        static int callback(__tagQdEventInfo* event, int, int, void* user)
        {
            auto* seen = static_cast<Seen*>(user);
            // The type is checked before the cast, since it decides what record data points to.
            // The record is copied during the callback, so the test does not rely on the pointer
            // afterwards.
            if (event->type == qd::plugin_event::Alarm && event->data != nullptr) {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->alarms.push_back(*static_cast<__tagQdAlarmData*>(event->data));
            }
            return 0;
        }
    } seen;
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.2.5");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkSetEventCallback(connection, &Seen::callback, &seen);
    __tagQdAlarmData alarm;
    // The records are compared byte by byte at the end, so the bytes that no field below sets need
    // a known value too.
    qd::zeroFill(alarm);
    qd::writeText(alarm.channelGuid, "ch-5");
    alarm.state = 1;
    qd::writeText(alarm.beginTime, "20240102030405");
    std::vector<uint8_t> bytes(sizeof(alarm));
    std::memcpy(bytes.data(), &alarm, sizeof(alarm));
    sdk.plugin(TestRoute::Device).fireEvent(qd::plugin_event::Alarm, bytes);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return !seen.alarms.empty();
    }));
    // Disconnected before the comparison, which reads the list without its lock.
    QdSdkDisConnectDevice(connection);
    EXPECT_EQ(0, std::memcmp(&alarm, &seen.alarms.front(), sizeof(alarm)));
}

TEST(SdkEvents, RecordingMessagesOfTheDisplayBecomeStreamEvents)
{
    SdkRun sdk;
    EventLog events;
    LiveSetup live = openLive("10.0.2.6", "ch-6", events);
    ASSERT_EQ(0, QdSdkStartRealplay(live.stream));
    ASSERT_TRUE(events.waitFor(qd::stream_event::Started));
    // The display can pass messages on only once the SDK has registered its callback, which may
    // happen after the start is reported. Firing earlier could lose them.
    ASSERT_TRUE(eventually([&] {
        auto names = displayEntries(sdk.display()->calls());
        return std::count(names.begin(), names.end(), "QdSetPlayerMessageCallback") == 1;
    }));
    __tagQdExportRecordParam record;
    qd::zeroFill(record);
    qd::writeText(record.path, testing_support::workDir() + "/local.mov");
    record.fileType = 3;
    record.recordValue = 1800;
    ASSERT_EQ(0, QdSdkStartRecord(live.stream, &record));
    sdk.display()->fireMessage(qd::stream_event::RecordLengthReached);
    sdk.display()->fireMessage(qd::stream_event::RecordWriteError);
    // A message that is not to be passed on as an event. Its absence is checked last, after the
    // disconnect, when it has had the most time to appear.
    sdk.display()->fireMessage(25);
    EXPECT_TRUE(events.waitFor(qd::stream_event::RecordLengthReached));
    EXPECT_TRUE(events.waitFor(qd::stream_event::RecordWriteError));
    // The length and write error messages did not end the recording by themselves: this first stop
    // still finds it running, and only the second one is refused.
    EXPECT_EQ(0, QdSdkStopRecord(live.stream, 28));
    EXPECT_EQ(-1, QdSdkStopRecord(live.stream, -1)) << "no recording runs";
    for (const DisplayCall& call : sdk.display()->calls()) {
        if (call.entry == "QdStartRecord") {
            EXPECT_EQ(1800, call.value);
        }
    }
    QdSdkStopRealplay(live.stream);
    QdSdkDisConnectDevice(live.connection);
    EXPECT_EQ(0, events.count(25));
}

// The SDK drops the old session completely before it builds the new one, then repeats what the
// caller had set up: the callback, the login and the started event. The order of the calls is part
// of the check.
TEST(SdkEvents, ServerConnectionIsRestoredWhenAskedTo)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    EventLog events;
    __tagQdDeviceParam server = serverRecord();
    int connection = QdSdkConnectDevice(&server, 1);
    QdSdkSetEventCallback(connection, &EventLog::callback, &events);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    int event = QdSdkEvent(connection);
    ASSERT_GT(event, 0);
    ASSERT_EQ(0, QdSdkStartEvent(event));
    QdSdkSetAutoConnect(connection, 1);
    // Drops the calls of the first connection, so the list compared below holds the restoring
    // alone.
    plugin.clearCalls();
    plugin.fireEvent(qd::plugin_event::DeviceOffline, {});
    ASSERT_TRUE(events.waitFor(qd::plugin_event::DeviceOffline));
    // Waiting for the online event lets the restoring run to its end before the calls are read.
    ASSERT_TRUE(events.waitFor(qd::plugin_event::DeviceOnline));
    std::vector<std::string> seen = entries(plugin.calls());
    EXPECT_EQ((std::vector<std::string>{"QdLogoutDevice", "QdDisConnectDevice", "QdConnectDevice",
                                        "QdSetEventCallback", "QdLoginDevice", "QdStartEvent"}),
              seen);
    QdSdkCloseEvent(event);
    QdSdkDisConnectDevice(connection);
}

// However many tries fail while the server is away, the try that gets
// through logs in again, unless the caller had logged out.
TEST(SdkEvents, ServerConnectionLogsInAgainAfterFailedTries)
{
    // The logins expected after the connect that succeeds: one if the caller was logged in when
    // the server went away, none if the caller had logged out.
    struct Case {
        bool loggedOut;
        int loginsAfterReturn;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loggedOut ? "logged out before" : "logged in");
        SdkRun sdk;
        TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
        EventLog events;
        __tagQdDeviceParam server = serverRecord();
        int connection = QdSdkConnectDevice(&server, 1);
        ASSERT_EQ(0, QdSdkLoginDevice(connection));
        if (c.loggedOut)
            QdSdkLogoutDevice(connection);
        // Set after a log-out, which ends the events of the session.
        QdSdkSetEventCallback(connection, &EventLog::callback, &events);
        QdSdkSetAutoConnect(connection, 1);
        // Set after the first connection is up, so only the SDK's own tries to reconnect fail.
        plugin.setResult("QdConnectDevice", -1);
        plugin.clearCalls();
        plugin.fireEvent(qd::plugin_event::DeviceOffline, {});
        ASSERT_TRUE(eventually([&] {
            std::vector<std::string> seen = entries(plugin.calls());
            // Three failed tries, so the wish to log in again has to survive more than one
            // failure.
            return std::count(seen.begin(), seen.end(), "QdConnectDevice") >= 3;
        }));
        plugin.setResult("QdConnectDevice", 0);
        ASSERT_TRUE(events.waitFor(qd::plugin_event::DeviceOnline));
        std::vector<std::string> seen = entries(plugin.calls());
        // The search runs backwards, and base() turns its hit into the position just after the
        // last connect. For connect, connect, callback, login it points at the callback, and the
        // count from there finds one login. Anything called during the failed tries is left out.
        auto lastConnect = std::find(seen.rbegin(), seen.rend(), "QdConnectDevice").base();
        EXPECT_EQ(c.loginsAfterReturn, std::count(lastConnect, seen.end(), "QdLoginDevice"))
            << ::testing::PrintToString(seen);
        QdSdkDisConnectDevice(connection);
    }
}
