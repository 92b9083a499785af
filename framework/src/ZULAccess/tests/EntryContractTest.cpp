// The entry contract: context checks, the slot rule, the fisheye rules, the
// printed line and the entries that do nothing.
#include "HostTestSupport.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zul_test;
using zul_host::ChannelContext;
using zul_host::DeviceContext;

namespace {

// One row of the contract table. The name serves twice: as the symbol looked up in the plug-in and
// as the text expected in the printed line.
struct Entry {
    const char* name;
    // True when the entry must print its name on each call, even on a call it refuses.
    bool prints;
    // Called with the device context under test (null, or one whose slot
    // is empty) and null for every other pointer.
    std::function<int(__tagQdDeviceContext*)> call;
};

// Builds the table of entries that take a device context. Every row returns -1 for a null context,
// and all but QdConnectDevice are also called with an empty slot.
std::vector<Entry> deviceEntries()
{
    zul_host::AccessPlugin& p = plugin();
    // Captured by value in the two alarm rows, because this local is gone by the time the returned
    // lambdas run. It gives them a valid channel, so their refusal comes from the device context
    // and not from a null channel.
    __tagQdChannelParam channel = zul_host::channelRecord("c", 0);
    return {
        {"QdConnectDevice", true, [&p](auto* d) { return p.QdConnectDevice(d); }},
        {"QdDisConnectDevice", true, [&p](auto* d) { return p.QdDisConnectDevice(d); }},
        {"QdLoginDevice", true, [&p](auto* d) { return p.QdLoginDevice(d); }},
        {"QdLogoutDevice", true, [&p](auto* d) { return p.QdLogoutDevice(d); }},
        {"QdSetAutoConnect", true, [&p](auto* d) { return p.QdSetAutoConnect(d, 1); }},
        {"QdGetVersion", true, [&p](auto* d) { return p.QdGetVersion(d, nullptr); }},
        {"QdOpenRealplay", true, [&p](auto* d) { return p.QdOpenRealplay(d, nullptr, nullptr, nullptr); }},
        {"QdCloseRealplay", false, [&p](auto* d) { return p.QdCloseRealplay(d, nullptr); }},
        {"QdPtzControl", true, [&p](auto* d) { return p.QdPtzControl(d, nullptr, nullptr); }},
        {"QdSearchRecord", true, [&p](auto* d) { return p.QdSearchRecord(d, nullptr, nullptr, nullptr, nullptr); }},
        {"QdPlaybackRecord", true,
         [&p](auto* d) { return p.QdPlaybackRecord(d, nullptr, nullptr, nullptr, nullptr); }},
        {"QdPlaybackCtrl", true, [&p](auto* d) { return p.QdPlaybackCtrl(d, nullptr, nullptr); }},
        {"QdPlaybackStop", true, [&p](auto* d) { return p.QdPlaybackStop(d, nullptr); }},
        {"QdDownloadRecord", false,
         [&p](auto* d) { return p.QdDownloadRecord(d, nullptr, nullptr, nullptr, nullptr); }},
        {"QdDownloadStop", false, [&p](auto* d) { return p.QdDownloadStop(d, nullptr); }},
        {"QdSetDownloadPositionCallback", false,
         [&p](auto* d) { return p.QdSetDownloadPositionCallback(d, nullptr, nullptr, nullptr); }},
        {"QdDownloadPosition", false, [&p](auto* d) { return p.QdDownloadPosition(d, nullptr); }},
        {"QdEvent", true, [&p](auto* d) { return p.QdEvent(d); }},
        {"QdCloseEvent", true, [&p](auto* d) { return p.QdCloseEvent(d); }},
        {"QdAddEventParam", true, [&p, channel](auto* d) { return p.QdAddEventParam(d, nullptr, 0, &channel, 1); }},
        {"QdDelEventParam", true, [&p, channel](auto* d) { return p.QdDelEventParam(d, nullptr, 0, &channel, 1); }},
        {"QdSetEventCallback", true,
         [&p](auto* d) { return p.QdSetEventCallback(d, &zul_host::EventLog::Callback, nullptr); }},
        {"QdStartEvent", true, [&p](auto* d) { return p.QdStartEvent(d); }},
        {"QdStopEvent", true, [&p](auto* d) { return p.QdStopEvent(d); }},
        {"QdSetNetParam", true, [&p](auto* d) { return p.QdSetNetParam(d, 0, nullptr, 0, nullptr, nullptr); }},
        {"QdGetNetParam", true, [&p](auto* d) { return p.QdGetNetParam(d, 0, nullptr, 0, nullptr, nullptr); }},
        {"QdUpgrade", true, [&p](auto* d) { return p.QdUpgrade(d, nullptr); }},
    };
}

// For a printing entry the output must equal the line exactly, so any further output fails too.
// For the others only the marker text is ruled out; other output is allowed.
void expectLine(const std::string& out, const Entry& entry)
{
    std::string line = std::string("@@@ Plugin Implement ") + entry.name + "\n";
    if (entry.prints)
        EXPECT_EQ(out, line) << entry.name;
    else
        EXPECT_EQ(out.find("@@@ Plugin Implement"), std::string::npos) << entry.name;
}

}  // namespace

