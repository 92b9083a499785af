// Reassembly of the byte stream and the content-type split, fed straight
// into the engine as the receive loop would.
#include "EngineFixture.h"

#include <Logsmith/Logsmith.h>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

std::string Heartbeat(unsigned int seq)
{
    return Encoded([&](char* b, int s) { return tarvelprotocol::GetHeartBeatRespEncode(seq, b, s); });
}

// Each call stands for one read. The engine handles the bytes before returning, which is why the
// tests check events right afterwards without waiting.
void Feed(TarvelImplment* engine, const std::string& bytes)
{
    engine->DealWithData(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

TEST_F(EngineTest, ReassemblyTable)
{
    const std::string beat = Heartbeat(3);
    // Takes the heartbeat's body, found 4 characters past the start of the blank line that ends
    // the header, and wraps it again under a content type with no blank after the semicolon.
    const std::string compact = Packet("text/xml;charset=utf-8", beat.substr(beat.find("\r\n\r\n") + 4));
    // Each string in reads is fed separately. The leftover flag says whether part of a packet must
    // still be cached after the last one.
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        int heartbeats;
        bool leftover;
    };
    // From the compact case on, an odd packet is followed by a good heartbeat. A count of 1 shows
    // that the odd one was consumed to its exact end and raised no heartbeat, while the stream
    // stayed in step. The three-way split needs a heartbeat of at least 40 bytes, or substr
    // throws.
    const std::vector<Case> cases = {
        {"whole", {beat}, 1, false},
        {"split in three", {beat.substr(0, 10), beat.substr(10, 30), beat.substr(40)}, 1, false},
        {"two in one read", {beat + beat}, 2, false},
        {"one and a half", {beat + beat.substr(0, 20)}, 1, true},
        {"content type without the blank", {compact, beat}, 1, false},
        {"status other than 200", {Packet(tarvelprotocol::kContentTypeXml, "<a/>", 404) + beat}, 1, false},
        {"unparsable XML, then an answer", {Packet(tarvelprotocol::kContentTypeXml, "<servercommandservice><resp") + beat}, 1,
         false},
        {"unknown content type", {Packet("application/json", "{}") + beat}, 1, false},
        {"unknown answer name", {XmlAnswer("NoSuchAnswer", 5, "<result>0</result>") + beat}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so bytes left by "one and a half" can't run into the next
        // one.
        auto engine = std::make_unique<TarvelImplment>();
        zul_host::EventLog events;
        engine->SetEventCallback(zul_host::EventLog::Callback, &events);
        for (const std::string& read : c.reads)
            Feed(engine.get(), read);
        EXPECT_EQ(events.Count(qd::plugin_event::Heartbeat), c.heartbeats);
        EXPECT_EQ(engine->CacheLength() > 0, c.leftover);
        // None of these packets may count as a lost connection: each still has a usable length.
        EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 0);
    }
}

TEST_F(EngineTest, UnframablePacketsStopReading)
{
    const std::string beat = Heartbeat(3);
    // Three lengths that give no usable packet end: 5242880 bytes (5 MiB), a word, and a negative
    // number.
    const std::string headers[] = {
        "HTTP/1.1 200 OK\r\nContent-Type: video/h264\r\nContent-Length: 5242880\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: abc\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: -4\r\n\r\n",
    };
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        auto engine = std::make_unique<TarvelImplment>();
        zul_host::EventLog events;
        engine->SetEventCallback(zul_host::EventLog::Callback, &events);
        std::vector<std::string> lines;
        // The hook writes to a local vector, so it has to be cleared before that vector goes out
        // of scope.
        Logsmith::SetCaptureHook([&](int, const std::string&, const std::string& text) { lines.push_back(text); });
        // The heartbeat in front shares the read with the bad header and must still be handled
        // before reading stops.
        Feed(engine.get(), beat + header + std::string(4096, 'x'));
        // What follows could be the middle of that packet: never read.
        Feed(engine.get(), beat);
        Logsmith::SetCaptureHook({});
        // One, not two: the second feed is ignored, and it doesn't raise DeviceOffline again
        // either.
        EXPECT_EQ(events.Count(qd::plugin_event::Heartbeat), 1);
        EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 1);
        EXPECT_EQ(engine->CacheLength(), 0);
        bool logged = false;
        for (const std::string& line : lines)
            logged = logged || line.find("cannot be framed") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(EngineTest, BrokenXmlIsLoggedWithoutItsContent)
{
    TarvelImplment engine;
    std::vector<std::string> lines;
    Logsmith::SetCaptureHook([&](int, const std::string&, const std::string& text) { lines.push_back(text); });
    // The closing tags are missing, so parsing fails on a document that holds the token.
    Feed(&engine, Packet(tarvelprotocol::kContentTypeXml,
                         "<servercommandservice><response><name>Login</name><token>" + kToken + "</token>"));
    Logsmith::SetCaptureHook({});
    // Without any logged line the loop below would pass without checking a thing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(EngineTest, LargePacketThenSmallOnesLeaveTheCacheClean)
{
    TarvelImplment engine;
    zul_host::EventLog events;
    engine.SetEventCallback(zul_host::EventLog::Callback, &events);
    std::string big = Packet("image/jpg", std::string(3 * 1024 * 1024, 'p'));
    const std::string beat = Heartbeat(4);
    // The big packet in 64 KiB reads, its end sharing a read with an answer.
    std::string stream = big + beat;
    // The 3 MiB body alone fills 48 reads of 65536 bytes. The header pushes its last bytes into a
    // 49th, together with the heartbeat.
    for (size_t at = 0; at < stream.size(); at += 65536)
        Feed(&engine, stream.substr(at, 65536));
    EXPECT_EQ(events.Count(qd::plugin_event::Heartbeat), 1);
    EXPECT_EQ(engine.CacheLength(), 0);
    // A split heartbeat makes the engine use the cache again after the large packet; stale bytes
    // there would spoil the join.
    Feed(&engine, beat.substr(0, 15));
    Feed(&engine, beat.substr(15));
    EXPECT_EQ(events.Count(qd::plugin_event::Heartbeat), 2);
}

TEST_F(EngineTest, PacketsCutAtAnyReadSizeAreAllHandled)
{
    // Answers around packets larger than a read, so that reads end inside
    // headers, inside bodies and on packet boundaries.
    const std::string beat = Heartbeat(5);
    std::string stream;
    // Bodies grow from 70000 to 90495 bytes, so packet ends fall at different offsets within a
    // read. Two heartbeats a round make the 12 expected below.
    for (int i = 0; i < 6; ++i)
        stream += beat + Packet("image/jpg", std::string(static_cast<size_t>(70000 + i * 4099), 'p')) + beat;
    // One byte at a time cuts at every possible place, while 200000 bytes can hold several packets
    // in one read.
    const size_t readSizes[] = {1, 13, 4096, 65536, 200000};
    for (size_t readSize : readSizes) {
        SCOPED_TRACE(readSize);
        auto engine = std::make_unique<TarvelImplment>();
        zul_host::EventLog events;
        engine->SetEventCallback(zul_host::EventLog::Callback, &events);
        for (size_t at = 0; at < stream.size(); at += readSize)
            Feed(engine.get(), stream.substr(at, readSize));
        EXPECT_EQ(events.Count(qd::plugin_event::Heartbeat), 12);
        EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 0);
        EXPECT_EQ(engine->CacheLength(), 0);
    }
}
