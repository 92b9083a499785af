// The plug-in as the client SDK loads it: by name through the plug-in
// registry, beside the device protocol plug-in that exports the same entry
// names, driven in its calling order against the scripted peer.
#include "ScriptedServer.h"

#include <DataLog.h>
#include <DisplaySink.h>
#include <H264Clip.h>
#include <EventLog.h>
#include <HostContexts.h>
#include <TestPaths.h>

#include <qd/QdAccessPlugin.h>
#include <qd/QdEvents.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace tarvel_test;

namespace {

const std::string kToken = "HOST-TOKEN-0000-1111-2222-333344445555";

// The first call of instance() registers both libraries for the whole process, and later calls
// reuse them. The constructor is private, so the tests share this one registry.
class Plugin {
public:
    static constexpr unsigned kTarvel = 20;
    static constexpr unsigned kZul = 21;

    static Plugin& instance()
    {
        static Plugin plugin;
        return plugin;
    }

    // Nothing checks that Fn fits the name, so a wrong pairing would call through the wrong
    // signature; ENTRY() builds both from one word. A name the library does not export gives null.
    template <typename Fn>
    Fn entry(const char* name, unsigned id = kTarvel) const
    {
        return reinterpret_cast<Fn>(FindPluginFunction(m_manager, id, name));
    }

    // This becomes true only when both registrations return 1. If the first fails, the second is
    // not tried.
    bool loaded = false;

private:
    Plugin() : m_manager(Alloc_JW_PLUGIN_MANAGER())
    {
        const std::string tarvel = testing_support::binDir() + "/libTarvelAccess.so";
        const std::string zul = testing_support::binDir() + "/libZULAccess.so";
        loaded = RegisterPluginLibrary(m_manager, kTarvel, tarvel.c_str()) == 1
            && RegisterPluginLibrary(m_manager, kZul, zul.c_str()) == 1;
        // The initializer is looked up under the default id, kTarvel. It runs only after a
        // successful load, since the looked-up pointer is called without a null check.
        if (loaded)
            entry<PFN_QdNetAccessInitialize>("QdNetAccessInitialize")(0);
    }
    JW_PLUGIN_MANAGER* m_manager;
};

// ENTRY(QdLoginDevice) declares a constant QdLoginDevice of type PFN_QdLoginDevice, looked up
// under "QdLoginDevice". Tests can then call the entry like a plain function.
#define ENTRY(name) const PFN_##name name = Plugin::instance().entry<PFN_##name>(#name)

// The ENTRY members are filled while the fixture is constructed, before SetUp(), so that is where
// the libraries get loaded. SetUp() then stops the test if the load failed, before any of those
// pointers is called.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin::instance().loaded);
        // Only Login is answered. Other requests are recorded by the peer but get no reply unless
        // a test sets its own script.
        m_server.SetScript([](ScriptedServer& server, const Request& request) {
            if (request.name == "Login")
                server.Send(LoginAnswer(0, kToken, request.seq), request.connection);
        });
        // The connect and login entries take nothing but the device context, so address, port,
        // credentials and server key all have to be in this record.
        __tagQdDeviceParam record = zul_host::deviceRecord("SRV", "127.0.0.1", m_server.Port(), "admin", "secret");
        qd::writeText(record.serverKey, "HOST-KEY");
        m_device = zul_host::deviceContext(record);
        m_channel = zul_host::channelContext(zul_host::channelRecord("CH-1", 0));
    }
    // GoogleTest calls this even when SetUp() failed, hence the check for a null context. A null
    // header.object means the device is not connected, so a test that disconnected by itself is
    // not disconnected twice.
    void TearDown() override
    {
        if (m_device != nullptr && m_device->header.object != nullptr) {
            QdLogoutDevice(m_device.get());
            QdDisConnectDevice(m_device.get());
        }
    }
    // This is the host's calling order: connect, event callback, login. Waiting for Notification,
    // which follows the login, means the login's own requests have arrived before a test starts
    // counting.
    void Open()
    {
        ASSERT_EQ(QdConnectDevice(m_device.get()), 0);
        QdSetEventCallback(m_device.get(), zul_host::EventLog::Callback, &m_events);
        ASSERT_EQ(QdLoginDevice(m_device.get()), 7);
        ASSERT_TRUE(m_server.WaitFor("Notification"));
    }

    ENTRY(QdConnectDevice);
    ENTRY(QdDisConnectDevice);
    ENTRY(QdLoginDevice);
    ENTRY(QdLogoutDevice);
    ENTRY(QdSetEventCallback);
    ENTRY(QdOpenRealplay);
    ENTRY(QdCloseRealplay);
    ENTRY(QdPtzControl);
    ENTRY(QdGetServerParam);
    ENTRY(QdSetStorageParam);
    ENTRY(QdSetChannelScheduleParam);
    ENTRY(QdSetDeviceParam);
    ENTRY(QdGetDeviceParam);
    ENTRY(QdGetUserParam);
    ENTRY(QdGetChannelRightsParam);
    ENTRY(QdGetViewGroupInfo);
    ENTRY(QdGetViewGroupData);
    ENTRY(QdSetViewGroupData);
    ENTRY(QdSearchRecord);
    ENTRY(QdPlaybackRecord);
    ENTRY(QdPlaybackPosition);
    ENTRY(QdPlaybackCtrl);
    ENTRY(QdDownloadRecord);
    ENTRY(QdDownloadPicture);
    ENTRY(QdDownloadPicture2);
    ENTRY(QdManualRecord);
    ENTRY(QdSetArchiveParam);
    ENTRY(QdSetEMap);
    ENTRY(QdGetEMap);
    ENTRY(QdDownloadEMapPicture);
    ENTRY(QdSendHeartbeat);

    ScriptedServer m_server;
    zul_host::EventLog m_events;
    zul_host::DeviceContext m_device;
    zul_host::ChannelContext m_channel;
};

