// PDU framing and builders, the hash, the address helpers, the push texts
// and the signal: byte and text tables.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "JsonAbout.h"
#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "RSHash.h"
#include "RqCloudProtocol.h"
#include "RqCommonProtocol.h"
#include "RqSmartdevAppDevProtocol.h"
#include "sigslot/has_slots.h"
#include "sigslot/signal2.h"

namespace {

// Pins the bytes and texts the cloud code produces. Tests built on the fixture run builders and
// parsers on the ground of a singleton made for that test; a PDU either lands in a buffer the test
// holds or is emitted on the send signal, where a catcher copies it and picks the send result. The
// expected bytes depend on the message id counter, so the number and order of calls before a
// builder matter. The hash, address, push text and signal tests need no singleton and run plainly
// on the test's own thread.
std::string bytes(const talk_base::ByteBuffer& b) { return std::string(b.Data(), b.Length()); }

std::string hex(const std::string& s)
{
    // Each byte becomes two digits and a space, so expected strings end in a space too.
    std::string out;
    // Two digits, the space and the terminator fill it exactly. The loop reads unsigned char
    // because a negative char would be widened and print as ffffff80, which does not fit.
    char one[4];
    for (unsigned char c : s) {
        snprintf(one, sizeof one, "%02x ", c);
        out += one;
    }
    return out;
}

// Catches what the request builders emit on the send signal.
class Catcher : public sigslot::has_slots {
public:
    // The second argument is a reference, which is how a slot returns the send result to the
    // emitter. The PDU is recorded before the result is set, so a refused send still shows up in
    // sent.
    void Take(const talk_base::ByteBuffer* pdu, int& result)
    {
        sent.push_back(bytes(*pdu));
        result = answer;
    }
    std::vector<std::string> sent;
    int answer = 0;
};

// Every test gets a singleton created in SetUp and destroyed in TearDown, so message ids count
// from 0 again. The tests capture locals by reference and read them right after onGround, which
// relies on RunOnGround returning only once the work has run.
class CloudProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources = GlobalResourceSingleton::GetInstance();
        resources->RunOnGround([this] { resources->_send_signal.connect(&catcher, &Catcher::Take); });
    }
    void TearDown() override
    {
        // Must come before DestroyInstance: the ground is still needed to run it, and the signal
        // is single-threaded, so slots are dropped on the thread that emits.
        resources->RunOnGround([this] { catcher.disconnect_all(); });
        GlobalResourceSingleton::DestroyInstance();
    }
    // Builders run on the ground, where the message ids and the signal live.
    void onGround(const std::function<void()>& work) { resources->RunOnGround(work); }

    GlobalResourceSingleton* resources = nullptr;
    Catcher catcher;
};

TEST_F(CloudProtocol, HeartbeatIsTheBareHeaderWithTheNextSequenceNumber)
{
    std::string first, second;
    // Using up 0x1233 ids (0 to 0x1232) makes the next one 0x1233, whose two different bytes show
    // the little-endian order at offset 12: 33 12.
    onGround([&] {
        for (int i = 0; i < 0x1233; ++i)
            resources->GetMessageId();
        talk_base::ByteBuffer pdu;
        RqCloudProtocol::GenerateHeartbeatReqBuf(pdu);
        first = bytes(pdu);
        // The same buffer is passed again and the result is still 16 bytes, so the builder
        // replaces old content instead of appending.
        RqCloudProtocol::GenerateHeartbeatReqBuf(pdu);
        second = bytes(pdu);
    });
    EXPECT_EQ(hex(first), "10 00 00 00 01 00 34 12 07 00 01 07 33 12 00 00 ");
    EXPECT_EQ(hex(second), "10 00 00 00 01 00 34 12 07 00 01 07 34 12 00 00 ");
}

TEST_F(CloudProtocol, SequenceNumbersWrapAfter65535)
{
    std::vector<unsigned> ids;
    onGround([&] {
        // Calls 0 and 1 give 0 and 1, calls 65534 and 65535 give the same numbers, and call 65536
        // wraps to 0.
        for (int i = 0; i < 65537; ++i) {
            unsigned id = resources->GetMessageId();
            if (i < 2 || i >= 65534)
                ids.push_back(id);
        }
    });
    EXPECT_EQ(ids, (std::vector<unsigned>{0, 1, 65534, 65535, 0}));
}