// Looks each name up as a symbol, so a renamed or dropped export is reported by name here.
TEST(EntryContract, EveryEntryIsExported)
{
    ASSERT_TRUE(zul_host::PluginRegistry::instance().loaded());
    ASSERT_TRUE(plugin().loaded());
    for (const Entry& entry : deviceEntries())
        EXPECT_NE(zul_host::PluginRegistry::instance().find(zul_host::PluginRegistry::kAccessId, entry.name), nullptr)
            << entry.name;
}

TEST(EntryContract, NullContextAndEmptySlotRefuseAndTwentyFourEntriesPrint)
{
    ASSERT_TRUE(plugin().loaded());
    // The table has 22 printing entries. QdConnectDevice is skipped before the count, which leaves
    // 21; the two search entries bring it to 23, and the final check adds the skipped one back for
    // 24.
    int printing = 0;
    // One context serves all the rows, so no call may fill its slot; the last check of the test
    // confirms that.
    DeviceContext empty = zul_host::deviceContext(zul_host::deviceRecord("g", "", 0, "", ""));
    for (const Entry& entry : deviceEntries()) {
        int result = 0;
        std::string out = capturedStdout([&] { result = entry.call(nullptr); });
        EXPECT_EQ(result, -1) << entry.name << " with a null context";
        expectLine(out, entry);
        // Wrapping the name in std::string compares the text; comparing two char pointers would
        // compare addresses. The continue also jumps over the count at the end of the loop.
        if (std::string(entry.name) == "QdConnectDevice")
            continue;  // connects an empty context; its refusals are below
        out = capturedStdout([&] { result = entry.call(empty.get()); });
        EXPECT_EQ(result, -1) << entry.name << " with an empty slot";
        expectLine(out, entry);
        printing += entry.prints ? 1 : 0;
    }
    // The device-less entries.
    struct Plain {
        const char* name;
        bool prints;
        std::function<int()> call;
        // The expected return value, needed here because these entries do not all refuse: starting
        // a search without an owner gives -1, while stopping one without an owner gives 0.
        int result;
    } plain[] = {
        {"QdNetAccessInitialize", false, [] { return plugin().QdNetAccessInitialize(0); }, 0},
        {"QdNetAccessCleanup", false, [] { return plugin().QdNetAccessCleanup(0); }, 0},
        {"QdSetWaitTime", false, [] { return plugin().QdSetWaitTime(nullptr, 3, -1, 10); }, 0},
        {"QdStartSearchDevice", true, [] { return plugin().QdStartSearchDevice(nullptr, 0, nullptr, nullptr); }, -1},
        {"QdStopSearchDevice", true, [] { return plugin().QdStopSearchDevice(nullptr); }, 0},
    };
    for (const Plain& entry : plain) {
        int result = 0;
        std::string out = capturedStdout([&] { result = entry.call(); });
        EXPECT_EQ(result, entry.result) << entry.name;
        // The call is left null because expectLine reads only the name and the prints flag.
        expectLine(out, Entry{entry.name, entry.prints, nullptr});
        printing += entry.prints ? 1 : 0;
    }
    // QdConnectDevice prints too: counted once.
    EXPECT_EQ(printing + 1, 24);
    EXPECT_EQ(empty->header.object, nullptr);
}

