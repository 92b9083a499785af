// Live stream, PTZ, record search and playback against the scripted peer.
#include "EngineFixture.h"

#include <DataLog.h>
#include <HostContexts.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

// bodyLength counts the whole body with its 32-byte header: Frame(100, 1) carries 68 bytes of 'b'.
// The fill letter follows from the stamp, so a receiver can check each byte without a copy of the
// stream.
std::string Frame(int bodyLength, uint32_t stamp)
{
    // A video body: the 32-byte stream header, then the frame.
    __tagQdStreamHeader header{};
    header.timeStamp = stamp;
    header.videoCodec = 96;
    std::string body(reinterpret_cast<const char*>(&header), sizeof(header));
    // Below 32 the header itself is cut, which makes an unusable body. Exactly 32 gives a whole
    // header and an empty frame.
    if (bodyLength < static_cast<int>(sizeof(header)))
        body.resize(static_cast<size_t>(bodyLength));
    else
        body += std::string(static_cast<size_t>(bodyLength) - sizeof(header), static_cast<char>('a' + stamp % 26));
    return Packet(tarvelprotocol::kContentTypeVideo, body);
}

// The sequence number is fixed at 1, and only the result code varies.
std::string MediaAnswer(const std::string& name, int code)
{
    return XmlAnswer(name, 1, "<result>" + std::to_string(code) + "</result>");
}

// Receives one search result. The callback runs on another thread, so the fields are guarded by
// the mutex and the test waits on the condition variable.
struct SearchLog {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool null = false;
    std::vector<__tagQdRecordElementParam> elements;
    static int Callback(__tagQdRecordParam* records, void* user)
    {
        auto* self = static_cast<SearchLog*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->calls;
        self->null = records == nullptr;
        if (records != nullptr) {
            // The elements are copied out first, because both blocks are freed right after.
            self->elements.assign(records->elements, records->elements + records->count);
            // The receiver owns the copy.
            std::free(records->elements);
            std::free(records);
        }
        self->changed.notify_all();
        return 0;
    }
    // Returns false if no callback came in time. The call count is never reset, so each search
    // needs a log of its own.
    bool Wait(int ms = 60000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return calls > 0; });
    }
};

class MediaTest : public EngineTest {
protected:
    void SetUp() override
    {
        m_channel = zul_host::channelContext(zul_host::channelRecord("CH-LIVE", 0));
    }
    // A live start is answered with the stream's bytes. The script owns
    // them: it may still run on the server's thread when the test body's
    // locals are gone.
    void AnswerStartWith(const std::string& stream)
    {
        // The start's answer goes ahead of the stream, and both leave in one send.
        auto answer = std::make_shared<const std::string>(MediaAnswer("StartRealplay", 9) + stream);
        m_server.SetScript([answer](ScriptedServer& server, const Request& request) {
            if (request.name == "StartRealplay")
                server.Send(*answer, request.connection);
        });
    }
    zul_host::ChannelContext m_channel;
    zul_host::DataLog m_data;
};

} // namespace

// Follows one live stream from start to stop, with frames on both sides of the start's answer and
// one body that must be skipped.
TEST_F(MediaTest, LiveFramesInOrderThenStopped)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name != "StartRealplay")
            return;
        // A frame before the answer, a body too short for a header, an
        // empty frame, then the answer and more frames.
        server.Send(Frame(100, 1) + Frame(31, 99) + Frame(32, 2), request.connection);
        server.Send(MediaAnswer("StartRealplay", 9) + Frame(2000, 3) + Frame(50000, 4), request.connection);
    });
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), zul_host::DataLog::Callback, &m_data), 0);
    ASSERT_TRUE(m_data.WaitForSize(4, 60000));
    std::vector<zul_host::DataLog::Entry> frames = m_data.Entries();
    ASSERT_EQ(frames.size(), 4u);
    // Body sizes 100, 32, 2000 and 50000 less the 32-byte header. The 31-byte body cannot hold a
    // header, so it is dropped and has no entry here.
    const int lengths[] = {68, 0, 1968, 49968};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].record.length, lengths[i]);
        EXPECT_EQ(frames[i].record.venderType, QD_VENDER_QUENDRA);
        // The frames sent are stamped 1, 2, 3 and 4; the dropped one had 99, so it would be
        // noticed here.
        EXPECT_EQ(frames[i].record.header.timeStamp, i + 1);
        EXPECT_EQ(frames[i].channel, m_channel.get());
    }
    // Two events of type 9 are expected: the first frame arrives before the answer and raises one,
    // and the answer raises the other.
    EXPECT_TRUE(m_events.WaitFor(9, 60000, 2));
    EXPECT_EQ(m_events.Types(), (std::vector<int>{9, 9}));
    const Request start = m_server.Requests().back();
    EXPECT_EQ(start.token, kToken);
    EXPECT_EQ(start.seq, 1u);

    // One media request per connection.
    EXPECT_EQ(engine->RealPlayStart(m_channel.get(), zul_host::DataLog::Callback, &m_data), -1);
    EXPECT_EQ(engine->PlaybackRecord(m_channel.get(), nullptr, zul_host::DataLog::Callback, &m_data), -1);

    engine->RealPlayStop();
    // Counted after the stop has returned, so whatever is added later was delivered too late.
    size_t stopped = m_data.Entries().size();
    m_server.Send(Frame(100, 7));
    // A later request restarts the loop; the closed stream's frames drop.
    __tagQdPtzParam ptz{1, 2, 3};
    EXPECT_EQ(engine->PtzControl(m_key, m_channel.get(), &ptz), 0);
    ASSERT_TRUE(m_server.WaitFor("PtzControl"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_data.Entries().size(), stopped);
    EXPECT_FALSE(engine->HasPusher());
}

