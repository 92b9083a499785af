// Hole punching through real NAT: run inside the app's network namespace by
// testing/cloudnat/run-nat-tests.sh, which builds the namespaces (app and
// device each behind a masquerading router, the cloud public) and starts
// the simulated cloud and device in them. Alone, every test skips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppDevSession.h"
#include "CdUdpPunch.h"
#include "CloudClock.h"
#include "FramePacket.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "MediaHeader.h"
#include "OTP2PModule.h"
#include "RecordingHandler.h"
#include "TarvellSdkInterface.h"
#include "UdpMgr.h"
#include "UdtConnection.h"

namespace {

using namespace std::chrono_literals;

struct Scene {
    std::string scenario;
    std::string region;
    std::string device;
    std::string clip;
    std::string app_public;
    std::string device_public;
    std::string app_address;  // on the app's own side of its router
    std::string third_party;  // the path of a namespace that reaches app_address
};

std::string env(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// Only the scenario decides the result. The other variables may be unset and are then empty, so a
// test that needs one has to check it first.
bool scene(Scene& s)
{
    const char* scenario = getenv("WARDEX_NAT_SCENARIO");
    if (scenario == nullptr)
        return false;
    s.scenario = scenario;
    s.region = getenv("WARDEX_NAT_REGION") != nullptr ? getenv("WARDEX_NAT_REGION") : "";
    s.device = getenv("WARDEX_NAT_DEVICE") != nullptr ? getenv("WARDEX_NAT_DEVICE") : "";
    s.clip = getenv("WARDEX_NAT_CLIP") != nullptr ? getenv("WARDEX_NAT_CLIP") : "";
    s.app_public = getenv("WARDEX_NAT_APP_PUBLIC") != nullptr ? getenv("WARDEX_NAT_APP_PUBLIC") : "";
    s.device_public = getenv("WARDEX_NAT_DEVICE_PUBLIC") != nullptr ? getenv("WARDEX_NAT_DEVICE_PUBLIC") : "";
    s.third_party = env("WARDEX_NAT_THIRD_PARTY");
    s.app_address = env("WARDEX_NAT_APP_ADDRESS");
    return true;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

// A UDP socket in another network namespace: the namespace is a thread's
// own, so a helper thread enters it and the socket stays there.
int udpSocketIn(const std::string& netns)
{
    // Stays -1 if the path cannot be opened, setns is refused or no socket is made; the join below
    // ensures the thread has written it before the return.
    int fd = -1;
    std::thread([&] {
        int ns = open(netns.c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0)
            return;
        if (setns(ns, CLONE_NEWNET) == 0)
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        close(ns);
    }).join();
    return fd;
}

// ip and port are taken in host byte order and swapped here; the packet goes out as its bytes lie
// in memory, with the fields as the caller set them.
void sendTo(int fd, const CdUdpPunch& packet, uint32_t ip, uint16_t port)
{
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ip);
    sendto(fd, &packet, sizeof packet, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}

class CloudNat : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scene(s))
            GTEST_SKIP() << "runs only inside the namespaces of testing/cloudnat/run-nat-tests.sh";
        // Runs before SdkInit, so a derived fixture can lay its packet filter before the SDK sends
        // anything.
        BeforeSession();
        // A skip or a failed assertion in BeforeSession leaves only that function; without this
        // check the session would start all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Makes the SDK's time run five times faster. The setting is static and outlives the test,
        // so TearDown puts back 1.
        CloudClock::SetDivisor(5);
        sdk = TarvellSdkInterface::GetSdkImpl();
        sdk->SdkInit(&handler);
        sdk->LoginPlatform("wardex", s.region.c_str(), 9988);
        ASSERT_TRUE(handler.WaitForPush({"\"type\":\"login\",\"code\":0"}, 60000ms));
        std::string command = "{\"device_id\":\"" + s.device +
                              "\", \"dev_username\": \"admin\",\"dev_passwd\":\"admin\",\"cmd\":\"cmd_get_stream_info\", "
                              "\"channel_id\":2}";
        ASSERT_TRUE(waitUntil([&] { return sdk->SendCommAsyncRequest(s.device.c_str(), command.c_str()) == 0; }, 10000ms));
        resources = GlobalResourceSingleton::GetInstance();
    }
    void TearDown() override
    {
        // TearDown runs after a skip too, when resources is still null. The connection has to be
        // deleted before DestroySdkImpl, while RunOnGround can still do it.
        if (resources != nullptr)
            resources->RunOnGround([this] { delete udt; });
        TarvellSdkInterface::DestroySdkImpl();
        CloudClock::SetDivisor(1);
    }
    virtual void BeforeSession() {}
    template <typename T>
    T Ask(const std::function<T(AppDevSession*, OTP2PModule*)>& question)
    {
        // Without a session or module the question is not asked and T{} comes back: false, 0 or an
        // empty string. Callers that wait go on waiting, and MappingDone negates inside its
        // question so that a missing session does not count as done.
        T answer{};
        resources->RunOnGround([&] {
            AppDevSession* session = resources->GetAppDevSession(s.device);
            if (session != nullptr && session->P2PModule() != nullptr)
                answer = question(session, session->P2PModule());
        });
        return answer;
    }
    bool MappingDone()
    {
        // A failed mapping is not done either, so a waiting test runs into its limit instead of
        // going on.
        return Ask<bool>([](AppDevSession*, OTP2PModule* m) { return !m->is_udp_mapping() && !m->is_udp_mapped_failed(); });
    }
    std::string Mapped(int i)
    {
        return Ask<std::string>([i](AppDevSession*, OTP2PModule* m) {
            return IpAddress::ipaddr_to_str(m->udp_mgr()->mapped[i].addr);
        });
    }

