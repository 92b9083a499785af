// Bad host records: unterminated texts, missing records and callbacks,
// out-of-range values. Each gives -1 or the documented default, never a
// crash; and no log line or printed line carries a password.
#include "HostTestSupport.h"

#include <Logsmith/Logsmith.h>

#include <mutex>

using namespace zul_test;
using zul_host::ChannelContext;
using zul_host::DataLog;
using zul_host::DeviceContext;

TEST(HostRecords, UnterminatedTextsAreReadWithinTheirBounds)
{
    // The device's account is 31 characters long: what the plug-in reads of
    // fields that run to their end without a terminator.
    devicesim::DeviceSettings settings = SimDevice::Synthetic();
    settings.user = std::string(31, 'u');
    settings.password = std::string(31, 'p');
    SimDevice sim(settings);
    __tagQdDeviceParam record = sim.Record();
    // Fills the whole field, its last byte included, so nothing inside it ends the text.
    std::memset(record.userName, 'u', sizeof(record.userName));
    std::memset(record.password, 'p', sizeof(record.password));
    std::memset(record.guid, 'g', sizeof(record.guid));
    zul_host::HostDevice host(record);
    // Login succeeds only if the plug-in sends exactly 31 characters of each field; one more or
    // one fewer would not match the account above.
    ASSERT_EQ(host.Open(), 0);
    __tagQdChannelParam channelRecord = zul_host::channelRecord("", 0);
    std::memset(channelRecord.guid, 'c', sizeof(channelRecord.guid));
    ChannelContext channel = zul_host::channelContext(channelRecord);
    DataLog log;
    // Live is opened before the wait because the awaited message must carry this channel's guid as
    // well as the device's.
    ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &DataLog::Callback, &log), 0);
    ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::DeviceOnline, 5000));
    // Takes the first event of the log, so DeviceOnline must come ahead of any other.
    const __tagQdMessageParam message = host.Events().Entries().front().message;
    EXPECT_EQ(message.messageType, qd::plugin_event::DeviceOnline);
    // Both guid fields were filled to the end, and 47 characters of each come back in the message.
    EXPECT_EQ(qd::readText(message.deviceGuid), std::string(47, 'g'));
    EXPECT_EQ(qd::readText(message.channelGuid), std::string(47, 'c'));
    plugin().QdCloseRealplay(host.Context(), channel.get());

    // An address of 1024 bytes without a terminator: 127 characters read,
    // resolved, refused (a label that long never leaves the host).
    __tagQdDeviceParam endless = sim.Record();
    std::memset(endless.address, 'a', sizeof(endless.address));
    DeviceContext device = zul_host::deviceContext(endless);
    std::string out = capturedStdout([&] { EXPECT_EQ(plugin().QdConnectDevice(device.get()), -1); });
    // The failure has to come from name resolution, which shows that the connect never got as far
    // as a socket.
    EXPECT_NE(out.find("getaddrinfo failed!"), std::string::npos);
    EXPECT_EQ(device->header.object, nullptr);
}

