// STUN mapping and hole punching on loopback against the simulated cloud:
// success with the exchange's ids, forged packets and answers, a silent
// STUN server and a device that never confirms.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "AppDevSession.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "OTP2PModule.h"
#include "PduWire.h"
#include "UdpMgr.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

const char* kDevice = "WDX0123456789";

// A snapshot of the punching module and its two sockets. The defaults also describe a session that
// does not exist yet, so a false mapping alone does not tell whether mapping has finished or not
// begun.
struct ModuleState {
    bool mapping = false;
    bool failed = false;
    bool punched = false;
    int rounds = 0;
    uint16_t local[2] = {0, 0};
    StunAddress4 mapped[2] = {{0, 0}, {0, 0}};
    std::string peer;
    uint16_t peer_port = 0;
    int socket = -1;
    int sockets[2] = {-1, -1};
    uint32_t device_login = 0;
};

ModuleState state()
{
    ModuleState s;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    // The session and its module are read on the SDK's ground thread, which avoids racing with
    // their changes. The lambda writes to s by reference, so this relies on RunOnGround returning
    // only after it has run.
    resources->RunOnGround([&] {
        AppDevSession* session = resources->GetAppDevSession(std::string(kDevice));
        if (session == nullptr || session->P2PModule() == nullptr)
            return;
        OTP2PModule* m = session->P2PModule();
        s.mapping = m->is_udp_mapping();
        s.failed = m->is_udp_mapped_failed();
        s.punched = m->punched();
        s.rounds = m->punch_rounds();
        s.peer = m->peer_address();
        s.peer_port = m->peer_port();
        s.socket = m->punched_socket();
        s.device_login = session->DevLoginId();
        // Without a UDP manager the ports stay 0 and the sockets -1, while the fields above are
        // already filled in.
        if (m->udp_mgr() != nullptr) {
            for (int i = 0; i < 2; ++i) {
                s.local[i] = m->udp_mgr()->local_port[i];
                s.mapped[i] = m->udp_mgr()->mapped[i];
                s.sockets[i] = m->udp_mgr()->sock[i];
            }
        }
    });
    return s;
}

// Polls every 5 ms and checks once more after the limit, so a change during the last sleep still
// counts. Conditions that call state() take a fresh snapshot at each poll.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Opens a UDP socket on the given address with port 0, so the system picks a free port. It is
// non-blocking because the tests read it inside a polling condition. The caller closes it.
int udpOn(const std::string& address)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    bind(fd, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
    return fd;
}

// Takes the address and port in host byte order and converts both, so 0x7F000001 means 127.0.0.1.
void sendTo(int fd, const std::string& bytes, uint32_t ip, uint16_t port)
{
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ip);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}

// A punch packet is three 4-byte words: type, device login id and app login id. In these tests 256
// is the request, 257 the answer to it and 258 the success that can end the punching.
std::string punch(uint32_t type, uint32_t device, uint32_t app)
{
    std::string p(12, '\0');
    cloudsim::PutU32(p, type);
    cloudsim::PutU32(p, device);
    cloudsim::PutU32(p, app);
    return p;
}

class Punching : public ::testing::Test {
protected:
    // Starts the cloud and the SDK, then opens the session with a first command. The hook runs
    // between the two, so a changed STUN mode or device behaviour is in place before mapping and
    // punching begin.
    void Begin(const std::function<void(CloudWorld&)>& before_session = nullptr)
    {
        cloud_test::WorldOptions o;
        o.divisor = 20;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        ASSERT_NE(world->StartSdk(), nullptr);
        if (before_session)
            before_session(*world);
        ASSERT_TRUE(world->SendUntilAccepted(CloudWorld::Command(kDevice, "cmd_get_stream_info", "\"channel_id\":2"),
                                             5000ms));
    }
    uint32_t appLogin() { return world->cloud.gateway.AppLoginId(-1); }

    std::unique_ptr<CloudWorld> world;
};