    Scene s;
    cloud_test::RecordingHandler handler;
    TarvellSdkInterface* sdk = nullptr;
    GlobalResourceSingleton* resources = nullptr;
    UdtConnection* udt = nullptr;
};

TEST_F(CloudNat, BehindTwoConeNatsThePathIsPunchedAndCarriesTheClip)
{
    if (s.scenario != "cone")
        GTEST_SKIP() << "scenario " << s.scenario;
    ASSERT_TRUE(waitUntil([&] { return MappingDone(); }, 10000ms));
    // Both sockets have to show the router's public address; the app's own address here would mean
    // the packets were not translated.
    EXPECT_EQ(Mapped(0), s.app_public);
    EXPECT_EQ(Mapped(1), s.app_public);
    ASSERT_TRUE(waitUntil([&] { return Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }); },
                          10000ms));
    EXPECT_EQ(Ask<std::string>([](AppDevSession*, OTP2PModule* m) { return m->peer_address(); }), s.device_public);
    resources->RunOnGround([this] {
        AppDevSession* session = resources->GetAppDevSession(s.device);
        OTP2PModule* m = session->P2PModule();
        AppSubSessionReq r = {resources->AppLoginId(), 1, 1, 1};
        // Uses the punched socket itself: the opening in the routers belongs to its local port,
        // and a new socket would have a mapping of its own.
        udt = new UdtConnection(s.device, session->DevLoginId(), 1, m->peer_address(), m->peer_port(),
                                m->punched_socket(), &r);
    });
    std::ifstream file(s.clip, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string clip = bytes.str();
    // With an empty clip the size check and the comparison below could pass without any media.
    ASSERT_FALSE(clip.empty());
    EXPECT_TRUE(handler.WaitFor([&] { return handler.Payload().size() >= clip.size(); }, 20000ms))
        << handler.Payload().size() << " of " << clip.size();
    EXPECT_TRUE(handler.Payload() == clip);
}