// Runs a table of calls with one thing missing in each, on a device that is logged in, so that a
// -1 comes from the missing part and not from the device context.
TEST(HostRecords, MissingRecordsAndCallbacks)
{
    SimDevice sim;
    zul_host::HostDevice host(sim.Record());
    ASSERT_EQ(host.Open(), 0);
    __tagQdDeviceContext* d = host.Context();
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
    // A context that exists but holds no channel records. It gets past a plain null check, so the
    // plug-in must look at the record count before it reads the first one.
    ChannelContext noChannels(Alloc_CHANNEL_CONTEXT(0, nullptr, 0));
    ASSERT_NE(noChannels, nullptr);
    __tagQdSearchRecordParam search{};
    __tagQdPlayBackParam playback{};
    DataLog log;
    zul_host::AccessPlugin& p = plugin();
    // The order of the rows matters. The stop and control rows need a channel with nothing running
    // on it, so the one row that really opens a stream comes last; it is closed after the loop.
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
    } cases[] = {
        {"live without channel", [&] { return p.QdOpenRealplay(d, nullptr, &DataLog::Callback, &log); }, -1},
        {"live without channel records", [&] { return p.QdOpenRealplay(d, noChannels.get(), &DataLog::Callback, &log); }, -1},
        {"search without request", [&] { return p.QdSearchRecord(d, channel.get(), nullptr, nullptr, nullptr); }, -1},
        {"search without channel", [&] { return p.QdSearchRecord(d, nullptr, &search, nullptr, nullptr); }, -1},
        {"playback without request", [&] { return p.QdPlaybackRecord(d, channel.get(), nullptr, nullptr, nullptr); }, -1},
        {"playback without channel records",
         [&] { return p.QdPlaybackRecord(d, noChannels.get(), &playback, nullptr, nullptr); }, -1},
        {"download without request", [&] { return p.QdDownloadRecord(d, channel.get(), nullptr, nullptr, nullptr); }, -1},
        {"download without channel", [&] { return p.QdDownloadRecord(d, nullptr, &playback, nullptr, nullptr); }, -1},
        {"control without record", [&] { return p.QdPlaybackCtrl(d, channel.get(), nullptr); }, -1},
        {"control without playback", [&] {
             __tagQdPlayBackCtrl ctrl{};
             // A valid code, so the -1 can only come from there being no playback to control.
             ctrl.code = qd::playback_ctrl::Pause;
             return p.QdPlaybackCtrl(d, channel.get(), &ctrl);
         }, -1},
        {"stop without playback", [&] { return p.QdPlaybackStop(d, channel.get()); }, -1},
        {"download stop without download", [&] { return p.QdDownloadStop(d, channel.get()); }, -1},
        {"PTZ without record", [&] { return p.QdPtzControl(d, channel.get(), nullptr); }, -1},
        {"alarm channels null", [&] { return p.QdAddEventParam(d, nullptr, 0, nullptr, 2); }, -1},
        {"alarm channels null, none", [&] { return p.QdAddEventParam(d, nullptr, 0, nullptr, 0); }, 0},
        {"alarm channels, negative count", [&] {
             // The record is real and only the count is wrong. A count of -3 is treated as no
             // channels and gives 0, while a null pointer with a count of 2 gives -1.
             __tagQdChannelParam one = zul_host::channelRecord("c", 0);
             return p.QdAddEventParam(d, nullptr, 0, &one, -3);
         }, 0},
        {"alarm removal, negative count", [&] {
             __tagQdChannelParam one = zul_host::channelRecord("c", 0);
             return p.QdDelEventParam(d, nullptr, 0, &one, -1);
         }, 0},
        {"alarm removal null", [&] { return p.QdDelEventParam(d, nullptr, 0, nullptr, 1); }, -1},
        {"search device with a null callback", [&] {
             // The owner is valid here, so a search may start without a callback; it is a null
             // owner that gets refused.
             int owner = 0;
             int result = p.QdStartSearchDevice(&owner, 0, nullptr, nullptr);
             // Stops the search before the lambda returns, since owner is a local whose address
             // the search was given.
             p.QdStopSearchDevice(&owner);
             return result;
         }, 0},
        // A null data callback is accepted: the frames go nowhere.
        {"live without data callback", [&] { return p.QdOpenRealplay(d, channel.get(), nullptr, nullptr); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.name;
    // Waits until the stream has really started, so the null data callback is exercised and not
    // just accepted.
    ASSERT_TRUE(eventually([&] { return host.Events().Count(qd::plugin_event::StreamStarted) > 0; }, 5000));
    EXPECT_EQ(p.QdCloseRealplay(d, channel.get()), 0);
    // Only refused calls were given this log, so a single entry would mean that one of them had
    // started a stream after all.
    EXPECT_EQ(log.Size(), 0u);
    // Alarm entries before QdEvent and after QdCloseEvent.
    EXPECT_EQ(p.QdCloseEvent(d), 0);
    // Closing twice is allowed and still gives 0.
    EXPECT_EQ(p.QdCloseEvent(d), 0);
    __tagQdChannelParam one = zul_host::channelRecord("c", 0);
    // A valid channel with a count of 1 is refused now, because the alarm connection is closed.
    EXPECT_EQ(p.QdAddEventParam(d, nullptr, 0, &one, 1), -1);
    EXPECT_EQ(p.QdDelEventParam(d, nullptr, 0, &one, 1), -1);
}

// Runs a whole session with every log line and all printed output captured: login, live, a dropped
// stream with its reconnect, search and close. Each step may write its own lines, so removing one
// narrows what the test covers.
TEST(HostRecords, NoLogOrPrintedLineCarriesThePassword)
{
    // An unusual text, so a match in the output can hardly be chance. The simulated device gets it
    // too, or the login would fail and the later steps would never run.
    const std::string password = "Pw-0f-The-Device";
    devicesim::DeviceSettings settings = SimDevice::Synthetic();
    settings.password = password;
    SimDevice sim(settings);
    sim.device.AddRecording(devicesim::Recording{0, 2, 1, 100000, 101000, 0, "f.h264", 3});
    std::mutex mutex;
    std::vector<std::string> lines;
    // The hook holds references to the mutex and the list, both locals of this test, and it may be
    // called from other threads, hence the lock.
    Logsmith::SetCaptureHook([&](int, const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(function + " " + text);
    });
    std::string out = capturedStdout([&] {
        __tagQdDeviceParam record = sim.Record();
        qd::writeText(record.password, password);
        zul_host::HostDevice host(record);
        ASSERT_EQ(host.Open(true), 0);
        ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
        DataLog log;
        ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &DataLog::Callback, &log), 0);
        ASSERT_TRUE(log.WaitForSize(3, 60000));
        // Forces the reconnect path, so that what is logged while the session is set up again is
        // searched as well.
        sim.device.InjectFault(devicesim::Fault::DropStreams);
        ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::Reconnecting, 5000));
        __tagQdSearchRecordParam search{};
        search.startTime = 0;
        search.stopTime = 200000;
        zul_host::RecordSink sink;
        plugin().QdSearchRecord(host.Context(), channel.get(), &search, &zul_host::RecordSink::Callback, &sink);
        plugin().QdCloseRealplay(host.Context(), channel.get());
        // Closes the device while the hook is still in place, so the lines written during shutdown
        // are captured too.
        host.Close();
    });
    // Must be reached before the locals go away. A failed ASSERT above leaves only the lambda, so
    // the hook is removed in that case too.
    Logsmith::SetCaptureHook({});
    // With no captured lines the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(out.find(password), std::string::npos);
}