TEST_F(CloudProtocol, RegionQueryAndLoginShareServiceAndCommand)
{
    PduHeader_t header;
    // The arguments land as sequence number 7 at offset 12, total length 16 at offset 0, service 1
    // at offset 8 and command 261 (0x0105, sent as 05 01) at offset 10.
    RqCommonProtocol::GeneratePduHeader(&header, 7, 16, 1, 261);
    std::string region(reinterpret_cast<const char*>(&header), sizeof header);
    EXPECT_EQ(hex(region), "10 00 00 00 01 00 34 12 01 00 05 01 07 00 00 00 ");

    resources->SetPlatformUser("wardex");
    std::string login;
    onGround([&] {
        RqCloudProtocol protocol;
        talk_base::ByteBuffer pdu;
        // A failing ASSERT leaves just this lambda; login then stays empty and the size check
        // after it ends the test before any substr.
        ASSERT_EQ(protocol.GenerateLoginReqBuf(pdu), 0);
        login = bytes(pdu);
    });
    ASSERT_GT(login.size(), 16u);
    uint32_t length = 0;
    memcpy(&length, login.data(), 4);
    EXPECT_EQ(length, login.size());
    // Compares offsets 4 to 11, leaving out the length and the sequence number, which differ from
    // the region query.
    EXPECT_EQ(hex(login.substr(4, 8)), "01 00 34 12 01 00 05 01 ");
    RQ::Cloud::RQLoginReq request;
    ASSERT_TRUE(request.ParseFromString(login.substr(16)));
    EXPECT_EQ(request.user_name(), "wardex");
    EXPECT_EQ(request.client_role(), RQ::BaseDefine::CLIENT_ROLE_APP);
    EXPECT_EQ(request.client_version(), "2016.10.10");
}

TEST_F(CloudProtocol, TransparentRequestTakesTwoMessageIds)
{
    int result = -1;
    onGround([&] {
        for (int i = 0; i < 41; ++i)
            resources->GetMessageId();
        // Ids 0 to 40 are used up, so the envelope takes 41 and the header 42.
        resources->SetAppLoginId(77);
        result = RqSmartdevAppDevProtocol::SmartdevSendAsyncReq("WDX0123456789", 33, "{\"x\":1}");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(catcher.sent.size(), 1u);
    const std::string& pdu = catcher.sent[0];
    ASSERT_GE(pdu.size(), 16u);
    EXPECT_EQ(static_cast<unsigned char>(pdu[12]), 42);  // seq_num n + 1
    RQ::BaseDefine::TransmitMsgHeader envelope;
    ASSERT_TRUE(envelope.ParseFromString(pdu.substr(16)));
    EXPECT_EQ(envelope.msg_id(), 41u);  // msg_id n
    EXPECT_EQ(envelope.from_clientid(), 77u);
    EXPECT_FALSE(envelope.has_to_clientid());
    EXPECT_EQ(envelope.user_name(), "WDX0123456789");
    EXPECT_EQ(envelope.cmd_id(), 33u);
    EXPECT_EQ(envelope.to_client_role(), 1u);
    EXPECT_EQ(envelope.msg_data(), "{\"x\":1}");
    // Looks at the lowest length byte alone, which equals the size as long as the PDU stays under
    // 256 bytes.
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(pdu[0])), pdu.size());
}

TEST_F(CloudProtocol, NotifyRequestNeedsBothMembersAndReportsTheRefusedSend)
{
    std::vector<int> results;
    onGround([&] {
        results.push_back(RqSmartdevAppDevProtocol::GetNotifyReq("{\"notify_type\":3,\"timestamp\":1700000000000}"));
        results.push_back(RqSmartdevAppDevProtocol::GetNotifyReq("{\"notify_type\":3}"));
        results.push_back(RqSmartdevAppDevProtocol::GetNotifyReq("not json"));
        // From here the catcher refuses. The fourth request is well formed, so it is emitted and
        // returns -1, while the second and third fail before emitting; hence four results but two
        // PDUs.
        catcher.answer = -1;
        results.push_back(RqSmartdevAppDevProtocol::GetNotifyReq("{\"notify_type\":1,\"timestamp\":5}"));
    });
    EXPECT_EQ(results, (std::vector<int>{0, -1, -1, -1}));
    ASSERT_EQ(catcher.sent.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(catcher.sent[0][10]), 1025 & 0xFF);
    RQ::BaseDefine::GetNotifyMsgReq request;
    ASSERT_TRUE(request.ParseFromString(catcher.sent[0].substr(16)));
    EXPECT_EQ(request.notify_type(), 3u);
    // The value does not fit 32 bits, so a narrowed timestamp would fail here.
    EXPECT_EQ(request.newly_timestamp(), 1700000000000ull);
}