// The time limit is tested from both sides with the clock offset: nothing at 24 seconds, one event
// of type 10 at 26.
TEST_F(MediaTest, UnansweredLiveStartFailsOnceAfterTwentyFiveSeconds)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer&, const Request&) {});
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), zul_host::DataLog::Callback, &m_data), 0);
    Advance(24);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_events.Count(10), 0);
    Advance(2);
    EXPECT_TRUE(m_events.WaitFor(10, 60000));
    // The start was already given up, so more time must not report it again.
    Advance(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_events.Count(10), 1);
    // A late answer still raises its own event; answer codes pass unchanged.
    m_server.Send(MediaAnswer("StartRealplay", 23) + MediaAnswer("StartRealplay", 77));
    // Answers are handled in order, so once 77 is in, 23 has been raised as well and can be
    // counted directly.
    EXPECT_TRUE(m_events.WaitFor(77, 60000));
    EXPECT_EQ(m_events.Count(23), 1);
}

// Each result code in a playback answer comes out as an event of the same number, in the order
// sent.
TEST_F(MediaTest, PlaybackAnswersRaiseTheirEvents)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name == "PlaybackRecord")
            for (int code : {9, 23, 10, 11, 12, 40})
                server.Send(MediaAnswer("PlaybackRecord", code), request.connection);
    });
    __tagQdPlayBackParam play{};
    qd::writeText(play.playGuid, "PLAY-1");
    ASSERT_EQ(engine->PlaybackRecord(m_channel.get(), &play, zul_host::DataLog::Callback, &m_data), 0);
    // 40 is the last code sent, so the list is complete when it arrives.
    ASSERT_TRUE(m_events.WaitFor(40, 60000));
    EXPECT_EQ(m_events.Types(), (std::vector<int>{9, 23, 10, 11, 12, 40}));
    m_server.Send(XmlAnswer("PlaybackRecord", 1, "<result>x</result>"));
    // A result that is not a number raises 10. The codes above already included a 10, so this
    // waits for the second one.
    EXPECT_TRUE(m_events.WaitFor(10, 60000, 2));
    // Stopping a playback stops its delivery.
    m_server.Send(Frame(64, 1));
    // Delivery has to be seen working first, or the stop below would prove nothing.
    ASSERT_TRUE(m_data.WaitForSize(1, 60000));
    EXPECT_EQ(engine->PlaybackStop(m_key, m_channel.get()), 0);
    EXPECT_FALSE(engine->HasPusher());
}

