// The server thread's work driven directly: reassembly, the packet budget,
// broken streams, picture uploads and the close of a connection.
#include "ServiceFixture.h"

#include <atomic>

using namespace servicetest;
using namespace tarvelprotocol;
using netservice_tarvel::ServiceClock;
using netservice_tarvel::TarvelServer;

namespace {

// A complete request packet, made from an encoded heartbeat by changing its name and then its
// Content-Length. Both texts must be present in the encoded packet: replace throws when find gives
// npos.
std::string Request(const char* name, unsigned int seq, const std::string& token = "")
{
    std::vector<char> buffer(4096);
    int length = GetHeartBeatReqEncode("127.0.0.1", token, seq, buffer.data(), 4096);
    std::string packet(buffer.data(), static_cast<size_t>(length));
    // The same envelope under another name, as a client would send it.
    std::string from = "<name>Heartbeat</name>";
    std::string to = std::string("<name>") + name + "</name>";
    packet.replace(packet.find(from), from.size(), to);
    std::string lengthLine = "Content-Length: ";
    size_t at = packet.find(lengthLine) + lengthLine.size();
    size_t end = packet.find("\r\n", at);
    // Counted after the renaming, from behind the blank line, whose four bytes are the 4.
    // "GetServerInfo" is four letters longer than "Heartbeat", so the old length would leave the
    // last four bytes of the body to the next packet.
    size_t body = packet.size() - (packet.find("\r\n\r\n") + 4);
    packet.replace(at, end - at, std::to_string(body));
    return packet;
}

std::atomic<int64_t> g_now{1000000};
int64_t SteppingClock()
{
    // Returns the value before the step: 1000000, then 1000001 and so on. The count is not reset
    // between tests, so only differences between readings mean anything.
    return g_now.fetch_add(1);
}

// Time stands still: however slowly a loaded machine reads a packet, the
// read budget is never spent unless a test steps the clock.
int64_t StillClock()
{
    return 1000000;
}

// Calls the server's methods straight from the test's thread, with no listener or socket, so each
// step has finished when its call returns. Requests end in the two recording managers, which write
// to one shared log; that log shows their order across both.
class Reassembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder of SDK calls is shared by all tests; without this the close test would
        // count the calls of earlier ones.
        hostkit::CallRecorder::Clear();
        log = std::make_shared<CallLog>();
        netservice_tarvel::OneToSomeMng::InitializeWith(std::make_unique<RecordingSome>(log));
        netservice_tarvel::OneToOneMng::InitializeWith(std::make_unique<RecordingOne>(log));
        TarvelServer::Initialize();
        server = TarvelServer::GetObject();
        // Data of a connection that was never accepted is not dispatched, so connection 5 is
        // opened for every test.
        server->Accept(5);
        ServiceClock::SetSource(&StillClock);
    }

    void TearDown() override
    {
        // The clock source is global and would otherwise outlast the test that set it.
        ServiceClock::SetSource(nullptr);
        TarvelServer::Cleanup();
        netservice_tarvel::OneToOneMng::Cleanup();
        netservice_tarvel::OneToSomeMng::Cleanup();
    }

    // Hands the bytes over in pieces of the given size, the last one shorter: 10 bytes in pieces
    // of 4 go as 4, 4 and 2. A piece of 0 means all at once; empty input then makes no call, since
    // the loop never starts.
    void Feed(int connid, const std::string& bytes, size_t piece = 0)
    {
        if (piece == 0)
            piece = bytes.size();
        for (size_t at = 0; at < bytes.size(); at += piece)
            server->DealWithData(connid, bytes.data() + at, static_cast<int>(std::min(piece, bytes.size() - at)));
    }

    // The sequence numbers of one operation in the order they were dispatched, so a single
    // comparison shows losses, repeats and wrong order.
    std::vector<unsigned int> Seqs(const std::string& operation)
    {
        std::vector<unsigned int> seqs;
        for (const auto& call : log->Calls()) {
            if (call.operation == operation)
                seqs.push_back(call.seq);
        }
        return seqs;
    }

    LogCapture logs;
    std::shared_ptr<CallLog> log;
    TarvelServer* server = nullptr;
};