TEST_F(CloudProtocol, LoginAnswerKeepsTheIdWhateverItsResult)
{
    RQ::Cloud::RQLoginRes answer;
    answer.set_client_id(4242);
    answer.set_result_code(3);
    std::string body = answer.SerializeAsString();
    RqCloudProtocol protocol;
    // Starts at a value neither parse is expected to return.
    int parsed = -2;
    onGround([&] {
        talk_base::ByteBuffer in(body.data(), body.size());
        parsed = protocol.ParseLoginResp(in);
    });
    // The return value tells whether the body parsed, not whether the login succeeded: code 3
    // gives 0 with logged_in false.
    EXPECT_EQ(parsed, 0);
    EXPECT_FALSE(protocol.logged_in);
    EXPECT_EQ(protocol.result_code, 3);
    EXPECT_EQ(resources->AppLoginId(), 4242u);

    // Three bytes with the continuation bit set form an unfinished varint, so protobuf rejects
    // them. The earlier result_code must survive the failed parse.
    talk_base::ByteBuffer garbage("\xff\xff\xff", 3);
    onGround([&] { parsed = protocol.ParseLoginResp(garbage); });
    EXPECT_EQ(parsed, -1);
    EXPECT_EQ(protocol.result_code, 3);
    EXPECT_EQ(RqCommonProtocol::GetTransmitMsgCmdId(garbage), -1);
}

TEST(CloudUtilities, RSHashTable)
{
    struct Case {
        const char* text;
        // The sign bit is masked off: -128 is 0xFFFFFF80, which becomes 0x7FFFFF80, or 2147483520.
        int hash;
    } cases[] = {{"", 0}, {"a", 97}, {"abc", 822160044}};
    for (const Case& c : cases)
        EXPECT_EQ(RSHash(c.text), c.hash) << c.text;
    // A byte above 0x7F enters as a negative number: h = 0 * a + (-128).
    EXPECT_EQ(RSHash("\x80"), static_cast<int>(static_cast<uint32_t>(-128) & 0x7FFFFFFF));
    // The literals are split because a hex escape swallows following hex digits, and the letter a
    // is one.
    EXPECT_NE(RSHash("\x80" "a"), RSHash("\x00" "a"));
}

TEST(CloudUtilities, IpAddressTable)
{
    // The first octet is the highest byte of the number, whatever the machine's byte order.
    EXPECT_EQ(IpAddress::char_to_ipaddr("10.0.0.1"), 0x0A000001u);
    EXPECT_EQ(IpAddress::char_to_ipaddr("192.168.1.2"), 0xC0A80102u);
    // The failure value is also the number of 255.255.255.255.
    EXPECT_EQ(IpAddress::char_to_ipaddr("not an address"), 0xFFFFFFFFu);
    EXPECT_EQ(IpAddress::ipaddr_to_str(0x0A000001u), "10.0.0.1");
    EXPECT_EQ(IpAddress::ipaddr_to_str(0xC0A80102u), "192.168.1.2");
    EXPECT_FALSE(IpAddress::is_ipv6("192.168.1.2"));
    EXPECT_TRUE(IpAddress::is_ipv6("::1"));
    EXPECT_FALSE(IpAddress::is_ipv6("no-such-host.invalid"));
    unsigned out = 12345;
    int r = IpAddress::get_localhost_addr_int32(out);
    // The outcome depends on the machine, so both are accepted, but a failure must leave out
    // untouched.
    EXPECT_TRUE(r == 0 || (r == -1 && out == 12345u));
}