// The engine remembers whether playback is paused and sends a pause only when that changes its
// state.
TEST_F(MediaTest, PauseStateFollowsSentCommands)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer&, const Request&) {});
    __tagQdPlayBackCtrl control{};
    qd::writeText(control.playbackId, "PLAY-1");
    control.code = qd::playback_ctrl::Pause;
    EXPECT_EQ(engine->PlaybackCtrl(m_key, m_channel.get(), &control), 0);
    // The repeated pause also returns 0 but sends nothing, so the peer still counts one request
    // below.
    EXPECT_EQ(engine->PlaybackCtrl(m_key, m_channel.get(), &control), 0);
    ASSERT_TRUE(m_server.WaitFor("PlaybackControl"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_server.Count("PlaybackControl"), 1);
    control.code = qd::playback_ctrl::Resume;
    EXPECT_EQ(engine->PlaybackCtrl(m_key, m_channel.get(), &control), 0);
    control.code = qd::playback_ctrl::Pause;
    EXPECT_EQ(engine->PlaybackCtrl(m_key, m_channel.get(), &control), 0);
    // The first pause, the resume and the new pause make three requests; the repeated pause is not
    // among them.
    EXPECT_TRUE(m_server.WaitFor("PlaybackControl", 3));

    // A pause that could not be sent leaves the state alone.
    TarvelImplment unsent;
    // The refused connection leaves this engine unable to send, so its pause fails and the state
    // stays at 0.
    EXPECT_EQ(unsent.Connect("127.0.0.1", 1, m_key, QD_VENDER_QUENDRA), -1);
    EXPECT_EQ(unsent.PlaybackCtrl(m_key, m_channel.get(), &control), -1);
    EXPECT_EQ(unsent.PlaybackState(), 0);
}

namespace {
// The counter and the time are atomic because the callback runs on another thread than the test.
struct PositionLog {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> time{0};
    static int Callback(__tagQdChannelContext*, __tagQdPositionParam* position, void* user)
    {
        auto* self = static_cast<PositionLog*>(user);
        // The time is stored before the call is counted, so a test that sees the count also reads
        // the time belonging to it.
        self->time = position->time;
        ++self->calls;
        return 0;
    }
};

// Encodes the service's answer to a playback control; tests also use it to send position reports
// nobody asked for at that moment.
std::string ControlAnswer(const __tagQdPlayBackCtrl& control, unsigned int seq, int result)
{
    return Encoded([&](char* b, int s) { return tarvelprotocol::GetPlaybackControlRespEncode(result, seq, &control, b, s); });
}
} // namespace