TEST_F(Reassembly, SplitAndMergedRequestsAreDispatchedOnceInOrder)
{
    Feed(5, Request("GetServerInfo", 1) + Request("GetServerInfo", 2));
    // One byte per call, so every possible split inside a packet occurs, also within the header's
    // end and the Content-Length.
    Feed(5, Request("GetServerInfo", 3), 1);
    std::string fourth = Request("GetServerInfo", 4);
    Feed(5, fourth.substr(0, 10));
    EXPECT_EQ(Seqs("GetServerInfo"), (std::vector<unsigned int>{1, 2, 3}));
    // The piece completes the fourth request and leaves the first 60 bytes of the fifth, which
    // must wait in the cache without being dispatched.
    Feed(5, fourth.substr(10) + Request("GetServerInfo", 5).substr(0, 60));
    EXPECT_EQ(Seqs("GetServerInfo"), (std::vector<unsigned int>{1, 2, 3, 4}));
}

TEST_F(Reassembly, TheLargestUploadInPiecesAndPacketsAroundIt)
{
    // A 4 MiB packet in 64 KiB pieces, with requests before and after it in
    // the same pieces: the cache never needs more than one packet.
    std::vector<char> buffer(kMaxPacketLength);
    // Encoded only to learn how many bytes the envelope adds: the probe packet's length less these
    // 64.
    std::string probe(64, 'p');
    int probeLength = GetUploadPictureDataEncode("127.0.0.1", 1, 0, "map-1", "image/map", probe.data(), 64,
                                                 buffer.data(), kMaxPacketLength);
    // A picture that makes the packet just fit (its Content-Length has a few
    // more digits than the probe's).
    int pictureLength = kMaxPacketLength - probeLength + 64 - 8;
    std::string picture(static_cast<size_t>(pictureLength), 'P');
    // A last byte unlike the others shows that the picture's end arrived in its place, not just
    // the right number of bytes.
    picture.back() = 'Z';
    int length = GetUploadPictureDataEncode("127.0.0.1", 1, 0, "map-1", "image/map", picture.data(), pictureLength,
                                            buffer.data(), kMaxPacketLength);
    // Makes sure the packet really is within 16 bytes of the limit; a smaller one would pass
    // without testing it.
    ASSERT_GE(length, kMaxPacketLength - 16);
    std::string stream = Request("GetServerInfo", 1) + std::string(buffer.data(), static_cast<size_t>(length))
        + Request("GetServerInfo", 2);
    Feed(5, stream, 64 * 1024);
    auto calls = log->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].seq, 1u);
    EXPECT_EQ(calls[1].operation, "EMapPictureData");
    // The recorder keeps the picture's bytes in the call's password field.
    EXPECT_EQ(calls[1].password.size(), picture.size());
    EXPECT_EQ(calls[1].password.back(), 'Z');
    EXPECT_EQ(calls[2].seq, 2u);
}

TEST_F(Reassembly, AStreamThatCannotBeFollowedClosesItsConnection)
{
    // Each case just misses one rule: 4194305 is one byte over 4 MiB, 70000 bytes exceed 65536
    // without a blank line, and "12x" begins like a number but is not one.
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"announces more than 4 MiB", "POST /servercommandservice HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n" + std::string(100, 'x')},
        {"no header end in 64 KiB", std::string(70000, 'h')},
        {"Content-Length not a number", "POST /servercommandservice HTTP/1.1\r\nContent-Length: 12x\r\n\r\n"},
    };
    for (const auto& c : broken) {
        log->Clear();
        // Accepting the id again clears the broken state the previous case left behind.
        server->Accept(5);
        Feed(5, Request("GetServerInfo", 1) + c.bytes, 4096);
        // What follows in the same stream is not read out of step.
        Feed(5, Request("GetServerInfo", 2));
        // The good request in front of the broken bytes is still dispatched; the one after them is
        // not.
        EXPECT_EQ(Seqs("GetServerInfo"), (std::vector<unsigned int>{1})) << c.what;
        EXPECT_TRUE(logs.Contains("broken packet stream, connid:5")) << c.what;
    }
    // The connection's close and a new accept of its id start afresh.
    server->PostClose(5);
    // PostClose only notes the close; the teardown happens here, and the id can then be accepted
    // anew.
    server->DealWithDisConnect();
    server->Accept(5);
    log->Clear();
    Feed(5, Request("GetServerInfo", 3));
    EXPECT_EQ(Seqs("GetServerInfo"), (std::vector<unsigned int>{3}));
}