TEST_F(CloudNat, PunchingFailsAfterThirtyRoundsWhenThePeersCannotReachEachOther)
{
    if (s.scenario != "symmetric" && s.scenario != "blocked")
        GTEST_SKIP() << "scenario " << s.scenario;
    ASSERT_TRUE(waitUntil([&] { return MappingDone(); }, 10000ms));
    EXPECT_EQ(Mapped(0), s.app_public);
    ASSERT_TRUE(waitUntil([&] { return Ask<int>([](AppDevSession*, OTP2PModule* m) { return m->punch_rounds(); }) >= 30; },
                          10000ms));
    // 0.3 s is 1.5 s of the SDK's time, which gives a thirty-first round the chance to show if
    // punching had not stopped.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Ask<int>([](AppDevSession*, OTP2PModule* m) { return m->punch_rounds(); }), 30);
    EXPECT_FALSE(Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }));
}

// A neighbour on the app's side reaches the app's sockets directly and knows
// the login ids (they are sequential). While the app's probes cannot reach
// the device, its forged success comes first; it must not become the peer.
class CloudNatThirdParty : public CloudNat {
protected:
    void BeforeSession() override
    {
        if (s.scenario != "cone")
            GTEST_SKIP() << "scenario " << s.scenario;
        ASSERT_FALSE(s.third_party.empty() || s.app_address.empty());
        // The rule is in force before the first probe, so no real success can arrive ahead of the
        // forged one.
        ASSERT_EQ(Hold(true), 0);
    }
    void TearDown() override
    {
        // Runs even after a skip or an early failure, so the rule does not stay for the next test;
        // the result is ignored because the table may be gone already.
        Hold(false);
        CloudNat::TearDown();
    }
    // Holds back everything the app sends to the device's public address.
    int Hold(bool on)
    {
        // The table is the test's own, so deleting it removes its chain and rule and touches no
        // other. Only UDP to the device's public address is dropped; traffic to other addresses,
        // the cloud's among them, goes on. The result is 0 when nft succeeded.
        std::string command = on ? "nft 'add table ip wardex_hold; add chain ip wardex_hold out "
                                   "{ type filter hook output priority filter; policy accept; }; "
                                   "add rule ip wardex_hold out ip daddr " + s.device_public + " meta l4proto udp drop'"
                                 : "nft delete table ip wardex_hold 2>/dev/null";
        return system(command.c_str());
    }
};

TEST_F(CloudNatThirdParty, AForgedSuccessFromAnAddressNeverAnnouncedIsIgnored)
{
    ASSERT_TRUE(waitUntil([&] { return Ask<int>([](AppDevSession*, OTP2PModule* m) { return m->punch_rounds(); }) >= 1; },
                          10000ms));
    CdUdpPunch forged = {};
    forged.type = UDP_PUNCH_SUCCESS;
    uint32_t app_address = IpAddress::char_to_ipaddr(s.app_address.c_str());
    uint16_t app_ports[2] = {0, 0};
    resources->RunOnGround([&] {
        AppDevSession* session = resources->GetAppDevSession(s.device);
        OTP2PModule* m = session->P2PModule();
        // Both ids are the real ones, which leaves the sender's address as the sign that the
        // packet is forged.
        forged.device_login_id = session->DevLoginId();
        forged.app_login_id = resources->AppLoginId();
        app_ports[0] = m->udp_mgr()->local_port[0];
        app_ports[1] = m->udp_mgr()->local_port[1];
    });
    int forger = udpSocketIn(s.third_party);
    ASSERT_GE(forger, 0);
    for (uint16_t port : app_ports)
        sendTo(forger, forged, app_address, port);
    // Kept short: punching ends after thirty rounds, and the rule must be lifted while some are
    // left for the real path to open.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }))
        << "peer " << Ask<std::string>([](AppDevSession*, OTP2PModule* m) { return m->peer_address(); });
    close(forger);
    // From here the app's probes pass. That the path then opens to the real device shows the
    // forged packet did not end the punching either.
    ASSERT_EQ(Hold(false), 0);
    ASSERT_TRUE(waitUntil([&] { return Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }); },
                          10000ms));
    EXPECT_EQ(Ask<std::string>([](AppDevSession*, OTP2PModule* m) { return m->peer_address(); }), s.device_public);
}

}  // namespace