// The same position report is sent twice: before a callback is registered, when it must go
// nowhere, and after, when it must arrive once.
TEST_F(MediaTest, PositionsReachTheSubscribedCallback)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer&, const Request&) {});
    PositionLog positions;
    __tagQdPlayBackCtrl control{};
    qd::writeText(control.playbackId, "PLAY-1");
    control.code = qd::playback_ctrl::Speed;
    // Another code subscribes at the service but registers nothing.
    ASSERT_EQ(engine->SetPlaybackPositionCallback(m_channel.get(), &control, PositionLog::Callback, &positions), 0);
    ASSERT_TRUE(m_server.WaitFor("PlaybackControl"));
    // The request names the playback it is for, so the service knows whose positions to report.
    EXPECT_NE(m_server.Requests().back().body.find("PLAY-1"), std::string::npos);
    __tagQdPlayBackCtrl report = control;
    report.code = qd::playback_ctrl::Position;
    report.position.time = 1234;
    m_server.Send(ControlAnswer(report, 1, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(positions.calls.load(), 0);

    // Only the position code registers the callback with the engine.
    control.code = qd::playback_ctrl::Position;
    ASSERT_EQ(engine->SetPlaybackPositionCallback(m_channel.get(), &control, PositionLog::Callback, &positions), 0);
    m_server.Send(ControlAnswer(report, 1, 0));
    // This log has nothing to wait on, so the test polls for up to 100 x 20 ms = 2 seconds.
    for (int i = 0; i < 100 && positions.calls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(positions.calls.load(), 1);
    EXPECT_EQ(positions.time.load(), 1234u);
    // Neither position report may raise a control event, whether or not a callback took it.
    EXPECT_EQ(m_events.Count(15) + m_events.Count(16), 0);
    // A control answer of another code raises 15 or 16.
    __tagQdPlayBackCtrl pause = control;
    pause.code = qd::playback_ctrl::Pause;
    m_server.Send(ControlAnswer(pause, 9, 0) + ControlAnswer(pause, 10, 1));
    // The two answers differ in their result and raise one event each. Waiting for 16, raised by
    // the second, means 15 can be counted at once.
    EXPECT_TRUE(m_events.WaitFor(16, 60000));
    EXPECT_EQ(m_events.Count(15), 1);
}

// A search must end in exactly one of two ways: records stamped with the searched channel, or a
// null result. Either way nothing may stay pending.
TEST_F(MediaTest, SearchResultsStampedOrNull)
{
    TarvelImplment* engine = LoggedIn();
    __tagQdRecordElementParam found[2]{};
    // One element names a wrong channel and the other none. Both must arrive with the id from the
    // record around them, "CH-LIVE".
    qd::writeText(found[0].ChannelGuid, "WRONG");
    found[0].StartTime = 100;
    found[1].StartTime = 200;
    __tagQdRecordParam records{};
    qd::writeText(records.ChannelGuid, "CH-LIVE");
    records.count = 2;
    records.elements = found;
    struct Case {
        const char* what;
        // The answer is built from the request's sequence number, which is known only when the
        // request arrives.
        std::function<std::string(unsigned int)> answer;
        bool null;
    };
    const std::vector<Case> cases = {
        {"records", [&](unsigned int seq) {
             return Encoded([&](char* b, int s) { return tarvelprotocol::GetSearchRecordRespEncode(0, seq, &records, b, s); });
         }, false},
        {"failure", [&](unsigned int seq) {
             return Encoded([&](char* b, int s) { return tarvelprotocol::GetSearchRecordRespEncode(1, seq, nullptr, b, s); });
         }, true},
        {"short tail", [&](unsigned int seq) {
             std::string packet = Encoded([&](char* b, int s) {
                 return tarvelprotocol::GetSearchRecordRespEncode(0, seq, &records, b, s);
             });
             // Cut the record bytes and mend the length to what is left.
             std::string body = packet.substr(packet.find("\r\n\r\n") + 4);
             body.resize(body.size() - 100);
             return Packet(tarvelprotocol::kContentTypeXml, body);
         }, true},
        {"answer to no pending search", [&](unsigned int seq) {
             // For a request with seq 3 this answer carries 80, which matches no search. The
             // caller must still get its callback, with null.
             return Encoded([&](char* b, int s) { return tarvelprotocol::GetSearchRecordRespEncode(0, seq + 77, &records, b, s); });
         }, true},
    };
    __tagQdSearchRecordParam search{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = c.answer;
        m_server.SetScript([answer](ScriptedServer& server, const Request& request) {
            if (request.name == "SearchRecord")
                server.Send(answer(request.seq), request.connection);
        });
        SearchLog log;
        ASSERT_EQ(engine->SearchRecord(&m_channel->channels[0], m_key, &search, SearchLog::Callback, &log), 0);
        ASSERT_TRUE(log.Wait());
        EXPECT_EQ(log.null, c.null);
        if (!c.null) {
            ASSERT_EQ(log.elements.size(), 2u);
            for (const auto& element : log.elements)
                EXPECT_EQ(qd::readText(element.ChannelGuid), "CH-LIVE");
            EXPECT_EQ(log.elements[1].StartTime, 200u);
        }
        // A search left in the list would be reported a second time when it expires.
        EXPECT_EQ(engine->PendingCount(), 0u);
    }
}

namespace {
// Checks every byte of each frame as it is delivered; the first call waits
// until released, so the frames behind it queue up.
struct HeldLog {
    // Guards the fields below. The wait in the callback gives it up, so the test can look at the
    // log and release it while a delivery is held.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Counts deliveries that began; the size of stamps counts those that finished.
    int entered = 0;
    std::vector<uint32_t> stamps;
    std::vector<int> lengths;
    int damaged = 0;
    static int Callback(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* self = static_cast<HeldLog*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        ++self->entered;
        self->changed.notify_all();
        // After 60 seconds the callback goes on even if nobody released it, so a failing test does
        // not hang.
        self->changed.wait_for(lock, std::chrono::seconds(60), [&] { return self->released; });
        // The same rule that Frame() uses: stamp 27 gives 27 % 26 = 1, so each byte must be 'b'.
        const char fill = static_cast<char>('a' + data->header.timeStamp % 26);
        for (int i = 0; i < data->length; ++i) {
            if (static_cast<char>(data->data[i]) != fill) {
                ++self->damaged;
                // One wrong byte is enough, so damaged counts frames and not bytes.
                break;
            }
        }
        self->stamps.push_back(data->header.timeStamp);
        self->lengths.push_back(data->length);
        self->changed.notify_all();
        return 0;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return stamps.size() >= count; });
    }
    // The first call is held in the callback.
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return entered > 0; });
    }
};

