// Configuration requests and their answers against the scripted peer.
#include "EngineFixture.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

// Collects what an engine request delivers to its callback. The counts start at -1, so a list that
// never came can be told from an empty one with count 0.
struct Results {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> results;
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    int deviceCount = -1;
    int channelCount = -1;

    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* self = static_cast<Results*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(result.result, result.requestType);
        // Only the two device list requests have their data read as device and channel records;
        // for other types the pointer is not touched.
        if (result.requestType == 5 || result.requestType == 6) {
            self->deviceCount = data->count;
            self->channelCount = data->count2;
            auto* devices = static_cast<__tagQdDeviceParam*>(data->records);
            auto* channels = static_cast<__tagQdChannelParam*>(data->records2);
            // A null record pointer gives an empty range whatever the count says. The records are
            // copied so the test can check them after the callback has returned.
            self->devices.assign(devices, devices + (devices != nullptr ? data->count : 0));
            self->channels.assign(channels, channels + (channels != nullptr ? data->count2 : 0));
        }
        self->changed.notify_all();
        return 0;
    }
    // Returns true at once when enough results are already there, and false when the time runs out
    // first.
    bool Wait(size_t count, int ms = 60000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
};

// Builds an answer that holds one device and one channel, whatever the counters claim. The
// channel's GUID has 4 + 42 = 46 plain bytes, then a two-byte UTF-8 character and "zz", 50 bytes
// in all. The letter after \xA9 must not be a hex digit, or it would become part of the escape.
std::string DeviceList(unsigned int seq, const std::string& counters)
{
    return XmlAnswer("GetAllDeviceList", seq,
                     "<result>0</result>" + counters
                         + "<Devices><Device><guid>DEV-1</guid><port>1</port><port2>9000</port2></Device></Devices>"
                           "<Channels><DeviceGuid>DEV-" + std::string(42, 'g') + "\xC3\xA9zz</DeviceGuid></Channels>");
}

} // namespace

TEST_F(EngineTest, DeviceListCountsAndPorts)
{
    // With one device and one channel in each answer, announcing 2 devices yields 2, announcing -3
    // channels yields 0, and announcing 200000000 devices falls back to the 1 present.
    struct Case {
        const char* counters;
        int devices;
        int channels;
    };
    // Announced counts are passed on with zeroed records; a counter the
    // answer could not hold counts the elements present.
    const Case cases[] = {
        {"<DeviceCounter>2</DeviceCounter><ChannelCounter>1</ChannelCounter>", 2, 1},
        {"<DeviceCounter>0</DeviceCounter><ChannelCounter>-3</ChannelCounter>", 0, 0},
        {"<DeviceCounter>200000000</DeviceCounter><ChannelCounter>1</ChannelCounter>", 1, 1},
    };
    TarvelImplment* engine = LoggedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counters);
        // Copied into a string that the script captures by value, because the script stays
        // installed after this round's locals are gone.
        std::string counters = c.counters;
        m_server.SetScript([counters](ScriptedServer& server, const Request& request) {
            if (request.name == "GetAllDeviceList")
                server.Send(DeviceList(request.seq, counters), request.connection);
        });
        // Fresh for each round, so results[0] is this round's answer.
        Results results;
        ASSERT_EQ(engine->GetDevice(6, m_key, Results::Callback, &results), 0);
        ASSERT_TRUE(results.Wait(1));
        EXPECT_EQ(results.results[0], std::make_pair(0, 6));
        EXPECT_EQ(results.deviceCount, c.devices);
        EXPECT_EQ(results.channelCount, c.channels);
        // The 0 and -3 case leaves both vectors empty, so the records are indexed only when the
        // expected count allows it.
        if (c.devices >= 1) {
            EXPECT_EQ(results.devices[0].port, 9000); // 1220 takes 1224
            EXPECT_EQ(qd::readText(results.devices[0].guid), "DEV-1");
        }
        // The second device was announced but not sent, so its record exists with an empty GUID.
        if (c.devices == 2)
            EXPECT_EQ(qd::readText(results.devices[1].guid), "");
        if (c.channels >= 1) {
            // Cut to the field at a character boundary, terminated.
            std::string guid = qd::readText(results.channels[0].deviceGuid);
            EXPECT_EQ(guid, "DEV-" + std::string(42, 'g'));
        }
    }
    // Request type 7 is refused. The null user pointer would crash Results::Callback, so this also
    // relies on the callback not being run.
    EXPECT_EQ(engine->GetDevice(7, m_key, Results::Callback, nullptr), -1);
}

