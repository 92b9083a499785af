// Live video through the plug-in into the display bridge, and the events
// of the live path.
#include "HostTestSupport.h"

#include <DisplaySink.h>
#include <H264Clip.h>
#include <QDZULAccess.h>

using namespace zul_test;
using zul_host::ChannelContext;
using zul_host::EventLog;

namespace {

// The parameter is a reference to an array of exactly 48 characters, so a text field of another
// width does not compile here instead of being read with the wrong bound.
std::string message(const char (&text)[48])
{
    return qd::readText(text);
}

// Each test gets its own simulated device playing the 1080p clip. The SimDevice constructor
// already starts the device, so the clip is set on a running device but before a test logs in.
class LiveDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        devicesim::H264Clip clip;
        // A fatal failure in SetUp makes googletest skip the test body, so a missing clip is
        // reported once here and not as a decoding timeout.
        ASSERT_TRUE(clip.Load(testing_support::workDir() + "/media/clip_1080p.h264")) << "clip_1080p.h264 missing";
        // Plain settings replace the default argument, whose made-up 64-byte frames would give the
        // decoder nothing to decode.
        sim = std::make_unique<SimDevice>(devicesim::DeviceSettings{});
        sim->device.SetClip(clip);
        ASSERT_TRUE(sim->started);
    }

    std::unique_ptr<SimDevice> sim;
};

}  // namespace

TEST_F(LiveDisplay, HeaderFirstThenFramesTheDisplayDecodes)
{
    zul_host::HostDevice host(sim->Record("live-device"));
    ASSERT_EQ(host.Open(), 0);
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("live-channel", 0));
    zul_host::DisplaySink sink;
    // The stream gets raw pointers to the channel and the sink, so both must outlive it; the test
    // closes the stream before they leave scope.
    ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &zul_host::DisplaySink::Callback, &sink), 0);

    // Stream description received: online, then started.
    ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::StreamStarted, 5000));
    std::vector<EventLog::Entry> events = host.Events().Entries();
    // Fatal, because the next lines index the first two entries.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].type, qd::plugin_event::DeviceOnline);
    EXPECT_EQ(events[1].type, qd::plugin_event::StreamStarted);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].message.messageType, events[i].type);
        EXPECT_EQ(message(events[i].message.deviceGuid), "live-device");
        EXPECT_EQ(message(events[i].message.channelGuid), "live-channel");
        EXPECT_EQ(events[i].count, 1);
        EXPECT_EQ(events[i].third, 0);
    }

    // At the 25 frames per second of the description, 50 frames are two seconds of video; 30000 ms
    // is only the limit, and the wait ends as soon as the count is reached.
    ASSERT_TRUE(eventually([&] { return sink.Decoded() >= 50; }, 30000)) << sink.Decoded() << " decoded";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(sink.VideoSize(width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);

    std::vector<zul_host::DataLog::Entry> records = sink.Records().Entries();
    const zul_host::DataLog::Entry& first = records.front();
    EXPECT_EQ(qd::mediaKindOf(first.record.header), 2);
    EXPECT_EQ(first.record.venderType, QD_VENDER_QUENDRA);
    // The length is checked fatally before the copy below, which takes a whole _QD_STREAM_INFO out
    // of the record's bytes.
    ASSERT_EQ(first.record.length, static_cast<int>(sizeof(_QD_STREAM_INFO)));
    _QD_STREAM_INFO description;
    std::memcpy(&description, first.bytes.data(), sizeof(description));
    EXPECT_EQ(description.kind, 2);
    EXPECT_EQ(description.width, 1920);
    EXPECT_EQ(description.height, 1080);
    EXPECT_EQ(first.record.header.videoCodec, 96);
    EXPECT_EQ(first.record.header.width, 1920);
    EXPECT_EQ(first.record.header.frameRate, 25);
    // Compares addresses: the callback must hand back the very channel pointer that was passed
    // when opening.
    EXPECT_EQ(first.channel, channel.get());
    // Starts at 1 because record 0 is the description (kind 2). Everything after it must be kind
    // 0, so a repeated header would fail here too.
    for (size_t i = 1; i < records.size(); ++i) {
        ASSERT_EQ(qd::mediaKindOf(records[i].record.header), 0) << i;
        ASSERT_EQ(records[i].record.venderType, QD_VENDER_QUENDRA) << i;
        ASSERT_GT(records[i].record.length, 0) << i;
    }

    EXPECT_EQ(plugin().QdCloseRealplay(host.Context(), channel.get()), 0);
    size_t closedAt = sink.Records().Size();
    // At 25 frames per second, 300 ms is time for about seven more frames, so a stream that
    // outlived its close would change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sink.Records().Size(), closedAt);
    // Closing a live stream again still answers 0, unlike a second QdPlaybackStop or
    // QdDownloadStop, which answers -1.
    EXPECT_EQ(plugin().QdCloseRealplay(host.Context(), channel.get()), 0);
    sink.Close();
}