// A result callback for calls where only the return value or the request sent matters.
int Ignore(__tagQdDeviceOperResult, __tagQdCallbackData*, void*)
{
    return 0;
}

} // namespace

// The same name is looked up under both ids. Equal pointers would mean that one library's entry
// had taken the place of the other's.
TEST_F(HostTest, EachPlugInKeepsItsOwnEntries)
{
    auto ours = Plugin::instance().entry<PFN_QdConnectDevice>("QdConnectDevice");
    auto theirs = Plugin::instance().entry<PFN_QdConnectDevice>("QdConnectDevice", Plugin::kZul);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(ours, theirs);
    // Entries of the device protocol alone are not exported here.
    EXPECT_EQ(Plugin::instance().entry<PFN_QdUpgrade>("QdUpgrade"), nullptr);
}

// A refused call must return -1 and also send nothing, so the test compares the peer's request
// count before and after the whole table.
TEST_F(HostTest, EntriesRefuseWhatTheyDoNotServe)
{
    Open();
    __tagQdDeviceContext* d = m_device.get();
    __tagQdChannelContext* c = m_channel.get();
    __tagQdStorageInfo storage{};
    __tagQdChannelScheduleInfo schedule{};
    __tagQdDeviceParam device{};
    __tagQdChannelParam channel{};
    __tagQdUserChannelRights rights{};
    __tagQdViewGroupInfo info{};
    __tagQdArchiveinfo archive{};
    __tagQdUserEMapInfo maps{};
    __tagQdRecordElementParam element{};
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // The cast lets the table use plain numbers, including codes the entry under test does not
    // accept.
    auto type = [](int code) { return static_cast<__enumQdDeviceReqType>(code); };
    // Some rows pass a request code the entry does not take, such as 104 for storage. Others use a
    // code and leave out a pointer, such as 101 with no storage record. The lambdas refer to the
    // locals above, so the table must not outlive them.
    const std::vector<Case> cases = {
        {"storage 104", [&] { return QdSetStorageParam(d, type(104), &storage, 1, Ignore, nullptr); }},
        {"storage null", [&] { return QdSetStorageParam(d, type(101), nullptr, 1, Ignore, nullptr); }},
        {"schedule 204", [&] { return QdSetChannelScheduleParam(d, type(204), &schedule, 1, Ignore, nullptr); }},
        {"device 4", [&] { return QdSetDeviceParam(d, type(4), &device, 1, &channel, 1, Ignore, nullptr); }},
        {"device list 7", [&] { return QdGetDeviceParam(d, type(7), nullptr, 0, nullptr, 0, Ignore, nullptr); }},
        {"user 405", [&] { return QdGetUserParam(d, type(405), nullptr, 0, Ignore, nullptr); }},
        {"rights null", [&] { return QdGetChannelRightsParam(d, type(504), nullptr, 0, Ignore, nullptr); }},
        {"rights 505", [&] { return QdGetChannelRightsParam(d, type(505), &rights, 1, Ignore, nullptr); }},
        {"view groups 601", [&] { return QdGetViewGroupInfo(d, type(601), &info, Ignore, nullptr); }},
        {"view group data 603", [&] { return QdGetViewGroupData(d, type(603), &info, Ignore, nullptr); }},
        {"view group store null", [&] { return QdSetViewGroupData(d, type(603), nullptr, Ignore, nullptr); }},
        {"archive 1004", [&] { return QdSetArchiveParam(d, type(1004), &archive, 1, Ignore, nullptr); }},
        {"e-map store 1202", [&] { return QdSetEMap(d, type(1202), &maps, Ignore, nullptr); }},
        {"e-map read 1201", [&] { return QdGetEMap(d, type(1201), &maps, Ignore, nullptr); }},
        {"old picture entry", [&] { return QdDownloadPicture(d, &element, 1); }},
        {"pictures null", [&] { return QdDownloadPicture2(d, nullptr, 1); }},
        {"e-map pictures null", [&] { return QdDownloadEMapPicture(d, nullptr, 1); }},
        {"live without channel", [&] { return QdOpenRealplay(d, nullptr, nullptr, nullptr); }},
        {"ptz without command", [&] { return QdPtzControl(d, c, nullptr); }},
        {"search without search", [&] { return QdSearchRecord(d, c, nullptr, nullptr, nullptr); }},
        {"playback without record", [&] { return QdPlaybackRecord(d, c, nullptr, nullptr, nullptr); }},
        {"download without record", [&] { return QdDownloadRecord(d, c, nullptr, nullptr, nullptr); }},
        {"position without control", [&] { return QdPlaybackPosition(d, c, nullptr, nullptr, nullptr); }},
        {"control without control", [&] { return QdPlaybackCtrl(d, c, nullptr); }},
        {"manual record without channel", [&] { return QdManualRecord(d, nullptr, nullptr); }},
        {"no context", [&] { return QdGetUserParam(nullptr, type(404), nullptr, 0, Ignore, nullptr); }},
    };
    size_t before = m_server.Requests().size();
    // This c hides the channel pointer of the same name; the lambdas captured the pointer earlier
    // and still use it.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), -1) << c.what;
    // A request sent by mistake gets time to arrive before the counts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_server.Requests().size(), before);
    // What the entries serve does reach the engine.
    EXPECT_EQ(QdGetUserParam(d, type(404), nullptr, 0, Ignore, nullptr), 0);
    // The 0 only says that the request was accepted. The script answers nothing but Login, so the
    // proof is that the request arrives at the peer.
    EXPECT_EQ(QdGetServerParam(d, type(1), nullptr, 0, Ignore, nullptr), 0);
    EXPECT_TRUE(m_server.WaitFor("GetServerInfo"));
    EXPECT_EQ(QdSendHeartbeat(d), 0);
}