TEST(CloudUtilities, PushTexts)
{
    struct Case {
        std::string built;
        const char* text;
    };
    // Takes a plain function pointer, so the lambdas in the table convert to it only while they
    // capture nothing.
    auto build = [](void (*fill)(std::string&)) {
        std::string out;
        fill(out);
        return out;
    };
    Case cases[] = {
        {build([](std::string& o) { JsonAbout::JsonPlatformStatus(o, 0); }), "{\"type\":\"login\",\"code\":0}"},
        {build([](std::string& o) { JsonAbout::JsonSessionStatus(o, "D1", 200); }),
         "{\"type\":\"session_status\",\"device_id\":\"D1\",\"code\":200}"},
        {build([](std::string& o) { JsonAbout::JsonStreamInfo(o, "D1", 2, 0, true, true, false); }),
         "{\"type\":\"stream_info\",\"device_id\":\"D1\",\"channel_id\":2,\"code\":0,\"HD\":1,\"BD\":1,\"fluent\":0}"},
        {build([](std::string& o) { JsonAbout::JsonLivePlayerStatus(o, "D1", 1, 0, 10); }),
         "{\"type\":\"live_playing_percent\",\"device_id\":\"D1\",\"channel_id\":1,\"code\":0,\"percent\":10}"},
        {build([](std::string& o) { JsonAbout::JsonRecordNullArray(o, "D1", -1); }),
         "{\"type\":\"cmd_start_record_search\",\"device_id\":\"D1\",\"channel_id\":0,\"code\":0,\"data\":[]}"},
        {build([](std::string& o) { JsonAbout::JsonRecordPlayerStatus(o, "D1", 3, 200, 0); }),
         "{\"type\":\"record_playing_percent\",\"device_id\":\"D1\",\"channel_id\":3,\"code\":200,\"percent\":0}"},
        {build([](std::string& o) { JsonAbout::JsonRecordSearchFailedStatus(o, "D1", 1, 200); }),
         "{\"type\":\"cmd_start_record_search\",\"device_id\":\"D1\",\"channel_id\":1,\"code\":200}"},
        {build([](std::string& o) { JsonAbout::JsonRecordFileEnd(o, "D1", 4); }),
         "{\"type\":\"file_end\",\"device_id\":\"D1\",\"channel_id\":4}"},
        {build([](std::string& o) { JsonAbout::JsonSessionStatus(o, "a\"b", 0); }),
         "{\"type\":\"session_status\",\"device_id\":\"a\\\"b\",\"code\":0}"},
    };
    // Texts are compared exactly, so member order and spacing count. The table also covers channel
    // -1 written as 0, flags written as 1 or 0, and an escaped quote in a device id.
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.text);
    // The builders append, so a caller reusing a string must clear it first.
    std::string held = "prefix";
    JsonAbout::JsonPlatformStatus(held, 0);
    EXPECT_EQ(held, "prefix{\"type\":\"login\",\"code\":0}");
}

struct Listener : public sigslot::has_slots {
    explicit Listener(std::vector<std::string>* l, const char* n) : log(l), name(n) {}
    void On(int a, int& b)
    {
        log->push_back(name + std::to_string(a));
        // The reference is shared by the slots of one emit, so their increments add up: two in the
        // first emit and one in the second make 3.
        b += 1;
    }
    std::vector<std::string>* log;
    std::string name;
};

TEST(CloudSignal, SlotsRunInOrderAndLeaveWithTheirHolder)
{
    std::vector<std::string> log;
    sigslot::signal2<int, int&> signal;
    Listener first(&log, "a");
    int calls = 0;
    {
        Listener second(&log, "b");
        signal.connect(&first, &Listener::On);
        signal.connect(&second, &Listener::On);
        signal(1, calls);
        EXPECT_EQ(signal.slot_count(), 2u);
    }
    // The second listener left scope, and its base destructor removed its slot, so only the first
    // one is called.
    signal(2, calls);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(calls, 3);
    {
        // A holder that outlives its signal has nothing left to disconnect.
        sigslot::signal2<int, int&> shortLived;
        shortLived.connect(&first, &Listener::On);
    }
    // Visits only the outer signal: the inner one removed itself from the holder's set when
    // destroyed, otherwise this would call through a dangling pointer.
    first.disconnect_all();
    signal(3, calls);
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace
