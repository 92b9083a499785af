// Hole punching through real NAT: run inside the app's network namespace by
// testing/cloudnat/run-nat-tests.sh, which builds the namespaces (app and
// device each behind a masquerading router, the cloud public) and starts
// the simulated cloud and device in them. Alone, every test skips.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppDevSession.h"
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
};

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

class CloudNat : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scene(s))
            GTEST_SKIP() << "runs only inside the namespaces of testing/cloudnat/run-nat-tests.sh";
        CloudClock::SetDivisor(5);
        sdk = TarvellSdkInterface::GetSdkImpl();
        sdk->SdkInit(&handler);
        sdk->LoginPlatform("wardex", s.region.c_str(), 9988);
        ASSERT_TRUE(handler.WaitForPush({"\"type\":\"login\",\"code\":0"}, 10000ms));
        std::string command = "{\"device_id\":\"" + s.device +
                              "\", \"dev_username\": \"admin\",\"dev_passwd\":\"admin\",\"cmd\":\"cmd_get_stream_info\", "
                              "\"channel_id\":2}";
        ASSERT_TRUE(waitUntil([&] { return sdk->SendCommAsyncRequest(s.device.c_str(), command.c_str()) == 0; }, 10000ms));
        resources = GlobalResourceSingleton::GetInstance();
    }
    void TearDown() override
    {
        if (resources != nullptr)
            resources->RunOnGround([this] { delete udt; });
        TarvellSdkInterface::DestroySdkImpl();
        CloudClock::SetDivisor(1);
    }
    template <typename T>
    T Ask(const std::function<T(AppDevSession*, OTP2PModule*)>& question)
    {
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
    EXPECT_EQ(Mapped(0), s.app_public);
    EXPECT_EQ(Mapped(1), s.app_public);
    ASSERT_TRUE(waitUntil([&] { return Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }); },
                          10000ms));
    EXPECT_EQ(Ask<std::string>([](AppDevSession*, OTP2PModule* m) { return m->peer_address(); }), s.device_public);
    resources->RunOnGround([this] {
        AppDevSession* session = resources->GetAppDevSession(s.device);
        OTP2PModule* m = session->P2PModule();
        AppSubSessionReq r = {resources->AppLoginId(), 1, 1, 1};
        udt = new UdtConnection(s.device, session->DevLoginId(), 1, m->peer_address(), m->peer_port(),
                                m->punched_socket(), &r);
    });
    std::ifstream file(s.clip, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string clip = bytes.str();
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
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Ask<int>([](AppDevSession*, OTP2PModule* m) { return m->punch_rounds(); }), 30);
    EXPECT_FALSE(Ask<bool>([](AppDevSession*, OTP2PModule* m) { return m->punched(); }));
}

}  // namespace