// Events and frames of one engine in the order their callbacks ran.
struct OrderLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;
    // Frames and events go through this one list, so their order can be compared directly.
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(what);
        changed.notify_all();
    }
    static int Data(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        static_cast<OrderLog*>(user)->Add("frame " + std::to_string(data->header.timeStamp));
        return 0;
    }
    static int Event(__tagQdEventInfo* event, int, int, void* user)
    {
        static_cast<OrderLog*>(user)->Add("event " + std::to_string(event->type));
        return 0;
    }
    // After 10 seconds this returns whatever has come in, so a failed comparison shows the entries
    // that did arrive.
    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
        return seen;
    }
};

// Counts the three kinds of callback. The counters are atomic because callbacks and test use them
// from different threads.
struct CountingLog {
    std::atomic<int> frames{0};
    std::atomic<int> events{0};
    std::atomic<int> results{0};
    static int Data(__tagQdChannelContext*, __tagQdDataParam*, void* user)
    {
        ++static_cast<CountingLog*>(user)->frames;
        return 0;
    }
    static int Event(__tagQdEventInfo*, int, int, void* user)
    {
        ++static_cast<CountingLog*>(user)->events;
        return 0;
    }
    static int Result(__tagQdDeviceOperResult, __tagQdCallbackData*, void* user)
    {
        ++static_cast<CountingLog*>(user)->results;
        return 0;
    }
};
} // namespace

// Frames and answers alternate on the connection, and their callbacks must run in the same order,
// although they go to two different callbacks.
TEST_F(MediaTest, LiveEventsAndFramesComeInTheOrderOfTheConnection)
{
    TarvelImplment* engine = LoggedIn();
    OrderLog order;
    engine->SetEventCallback(OrderLog::Event, &order);
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name == "StartRealplay")
            server.Send(Frame(100, 1) + MediaAnswer("StartRealplay", 9) + Frame(70000, 2)
                            + MediaAnswer("StartRealplay", 11) + Frame(300, 3),
                        request.connection);
    });
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), OrderLog::Data, &order), 0);
    // The first frame raises the start event before its own delivery.
    EXPECT_EQ(order.WaitFor(6), (std::vector<std::string>{"event 9", "frame 1", "event 9", "frame 2", "event 11",
                                                           "frame 3"}));
    engine->RealPlayStop();
}

// Three ways to end are tried while frames, answers and expiring requests keep coming: round 0
// stops the stream, round 1 stops the events, and round 2 destroys the engine without either.
TEST_F(MediaTest, StoppingRacesFramesAnswersAndExpiry)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        m_server.SetScript(LoginScript());
        CountingLog log;
        // No event callback is set by the fixture, so the counting log is the first and only one
        // this engine gets.
        TarvelImplment* engine = NewEngine(false);
        engine->SetEventCallback(CountingLog::Event, &log);
        ASSERT_EQ(engine->Login("admin", "secret"), 7);
        ASSERT_EQ(engine->RealPlayStart(m_channel.get(), CountingLog::Data, &log), 0);
        std::atomic<bool> run{true};
        // Connections are numbered from 0, so this is the one the newest engine just opened.
        int connection = m_server.Connections() - 1;
        std::thread peer([&] {
            while (run) {
                m_server.Send(Frame(2000, 1) + MediaAnswer("StartRealplay", 11)
                                  + XmlAnswer("GetUserInfo", 9999, "<result>0</result>"),
                              connection);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::thread requests([&] {
            __tagQdPtzParam ptz{1, 2, 3};
            while (run) {
                engine->PtzControl(m_key, m_channel.get(), &ptz);
                engine->GetUserParam(404, m_key, CountingLog::Result, &log);
                Advance(31); // every request expires at the next sweep
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (round == 0)
            engine->RealPlayStop();
        else if (round == 1)
            engine->StopEvent();
        run = false;
        // This thread calls the engine through a plain pointer, so it must have ended before the
        // engine is destroyed. The peer thread uses only the server and can be joined later.
        requests.join();
        // Disconnecting destroys the engine, as the disconnect entry does.
        m_engines.clear();
        // The engine is gone by now, so the counts must stand still. The log is local to the
        // round, and a later callback would write to a dead object.
        int frames = log.frames;
        int events = log.events;
        int results = log.results;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(log.frames.load(), frames);
        EXPECT_EQ(log.events.load(), events);
        EXPECT_EQ(log.results.load(), results);
        peer.join();
        // Without this the next round would join the old session under the same key instead of
        // logging in.
        KeyManage::GetObject()->RemoveToken(m_key);
    }
}

TEST_F(MediaTest, FramesQueuedBehindASlowCallbackArriveWholeAndInOrder)
{
    // Key-frame and small sizes, and bodies too short for any frame bytes:
    // packet ends fall everywhere in the reads, headers split among them.
    const int sizes[] = {80 * 1024 + 32, 12 * 1024 + 32, 32, 1000, 12 * 1024 + 32, 70001, 333};
    // 700 frames are 100 rounds of the seven sizes, about 17.8 MB of bodies.
    constexpr int kFrames = 700;
    std::string stream;
    for (int i = 0; i < kFrames; ++i)
        stream += Frame(sizes[i % 7], static_cast<uint32_t>(i));
    TarvelImplment* engine = LoggedIn();
    AnswerStartWith(stream);
    HeldLog log;
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), HeldLog::Callback, &log), 0);
    // The rest waits on the connection while the first delivery is held.
    ASSERT_TRUE(log.WaitEntered());
    // The stream piles up behind the first frame while its callback is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    log.Release();
    ASSERT_TRUE(log.WaitFor(kFrames));
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.stamps.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        // A stamp equal to its position shows that no frame was lost, repeated or moved.
        ASSERT_EQ(log.stamps[static_cast<size_t>(i)], static_cast<uint32_t>(i));
        // Sizes include the 32-byte header: a body of 81952 bytes delivers 81920, and a body of 32
        // delivers none.
        ASSERT_EQ(log.lengths[static_cast<size_t>(i)], sizes[i % 7] - 32);
    }
    EXPECT_EQ(log.damaged, 0);
}