TEST_F(Reassembly, PacketsLeftAtTheBudgetGoOnWithoutNewBytes)
{
    // Every clock reading is a second later: the 2 s budget ends after a
    // packet or two.
    ServiceClock::SetSource(&SteppingClock);
    std::string many;
    for (unsigned int seq = 1; seq <= 10; ++seq)
        many += Request("GetServerInfo", seq);
    Feed(5, many);
    size_t first = Seqs("GetServerInfo").size();
    // How many packets fit depends on how often the clock is read for each, so only the bounds are
    // checked: some progress, but not all ten.
    EXPECT_GE(first, 1u);
    EXPECT_LT(first, 10u);
    // No bytes are fed here, so the remaining packets can only come from the cache. The 20 passes
    // are a bound that turns a standstill into a failure, not an endless loop.
    for (int pass = 0; pass < 20 && Seqs("GetServerInfo").size() < 10; ++pass)
        server->DealWithPending();
    std::vector<unsigned int> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(Seqs("GetServerInfo"), expected);
}

TEST_F(Reassembly, ASecondAcceptEmptiesTheCache)
{
    std::string request = Request("GetServerInfo", 1);
    Feed(5, request.substr(0, 30));
    server->Accept(5);
    // The first 30 bytes went with the old cache, so this tail must not be joined to them. Nor may
    // it hold up the whole request that follows.
    Feed(5, request.substr(30));
    EXPECT_TRUE(Seqs("GetServerInfo").empty());
    Feed(5, Request("GetServerInfo", 2));
    EXPECT_EQ(Seqs("GetServerInfo"), (std::vector<unsigned int>{2}));
}

TEST_F(Reassembly, CloseTearsDownRequestsMediaCacheThenSessions)
{
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "operator");
    std::string token = server->Tokens()->GetToken();
    // Ties the token to connection 5 with login id 42, the id the SDK logout must name below.
    ASSERT_EQ(server->Users()->AddUser(token, 5, &login, 42), 0);
    Feed(5, Request("GetServerInfo", 1, token));
    server->PostClose(5);
    // Cleared after PostClose, so the two calls found below were made by DealWithDisConnect.
    log->Clear();
    server->DealWithDisConnect();

    auto calls = log->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "some.CloseConnection");
    EXPECT_EQ(calls[1].operation, "one.CloseConnection");
    for (const auto& call : calls) {
        EXPECT_EQ(call.connid, 5);
        // Noted by the recorder at the moment of each call: both managers are told while the cache
        // still exists and before any SDK logout, so they can still use the connection's state.
        EXPECT_TRUE(call.cacheExisted) << call.operation;
        EXPECT_EQ(call.serverSdkCalls, 0u) << call.operation;
    }
    EXPECT_FALSE(server->HasCache(5));
    auto sdk = hostkit::CallRecorder::Calls();
    ASSERT_EQ(sdk.size(), 2u);
    EXPECT_EQ(sdk[0].name, "QdSvrLogout");
    EXPECT_EQ(sdk[0].id, 42);
    EXPECT_EQ(sdk[1].name, "QdSvrUnRegisterLogin");
    EXPECT_FALSE(server->Tokens()->ExistToken(token));
    EXPECT_TRUE(logs.Contains("after close Clinets:0"));

    log->Clear();
    // The id was not accepted again, so a valid request for it is only logged and reaches neither
    // manager.
    Feed(5, Request("GetServerInfo", 2));
    EXPECT_TRUE(log->Calls().empty());
    EXPECT_TRUE(logs.Contains("no found accept event or has been closed!"));
}

} // namespace