// The slot is header.object: a connect fills it, a disconnect empties it, and each refuses to run
// when the slot is not in the state it needs.
TEST_F(HostTest, ConnectAndDisconnectSlots)
{
    ASSERT_EQ(QdConnectDevice(m_device.get()), 0);
    void* first = m_device->header.object;
    // The second connect must leave the first engine in the slot, because the slot is how the
    // later disconnect finds it.
    EXPECT_EQ(QdConnectDevice(m_device.get()), -1);
    EXPECT_EQ(m_device->header.object, first);
    EXPECT_EQ(QdDisConnectDevice(m_device.get()), 0);
    EXPECT_EQ(m_device->header.object, nullptr);
    EXPECT_EQ(QdDisConnectDevice(m_device.get()), -1);
    // A refused connect leaves the slot empty.
    m_device->devices[0].port = 1;
    EXPECT_LT(QdConnectDevice(m_device.get()), 0);
    EXPECT_EQ(m_device->header.object, nullptr);
}

// Two device records share one context, and the close is made while frames are still arriving.
TEST_F(HostTest, VendorFromTheLastRecordAndNoFrameAfterClose)
{
    // Both records describe the same peer and only the last has vendor 7, so a 7 in a delivered
    // frame can only come from the last record.
    __tagQdDeviceParam records[2] = {m_device->devices[0], m_device->devices[0]};
    records[1].vendor = static_cast<__enumQdVenderType>(7);
    // This context has its own slot. TearDown() looks only at m_device, so the test logs out and
    // disconnects this one itself.
    zul_host::DeviceContext two(Alloc_DEVICE_CONTEXT(records, 2));
    ASSERT_EQ(QdConnectDevice(two.get()), 0);
    ASSERT_EQ(QdLoginDevice(two.get()), 7);
    zul_host::DataLog data;
    ASSERT_EQ(QdOpenRealplay(two.get(), m_channel.get(), zul_host::DataLog::Callback, &data), 0);
    ASSERT_TRUE(m_server.WaitFor("StartRealplay"));
    // Frames keep coming from another thread while the host closes.
    std::thread sender([this] {
        __tagQdStreamHeader header{};
        std::string body(reinterpret_cast<const char*>(&header), sizeof(header));
        body += std::string(1000, 'f');
        // 150 frames at 4 ms each take at least 600 ms. The test closes after about 20 of them and
        // watches for 300 ms, so frames normally still arrive during that watch.
        for (int i = 0; i < 150; ++i) {
            m_server.Send(Packet("video/h264", body));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    });
    ASSERT_TRUE(data.WaitForSize(20, 60000));
    EXPECT_EQ(data.Entries()[0].record.venderType, 7);
    EXPECT_EQ(QdCloseRealplay(two.get(), m_channel.get()), 0);
    // The count is taken after the close has returned. From then on a single further delivery
    // fails the test.
    size_t closed = data.Entries().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(data.Entries().size(), closed);
    QdLogoutDevice(two.get());
    EXPECT_EQ(QdDisConnectDevice(two.get()), 0);
    sender.join();
}

// Real video goes the whole way: from the peer through the plug-in's live entry into the display's
// decoder.
TEST_F(HostTest, LiveClipDecodedByTheDisplay)
{
    devicesim::H264Clip clip;
    ASSERT_TRUE(clip.Load(testing_support::workDir() + "/media/clip_1080p.h264"));
    // At most 60 access units are sent, and a shorter clip is used whole.
    const size_t units = std::min<size_t>(clip.Units().size(), 60);
    // This takes the place of the script from SetUp(), so it has to answer Login too. It is set
    // before Open() logs in.
    m_server.SetScript([&clip, units](ScriptedServer& server, const Request& request) {
        if (request.name == "Login") {
            server.Send(LoginAnswer(0, kToken, request.seq), request.connection);
            return;
        }
        if (request.name != "StartRealplay")
            return;
        // The stream header record first, then one access unit per packet.
        __tagQdStreamHeader header{};
        header.kindAndFrameType = 2;
        header.videoCodec = 96;
        header.width = 1920;
        header.height = 1080;
        header.frameRate = 25;
        std::string bytes = XmlAnswer("StartRealplay", 1, "<result>9</result>")
            + Packet("video/h264", std::string(reinterpret_cast<const char*>(&header), sizeof(header)));
        for (size_t i = 0; i < units; ++i) {
            const devicesim::AccessUnit& unit = clip.Units()[i];
            __tagQdStreamHeader frame{};
            // The key flag sits above the two lowest bits: a key unit gives 0 and any other unit 1
            // << 2 = 4. The header record above uses 2.
            frame.kindAndFrameType = static_cast<uint32_t>((unit.key ? 0 : 1) << 2);
            frame.videoCodec = 96;
            // At 25 frames a second a frame lasts 1000 / 25 = 40 ms, so unit 3 is stamped 120.
            frame.timeStamp = static_cast<uint32_t>(i * 40);
            bytes += Packet("video/h264", std::string(reinterpret_cast<const char*>(&frame), sizeof(frame))
                                              + std::string(unit.bytes.begin(), unit.bytes.end()));
        }
        // Answer, header record and units leave in one send, so the receiver has to find the
        // packet borders itself.
        server.Send(bytes, request.connection);
    });
    Open();
    zul_host::DisplaySink sink;
    ASSERT_EQ(QdOpenRealplay(m_device.get(), m_channel.get(), zul_host::DisplaySink::Callback, &sink), 0);
    // The header record is delivered as an entry as well, which makes units + 1 entries and puts
    // unit i at index i + 1.
    ASSERT_TRUE(sink.Records().WaitForSize(units + 1, 5000));
    std::vector<zul_host::DataLog::Entry> records = sink.Records().Entries();
    for (size_t i = 0; i < units; ++i) {
        const std::vector<char>& unit = clip.Units()[i].bytes;
        ASSERT_EQ(records[i + 1].record.length, static_cast<int>(unit.size())) << i;
        // The log keeps at most kKeptBytes of each entry, so only that much is compared. The full
        // length was checked just above.
        size_t kept = std::min(unit.size(), zul_host::DataLog::kKeptBytes);
        EXPECT_EQ(std::memcmp(unit.data(), records[i + 1].bytes.data(), kept), 0) << i;
    }
    // Decoded pictures may come later than the delivered bytes, so this polls for up to 100 x 50
    // ms = 5 seconds.
    for (int i = 0; i < 100 && sink.Decoded() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(sink.Decoded(), 0);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(sink.VideoSize(width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // The answer travels ahead of the first video packet here, so the start is reported once.
    EXPECT_EQ(m_events.Count(qd::plugin_event::StreamStarted), 1);
    EXPECT_EQ(QdCloseRealplay(m_device.get(), m_channel.get()), 0);
    // The sink is closed after the stream, so no delivery can reach a closed sink.
    sink.Close();
    // The script reads the clip, which ends with this body.
    m_server.SetScript({});
}