// Walks one context through its whole life: connect, a refused second connect, disconnect, a
// refused second disconnect, then a full round again with the same context.
TEST(EntryContract, ContextHoldsOneObjectAndConnectsAgainAfterDisconnect)
{
    SimDevice sim;
    ASSERT_TRUE(sim.started);
    DeviceContext device = zul_host::deviceContext(sim.Record());
    ASSERT_EQ(plugin().QdConnectDevice(device.get()), 0);
    // Kept so that the refused second connect can be shown to leave the very same object in the
    // slot, neither replaced nor cleared.
    void* object = device->header.object;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(plugin().QdConnectDevice(device.get()), -1);
    EXPECT_EQ(device->header.object, object);
    // The reachability test sends nothing: no login yet.
    EXPECT_EQ(sim.device.LoginsAccepted(), 0);
    EXPECT_EQ(plugin().QdDisConnectDevice(device.get()), 0);
    EXPECT_EQ(device->header.object, nullptr);
    // The slot is empty after the first disconnect, so the second is treated like any call without
    // an object.
    EXPECT_EQ(plugin().QdDisConnectDevice(device.get()), -1);
    EXPECT_EQ(plugin().QdConnectDevice(device.get()), 0);
    EXPECT_EQ(plugin().QdLoginDevice(device.get()), 0);
    EXPECT_EQ(plugin().QdLogoutDevice(device.get()), 0);
    EXPECT_EQ(plugin().QdDisConnectDevice(device.get()), 0);
}

TEST(EntryContract, DeviceNamedByHostNameLogsInAndStreamsByItsAddress)
{
    SimDevice sim;
    __tagQdDeviceParam record = sim.Record();
    // Replaces the numeric address of the record with a name, so the plug-in has to resolve it
    // before it can connect.
    qd::writeText(record.address, "localhost");
    zul_host::HostDevice host(record);
    int login = -1;
    std::string out = capturedStdout([&] { login = host.Open(); });
    ASSERT_EQ(login, 0);
    // The login line names the resolved address and not the text from the record.
    EXPECT_NE(out.find("[127.0.0.1]ZULImplement::Login"), std::string::npos);
    sim.device.AddRecording(devicesim::Recording{0, 2, 1, 100000, 101000, 0, "f.h264", 3});
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
    __tagQdSearchRecordParam search{};
    search.startTime = 0;
    // The window from 0 to 200000 is wide enough to take in the 100000 and 101000 given to the
    // recording above.
    search.stopTime = 200000;
    zul_host::RecordSink sink;
    ASSERT_EQ(plugin().QdSearchRecord(host.Context(), channel.get(), &search, &zul_host::RecordSink::Callback, &sink), 0);
    __tagQdPlayBackParam playback{};
    zul_host::DataLog log;
    EXPECT_EQ(plugin().QdPlaybackRecord(host.Context(), channel.get(), &playback, &zul_host::DataLog::Callback, &log), 0);
    // A return of 0 from QdPlaybackRecord shows only that playback was accepted; waiting for data
    // proves that the stream reached the callback.
    EXPECT_TRUE(log.WaitForSize(2, 60000));
    EXPECT_EQ(plugin().QdPlaybackStop(host.Context(), channel.get()), 0);
}