// Each row loses a connection and compares the exact list of events that follow. The first and
// third rows differ only in closing the live stream, which removes the 5: that event needs both
// the automatic switch and an open stream.
TEST(LiveEvents, LostConnectionsAndTheAutomaticReconnectionSwitch)
{
    struct Case {
        const char* name;
        bool autoConnect;
        bool closeLiveFirst;
        devicesim::Fault fault;
        std::vector<int> events;  // after the stream started
    } cases[] = {
        {"command lost, auto connect", true, false, devicesim::Fault::DropCommand, {3, 5}},
        {"command lost, no auto connect", false, false, devicesim::Fault::DropCommand, {3}},
        {"command lost after the live stream closed", true, true, devicesim::Fault::DropCommand, {3}},
        {"live lost, auto connect", true, false, devicesim::Fault::DropStreams, {5}},
        {"live lost, no auto connect", false, false, devicesim::Fault::DropStreams, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each row keeps one row's fault out of the next. It is declared before
        // the host, so it is destroyed after it.
        SimDevice sim;
        zul_host::HostDevice host(sim.Record());
        ASSERT_EQ(host.Open(c.autoConnect), 0);
        ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
        zul_host::DataLog log;
        ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &zul_host::DataLog::Callback, &log), 0);
        ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::StreamStarted, 5000));
        // Two records mean that the description and at least one more have arrived, so the fault
        // hits a stream that is really running.
        ASSERT_TRUE(log.WaitForSize(2, 60000));
        if (c.closeLiveFirst) {
            ASSERT_EQ(plugin().QdCloseRealplay(host.Context(), channel.get()), 0);
        }
        // Removes the events of the login and the stream start. It has to come before the fault,
        // or an event caused by the fault could be lost.
        host.Events().Clear();
        sim.device.InjectFault(c.fault);
        // An empty list has no last element to wait for; that row relies on the pause below alone
        // to show that nothing comes.
        if (!c.events.empty()) {
            ASSERT_TRUE(host.Events().WaitFor(c.events.back(), 5000));
        }
        // Whatever else comes, comes on the same thread right after.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(host.Events().Types(), c.events);
        // In the row that closed its stream early this is a second close, which is harmless.
        plugin().QdCloseRealplay(host.Context(), channel.get());
    }
}

// Uses up 128 logins first, so that the plug-in's own login gets a handle of 128 or more, and then
// checks that the stream events still reach the host.
TEST(LiveEvents, LoginHandlesFrom128OnGetTheirEvents)
{
    // The plug-in starts the protocol client the other logins use too.
    ASSERT_TRUE(plugin().loaded());
    SimDevice sim;
    std::vector<int> others;
    for (int i = 0; i < 128; ++i) {
        _QD_CLIENTINFO record{};
        qd::writeText(record.address, "127.0.0.1");
        record.port = sim.device.Port();
        qd::writeText(record.userName, "admin");
        qd::writeText(record.password, "123456");
        // These logins go straight to the protocol client, past the plug-in, so the test has to
        // end them itself.
        int handle = QD_NET_Login(&record);
        ASSERT_GE(handle, 0);
        others.push_back(handle);
    }
    zul_host::HostDevice host(sim.Record("high"));
    int login = 0;
    // The handle is read from the line the plug-in prints, so Open has to run inside the capture.
    // The result is checked outside, as a fatal assertion in the lambda would leave only the
    // lambda.
    std::string out = capturedStdout([&] { login = host.Open(true); });
    ASSERT_EQ(login, 0);
    // loginHandleOf gives -1 when the line is absent, so a changed log text fails here as well.
    EXPECT_GE(loginHandleOf(out), 128);
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
    zul_host::DataLog log;
    ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &zul_host::DataLog::Callback, &log), 0);
    EXPECT_TRUE(host.Events().WaitFor(qd::plugin_event::StreamStarted, 5000));
    sim.device.InjectFault(devicesim::Fault::DropStreams);
    EXPECT_TRUE(host.Events().WaitFor(qd::plugin_event::Reconnecting, 5000));
    plugin().QdCloseRealplay(host.Context(), channel.get());
    host.Close();
    for (int handle : others)
        QD_NET_Logout(handle);
}