TEST_F(EngineTest, TokenRequestsNeedALoginWritesDoNot)
{
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name == "AddStorage")
            server.Send(Encoded([&](char* b, int s) { return tarvelprotocol::GetAddStorageRespEncode(1, request.seq, b, s); }),
                        request.connection);
    });
    // Not logged in, unlike the engines of the other tests here, so it has no token to send.
    TarvelImplment* engine = NewEngine();
    Results results;
    __tagQdViewGroupInfo info{};
    __tagQdUserChannelRights rights{};
    EXPECT_EQ(engine->GetServerParam(805, m_key, nullptr, 0, Results::Callback, &results), -1);
    EXPECT_EQ(engine->GetUserParam(404, m_key, Results::Callback, &results), -1);
    EXPECT_EQ(engine->GetChannelRightsParam(504, m_key, &rights, 1, Results::Callback, &results), -1);
    EXPECT_EQ(engine->GetViewGroupParam(602, &info, m_key, Results::Callback, &results), -1);
    EXPECT_EQ(engine->GetDevice(5, m_key, Results::Callback, &results), -1);
    // The five refused calls must not leave an entry waiting for an answer that can't come.
    EXPECT_EQ(engine->PendingCount(), 0u);
    // A write goes out without a token; a readable answer ends the wait
    // with 0 and its code reaches the callback.
    __tagQdStorageInfo storage{};
    EXPECT_EQ(engine->AddStorage(101, &storage, 1, Results::Callback, &results), 0);
    ASSERT_TRUE(results.Wait(1));
    EXPECT_EQ(results.results[0], std::make_pair(1, 101));
    std::vector<Request> requests = m_server.Requests();
    // A single request on the server shows that the refused calls sent nothing.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "AddStorage");
}

TEST_F(EngineTest, OnlyItsOwnAnswerEndsAWait)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name != "AddDevice")
            return;
        // Answers for other requests first: another write's, a picture
        // failure, a playback control; then, later, its own.
        server.Send(XmlAnswer("AddDevice", request.seq + 1000, "<result>0</result>"), request.connection);
        // This one has the right number under the wrong name, while the one before has the right
        // name with the wrong number. Matching on either alone would end the wait too early.
        server.Send(XmlAnswer("UpdateStorage", request.seq, "<result>0</result>"), request.connection);
        server.Send(XmlAnswer("DownloadPicture", 1, "<result>1</result>"), request.connection);
        server.Send(XmlAnswer("PlaybackControl", 1, "<result>1</result>"), request.connection);
        // The delay makes a wrong match visible: a wait ended by one of the earlier answers would
        // return well before the 450 ms checked below.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        server.Send(XmlAnswer("AddDevice", request.seq, "<result>0</result>"), request.connection);
    });
    Results results;
    __tagQdDeviceParam device{};
    __tagQdChannelParam channel{};
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->AddDevice(1, &device, 1, &channel, 1, Results::Callback, &results), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(450));
    ASSERT_TRUE(results.Wait(1));
    EXPECT_EQ(results.results[0], std::make_pair(0, 1));
}