// There is no address translation on loopback, so each mapped port must equal the local one and
// the mapped address must be 127.0.0.1. Either socket may win the punch, which is why the checks
// on the socket and on the peer seen by the device accept both.
TEST_F(Punching, MapsBothSocketsAndPunchesThroughToTheDevice)
{
    Begin();
    ASSERT_TRUE(waitUntil([] { return state().punched; }, 3000ms));
    ModuleState s = state();
    EXPECT_FALSE(s.mapping);
    EXPECT_FALSE(s.failed);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.mapped[i].port, s.local[i]) << i;
        EXPECT_EQ(s.mapped[i].addr, 0x7F000001u) << i;
    }
    EXPECT_EQ(s.peer, world->address);
    EXPECT_TRUE(s.socket == s.sockets[0] || s.socket == s.sockets[1]);
    ASSERT_TRUE(world->device->Punched());
    std::string peer = world->device->PunchedPeer();
    EXPECT_TRUE(peer == "127.0.0.1:" + std::to_string(s.local[0]) || peer == "127.0.0.1:" + std::to_string(s.local[1]))
        << peer;
}

TEST_F(Punching, ASilentStunServerEndsTheMappingAfter21Intervals)
{
    // The clock starts before the world does, so the measured time includes the start-up. Only a
    // lower bound is therefore checked: 21 * 700 / 20 = 735 ms, with some slack down to 690.
    auto start = std::chrono::steady_clock::now();
    Begin([](CloudWorld& w) { w.cloud.stun.SetMode(cloudsim::StunService::SILENT); });
    ASSERT_TRUE(waitUntil([] { return state().failed; }, 3000ms));
    auto took = std::chrono::steady_clock::now() - start;
    // 21 intervals of 700 ms, twenty times faster.
    EXPECT_GE(took, 690ms);
    EXPECT_FALSE(state().mapping);
    // Requests are counted by source port, which separates the SDK's two sockets from each other
    // and from the device's own requests.
    std::map<uint16_t, int> byPort;
    for (const cloudsim::StunRequestSeen& seen : world->cloud.stun.Seen())
        byPort[seen.port]++;
    // The device's own mapping asked first, from its two sockets.
    EXPECT_EQ(byPort[state().local[0]], 22);
    EXPECT_EQ(byPort[state().local[1]], 0);
    // Allows time for a late command to reach the device. After a failed mapping it must not get
    // 0x20000001, and no punch may succeed.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(world->device->Count(0x20000001), 0);
    EXPECT_FALSE(state().punched);
}

// Tries two wrong answers in turn: one from the server with an id that was not asked for, and one
// with the right id from a different port. Both must leave the mapping running, so that a proper
// answer can still complete it.
TEST_F(Punching, StunAnswersCountOnlyFromTheServerForARequestSent)
{
    Begin([](CloudWorld& w) { w.cloud.stun.SetMode(cloudsim::StunService::WRONG_ID); });
    ASSERT_TRUE(waitUntil([&] { return world->cloud.stun.Requests() >= 2; }, 2000ms));
    // The right id from another port of the server's address.
    world->cloud.stun.SetMode(cloudsim::StunService::SILENT);
    int forger = udpOn(world->address);
    for (const cloudsim::StunRequestSeen& seen : world->cloud.stun.Seen())
        sendTo(forger, cloudsim::StunService::Answer(seen.id, 0x01020304, 4444), seen.ip, seen.port);
    std::this_thread::sleep_for(100ms);
    ModuleState s = state();
    EXPECT_TRUE(s.mapping);
    EXPECT_EQ(s.mapped[0].port, 0);
    EXPECT_EQ(s.mapped[0].addr, 0u);
    close(forger);
    world->cloud.stun.SetMode(cloudsim::StunService::ANSWER);
    // Mapping was seen running just before, so its end here means that the repeated request was
    // answered, not that the session had not begun.
    ASSERT_TRUE(waitUntil([] { return !state().mapping; }, 2000ms));
    EXPECT_FALSE(state().failed);
    EXPECT_EQ(state().mapped[0].port, state().local[0]);
}