TEST(HostRecords, AlarmPushesBeforeEventOpenAreDropped)
{
    SimDevice sim;
    zul_host::DeviceContext device = zul_host::deviceContext(sim.Record("pushed"));
    zul_host::EventLog events;
    zul_host::AccessPlugin& p = plugin();
    ASSERT_EQ(p.QdConnectDevice(device.get()), 0);
    // The callback is in place before login, so an alarm raised too early would be seen and
    // counted.
    ASSERT_EQ(p.QdSetEventCallback(device.get(), &zul_host::EventLog::Callback, &events), 0);
    ASSERT_EQ(p.QdLoginDevice(device.get()), 0);
    __tagQdChannelParam watched = zul_host::channelRecord("watched", 1);
    // The channel is valid, so the refusal comes only from QdEvent not having been called yet.
    EXPECT_EQ(p.QdAddEventParam(device.get(), nullptr, 0, &watched, 1), -1);
    // The same eight values are pushed again at the end. The only difference is that the channel
    // is attached by then, so the later alarm shows that this push was dropped and not malformed.
    sim.device.PushAlarm({1, 0, 0, 0, 0, 0, 0, 0});
    // Gives the push time to arrive while events are still closed; without the pause it could come
    // in after QdEvent and make the test unsteady.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(p.QdEvent(device.get()), 0);
    ASSERT_EQ(p.QdAddEventParam(device.get(), nullptr, 0, &watched, 1), 0);
    // Leaves time for a held-back alarm to surface. The absence of an event cannot be waited for,
    // so a fixed pause stands in.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.Count(qd::plugin_event::Alarm), 0);
    // Attached now: the next push opens an alarm.
    sim.device.PushAlarm({1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(events.WaitFor(qd::plugin_event::Alarm, 60000));
    // Takes things down in the reverse order of setup: channel, events, login, connection.
    EXPECT_EQ(p.QdDelEventParam(device.get(), nullptr, 0, &watched, 1), 0);
    EXPECT_EQ(p.QdCloseEvent(device.get()), 0);
    EXPECT_EQ(p.QdLogoutDevice(device.get()), 0);
    EXPECT_EQ(p.QdDisConnectDevice(device.get()), 0);
}