TEST_F(MediaTest, FramesAroundTheLargestPacketArriveWholeAndInOrder)
{
    // The receive buffer grows to the largest packet and keeps working at
    // its front again behind it: a large frame early and one late.
    const int largest = tarvelprotocol::kMaxPacketLength - 4096;
    constexpr int kFrames = 300;
    std::vector<int> sizes;
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        // Frames 5 and 200 are the largest. Of the rest, each 25th has 80 KB and the others 12 KB,
        // so small frames follow both large ones.
        sizes.push_back(i == 5 || i == 200 ? largest : (i % 25 == 0 ? 80 * 1024 + 32 : 12 * 1024 + 32));
        stream += Frame(sizes.back(), static_cast<uint32_t>(i));
    }
    TarvelImplment* engine = LoggedIn();
    AnswerStartWith(stream);
    HeldLog log;
    // Released before the stream starts, so no delivery waits and only the sizes are under test.
    log.Release();
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), HeldLog::Callback, &log), 0);
    ASSERT_TRUE(log.WaitFor(kFrames));
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.stamps.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(log.stamps[static_cast<size_t>(i)], static_cast<uint32_t>(i));
        ASSERT_EQ(log.lengths[static_cast<size_t>(i)], sizes[static_cast<size_t>(i)] - 32);
    }
    EXPECT_EQ(log.damaged, 0);
}

// A stop has to wait for the callback already running, yet must not let the frames queued behind
// it through.
TEST_F(MediaTest, StoppingWithFramesQueuedDeliversNoneOfThem)
{
    std::string stream;
    for (int i = 0; i < 200; ++i)
        stream += Frame(12 * 1024, static_cast<uint32_t>(i));
    TarvelImplment* engine = LoggedIn();
    AnswerStartWith(stream);
    HeldLog log;
    ASSERT_EQ(engine->RealPlayStart(m_channel.get(), HeldLog::Callback, &log), 0);
    ASSERT_TRUE(log.WaitEntered());
    // The stop waits for the delivery in progress; the frames behind it go
    // with the stream.
    std::thread stop([&] { engine->RealPlayStop(); });
    bool asked = false;
    // The callback is released only after the stop has told the loop to end. Released earlier, the
    // loop could rightly deliver the next frames and the test would fail for no reason.
    for (int i = 0; i < 6000 && !asked; ++i) {
        asked = !engine->Running();
        if (!asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    log.Release();
    stop.join();
    EXPECT_TRUE(asked) << "the stop never told the receive loop to end";
    EXPECT_FALSE(engine->HasPusher());
    std::lock_guard<std::mutex> lock(log.mutex);
    // Only frame 0, the one held in the callback, was finished; the other 199 were dropped.
    EXPECT_EQ(log.stamps, std::vector<uint32_t>{0});
    EXPECT_EQ(log.damaged, 0);
}