// Rounds 0 and 1 store a view group, rounds 2 and 3 store maps; the even round of each pair gets a
// readable answer and the odd one an unreadable one.
TEST_F(EngineTest, StoresRaiseTheirEvents)
{
    TarvelImplment* engine = LoggedIn();
    // The server stays silent, because the test answers by hand once it has read the request's
    // number.
    m_server.SetScript([](ScriptedServer&, const Request&) {});
    __tagQdViewGroup group{};
    __tagQdUserEMapInfo maps{};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        m_events.Clear();
        Results results;
        bool viewGroup = round < 2;
        bool readable = round % 2 == 0;
        int sent = viewGroup ? engine->SetViewGroupData(603, m_key, &group, Results::Callback, &results)
                             : engine->SetEMapInfo(1201, m_key, &maps, Results::Callback, &results);
        ASSERT_EQ(sent, 0);
        const char* name = viewGroup ? "SetViewGroupData" : "SetEMapInfo";
        // Waits for the first request of this name in even rounds and the second in odd ones. In
        // round 1, waiting for just one would be met by round 0's request, and the number read
        // next could be the old one.
        ASSERT_TRUE(m_server.WaitFor(name, round % 2 + 1));
        unsigned int seq = m_server.Requests().back().seq;
        m_server.Send(XmlAnswer(name, seq, readable ? "<result>1</result>" : "<result>x</result>"));
        // The event follows whether the result can be read, not its value: a result of 1 still
        // raises 214 or 218, while "x" raises 215 or 219.
        int expected = viewGroup ? (readable ? 214 : 215) : (readable ? 218 : 219);
        EXPECT_TRUE(m_events.WaitFor(expected, 60000));
        // Gives a callback time to arrive, or to arrive wrongly: an unreadable answer must raise
        // its event without calling back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(results.results.size(), readable ? 1u : 0u);
    }
}

TEST_F(EngineTest, EMapReadWaitsForItsAnswerEvenAnUnreadableOne)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name == "GetEMapInfo")
            server.Send(XmlAnswer("GetEMapInfo", request.seq, "<result>zz</result>"), request.connection);
    });
    __tagQdUserEMapInfo maps{};
    Results results;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->GetEMapInfo(1203, m_key, &maps, Results::Callback, &results), 0);
    // The bound tells a return caused by the answer from a wait that simply ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(engine->PendingCount(), 1u); // left for its expiry
}

TEST_F(EngineTest, EMapStoreUploadsPicturesFirst)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer&, const Request&) {});
    std::vector<uint8_t> picture(300, 7);
    // Of the three maps only list[0] is to be uploaded: list[1] has the same picture but edit
    // state 2, and list[2] has a size of 300 but no picture data.
    __tagQdEMapInfo list[3]{};
    qd::writeText(list[0].mapGuid, "MAP-0");
    list[0].imageData = picture.data();
    list[0].imageSize = 300;
    list[1] = list[0];
    list[1].editState = 2;
    list[2] = list[0];
    list[2].imageData = nullptr;
    __tagQdUserEMapInfo maps{};
    maps.maps = list;
    maps.mapCount = 3;
    ASSERT_EQ(engine->SetEMapInfo(1201, m_key, &maps, nullptr, nullptr), 0);
    // The store is sent last, so once it has arrived the uploads before it are in the request list
    // too.
    ASSERT_TRUE(m_server.WaitFor("SetEMapInfo"));
    std::vector<Request> requests = m_server.Requests();
    int uploads = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (const Request& r : requests)
        uploads += r.contentType.rfind("image/map", 0) == 0 ? 1 : 0;
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(requests.back().name, "SetEMapInfo");
    EXPECT_EQ(requests[requests.size() - 2].contentType.rfind("image/map", 0), 0u);
}

TEST_F(EngineTest, AnswerOfAnotherKindLeavesAPendingRequestAlone)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        // Answers with the search's number under other names.
        if (request.name == "SearchRecord")
            for (const char* name : {"AddDevice", "GetUserInfo", "GetAllDeviceList", "SetEMapInfo", "PlaybackControl"})
                server.Send(XmlAnswer(name, request.seq, "<result>0</result>"), request.connection);
    });
    // Static, so the lambda can count without a capture and still convert to a plain function
    // pointer.
    static std::atomic<int> calls{0};
    auto callback = [](__tagQdRecordParam*, void*) {
        ++calls;
        return 0;
    };
    __tagQdChannelParam channel{};
    __tagQdSearchRecordParam search{};
    ASSERT_EQ(engine->SearchRecord(&channel, m_key, &search, callback, nullptr), 0);
    // This event marks that the SetEMapInfo answer, and so those sent before it, has been handled.
    // The pause after it leaves time for the PlaybackControl answer, which is sent last.
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::EMapSaved, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(engine->PendingCount(), 1u);
    // Moves time past the search's expiry, which must then run the callback exactly once. The loop
    // allows up to 100 times 20 ms, or 2 seconds, for that.
    Advance(61);
    for (int i = 0; i < 100 && calls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 1);
}