// The device itself does not punch here, so the packets sent below are the ones that decide. A
// success counts when its sender has the announced address, has asked with the exchange's ids and
// repeats both ids.
TEST_F(Punching, OnlyASuccessWithTheExchangesIdsFromTheDevicesAddressCounts)
{
    Begin([](CloudWorld& w) { w.device->SetPunching(false); });
    // The snapshot below supplies the ports and the device login id for the packets, so it is
    // taken only after punching has begun.
    ASSERT_TRUE(waitUntil([&] { return world->device->Count(0x20000001) >= 1 && state().rounds >= 1; }, 3000ms));
    ModuleState s = state();
    uint32_t app = appLogin();
    // The device announced only the world's address; the stranger is on
    // another one, the neighbour on the device's address but another port.
    int stranger = udpOn("127.0.0.1");
    int neighbour = udpOn(world->address);
    uint32_t deviceAddress = ntohl(inet_addr(world->address.c_str()));
    // A request is answered as a punch on the socket it came in on.
    sendTo(stranger, punch(256, 11, 22), 0x7F000001, s.local[1]);
    std::string reply;
    ASSERT_TRUE(waitUntil([&] {
        char buffer[64];
        // recv returns -1 while nothing has arrived, so the condition simply tries again at the
        // next poll.
        ssize_t n = recv(stranger, buffer, sizeof buffer, 0);
        if (n > 0)
            reply.assign(buffer, static_cast<size_t>(n));
        return !reply.empty();
    }, 1000ms));
    EXPECT_EQ(reply, punch(257, 11, 22));
    // Right ids from senders the device never announced: the neighbour before
    // it asks, the stranger even after it asked. The two sockets are read in
    // no fixed order, so the neighbour asks only once its successes were seen.
    for (int i = 0; i < 2; ++i)
        sendTo(neighbour, punch(258, s.device_login, app), deviceAddress, s.local[i]);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(state().punched) << state().peer;
    // Now both senders have asked with the right ids. What still rules out the stranger is its
    // address, while the neighbour is left with only its ids to be judged by.
    sendTo(stranger, punch(256, s.device_login, app), 0x7F000001, s.local[0]);
    sendTo(neighbour, punch(256, s.device_login, app), deviceAddress, s.local[0]);
    for (int i = 0; i < 2; ++i)
        sendTo(stranger, punch(258, s.device_login, app), 0x7F000001, s.local[i]);
    // Wrong ids from a sender that asked with the right ones.
    for (uint32_t device : {s.device_login + 1, s.device_login}) {
        for (uint32_t application : {app + 1, app}) {
            if (device == s.device_login && application == app)
                continue;
            for (int i = 0; i < 2; ++i)
                sendTo(neighbour, punch(258, device, application), deviceAddress, s.local[i]);
        }
    }
    // That nothing happens cannot be waited for as a condition, so the packets get a fixed time to
    // be read.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(state().punched) << state().peer;
    // The neighbour reached us from the device's address with this
    // exchange's request, as a device behind a NAT that maps per destination.
    sendTo(neighbour, punch(258, s.device_login, app), deviceAddress, s.local[0]);
    ASSERT_TRUE(waitUntil([] { return state().punched; }, 1000ms));
    EXPECT_EQ(state().peer, world->address);
    // The success went to the first port, so the first socket must be the one kept for the
    // connection.
    EXPECT_EQ(state().socket, s.sockets[0]);
    close(stranger);
    close(neighbour);
}

TEST_F(Punching, WithoutConfirmationPunchingEndsAfterThirtyRoundsAndResendsTheRecordOnce)
{
    Begin([](CloudWorld& w) { w.device->SetPunching(false); });
    ASSERT_TRUE(waitUntil([] { return state().rounds >= 30; }, 3000ms));
    // The pause lets a thirty-first round appear if the limit does not hold; the exact count is
    // checked only after it.
    std::this_thread::sleep_for(150ms);
    ModuleState s = state();
    EXPECT_EQ(s.rounds, 30);
    EXPECT_FALSE(s.punched);
    int resent = 0;
    // The && binds tighter than the ?:, so a command adds 1 only if both its number and its 40
    // bytes of data match. Other commands with the same number but another size are not counted.
    for (const cloudsim::DeviceCommand& c : world->device->Commands())
        resent += c.cmd == 0x20000024 && c.data.size() == 40 ? 1 : 0;
    EXPECT_EQ(resent, 1);
}

}  // namespace