TEST(EntryContract, UnreachableDeviceLeavesTheSlotEmpty)
{
    int port = 0;
    {
        SimDevice gone;
        // The port is read while the simulated device is alive. Its destructor at the end of the
        // block then leaves nobody listening there, so the connect below meets a port that was in
        // use a moment ago.
        port = gone.device.Port();
    }
    DeviceContext device = zul_host::deviceContext(zul_host::deviceRecord("g", "127.0.0.1", port, "admin", "123456"));
    EXPECT_EQ(plugin().QdConnectDevice(device.get()), -1);
    EXPECT_EQ(device->header.object, nullptr);
    // Login works on the object that connect puts in the slot; a failed connect leaves none, so
    // login is refused as well.
    EXPECT_EQ(plugin().QdLoginDevice(device.get()), -1);
}

// The device here neither accepts nor refuses, so only the wait time can end the connect.
TEST(EntryContract, TheWaitTimeBoundsTheReachabilityTest)
{
    // A listener whose backlog is full drops further connects unanswered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the system picks a free one.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof(address);
    // Reads back the chosen port, which both the fillers and the device record need.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Nobody calls accept, so these connects use up the backlog of 0 and the plug-in's own connect
    // stays unanswered. They are non-blocking, since a blocking one would hang the test as soon as
    // the queue is full.
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(fd);
    }
    // The 1 is the wait in seconds that the time check below relies on.
    ASSERT_EQ(plugin().QdSetWaitTime(nullptr, 1, 5, 20), 0);
    DeviceContext device =
        zul_host::deviceContext(zul_host::deviceRecord("g", "127.0.0.1", ntohs(address.sin_port), "admin", "1"));
    auto start = Clock::now();
    EXPECT_EQ(plugin().QdConnectDevice(device.get()), -1);
    // The floor sits 10 ms under the full second to allow for timer rounding. An immediate refusal
    // would fail here, which shows that the connect really waited.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 990);
    EXPECT_EQ(device->header.object, nullptr);
    // The wait time is set without a device context, so it would carry over to later tests in this
    // process; this puts back the values used elsewhere in this file.
    EXPECT_EQ(plugin().QdSetWaitTime(nullptr, 3, -1, 10), 0);
    // The fillers are closed only now, because closing them earlier could free room in the queue
    // during the measurement.
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(EntryContract, RefusedLoginStartsNothingAndCanBeTriedAgain)
{
    SimDevice sim;
    // Refuses one login only, so the second attempt on the same connected context can succeed.
    sim.device.RefuseLogins(1);
    DeviceContext device = zul_host::deviceContext(sim.Record());
    ASSERT_EQ(plugin().QdConnectDevice(device.get()), 0);
    std::string out = capturedStdout([&] { EXPECT_EQ(plugin().QdLoginDevice(device.get()), -1); });
    // The printed login handle has to show the failure too, not just the return value.
    EXPECT_EQ(loginHandleOf(out), -1);
    EXPECT_EQ(plugin().QdLoginDevice(device.get()), 0);
    // The refused attempt is not counted, so one accepted login is expected after two calls.
    EXPECT_EQ(sim.device.LoginsAccepted(), 1);
    // A second login of a logged-in device makes no second session.
    EXPECT_EQ(plugin().QdLoginDevice(device.get()), 0);
    EXPECT_EQ(sim.device.LoginsAccepted(), 1);
    EXPECT_EQ(plugin().QdLogoutDevice(device.get()), 0);
    EXPECT_EQ(plugin().QdDisConnectDevice(device.get()), 0);
}

// Covers both sides of the fisheye rule: a view with a number above 0 is moved to stream type 0,
// while channel 0 keeps the type it asked for. Search and playback of a view must be refused
// before anything is sent.
TEST(EntryContract, FisheyeViewsOpenTheMainStreamAndAreNotSearchedOrPlayed)
{
    SimDevice sim;
    zul_host::HostDevice host(sim.Record("fisheye", QD_DEVICE_TYPE_FISHEYE));
    ASSERT_EQ(host.Open(), 0);
    // Both cases ask for stream type 1. Channel 1 is expected to end with 0, and channel 0 to stay
    // at 1.
    struct Case {
        int number;
        int streamTypeAfter;
    } cases[] = {{1, 0}, {0, 1}};
    for (const Case& c : cases) {
        ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("view", c.number, 1));
        zul_host::DataLog log;
        // Requests from the earlier case stay in the device's list, so the test waits for the
        // count to grow and then reads the last one.
        size_t before = requests(sim.device, kLiveRequest).size();
        ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), channel.get(), &zul_host::DataLog::Callback, &log), 0);
        // The plug-in writes the changed stream type back into the caller's channel record, so a
        // host sees it there.
        EXPECT_EQ(channel->channels[0].streamType, c.streamTypeAfter) << c.number;
        ASSERT_TRUE(eventually([&] { return requests(sim.device, kLiveRequest).size() > before; }, 3000));
        devicesim::ReceivedPacket live = requests(sim.device, kLiveRequest).back();
        // Byte 0 of the request body carries the channel number and byte 1 the stream type, so the
        // change must reach the device and not only the host's record.
        EXPECT_EQ(static_cast<uint8_t>(live.body.at(0)), c.number);
        EXPECT_EQ(static_cast<uint8_t>(live.body.at(1)), c.streamTypeAfter) << c.number;
        EXPECT_EQ(plugin().QdCloseRealplay(host.Context(), channel.get()), 0);
    }
    ChannelContext view = zul_host::channelContext(zul_host::channelRecord("view", 1));
    __tagQdSearchRecordParam search{};
    search.startTime = 1000;
    search.stopTime = 2000;
    search.recordMode = QD_RECORD_MODE_NORMAL;
    zul_host::RecordSink sink;
    __tagQdPlayBackParam playback{};
    zul_host::DataLog log;
    EXPECT_EQ(plugin().QdSearchRecord(host.Context(), view.get(), &search, &zul_host::RecordSink::Callback, &sink), -1);
    EXPECT_EQ(plugin().QdPlaybackRecord(host.Context(), view.get(), &playback, &zul_host::DataLog::Callback, &log), -1);
    // The refusal happens inside the plug-in: the device saw neither request, and the sink got no
    // callback.
    EXPECT_TRUE(requests(sim.device, kRecordSearch).empty());
    EXPECT_TRUE(requests(sim.device, kPlaybackRequest).empty());
    EXPECT_TRUE(sink.Results().empty());
}

TEST(EntryContract, VersionRecordAndDownloadPositionEntriesAreLeftAlone)
{
    SimDevice sim;
    zul_host::HostDevice host(sim.Record());
    ASSERT_EQ(host.Open(), 0);
    __tagQdVersionInfo version;
    // Fills the record with a pattern, so that any write shows, even one that only clears it.
    std::memset(&version, 0x5A, sizeof(version));
    EXPECT_EQ(plugin().QdGetVersion(host.Context(), &version), 0);
    // ASSERT stops at the first changed byte instead of reporting every one.
    for (unsigned char byte : version.text)
        ASSERT_EQ(byte, 0x5A);
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
    // Both give -1 even with a logged-in device and a valid channel, so this is their fixed answer
    // and not a context check.
    EXPECT_EQ(plugin().QdSetDownloadPositionCallback(host.Context(), channel.get(), nullptr, nullptr), -1);
    EXPECT_EQ(plugin().QdDownloadPosition(host.Context(), channel.get()), -1);
    // With a connected device these give 0, whereas an empty slot gives -1.
    EXPECT_EQ(plugin().QdStartEvent(host.Context()), 0);
    EXPECT_EQ(plugin().QdStopEvent(host.Context()), 0);
}
