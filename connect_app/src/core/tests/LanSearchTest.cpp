// The LAN device search: answers taken and replaced, the table as JSON, the
// request pacing, a taken port, and a real broadcast in a network namespace
// of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sched.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CloudWorld.h"
#include "LocalDeviceSearchSingleton.h"
#include "LocalSearchObj.h"
#include "LogCapture.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

// A UDP socket of the test on a loopback address.
class Udp {
public:
    explicit Udp(const std::string& address, uint16_t port = 0)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        bound = bind(fd, reinterpret_cast<struct sockaddr*>(&at), sizeof at) == 0;
    }
    ~Udp() { close(fd); }
    void SendTo(const std::string& text, uint16_t port, const char* address = "127.0.0.1")
    {
        struct sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address, &to.sin_addr);
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
    }
    int Drain()
    {
        char buffer[2048];
        int n = 0;
        while (recv(fd, buffer, sizeof buffer, 0) > 0)
            ++n;
        return n;
    }
    int fd;
    bool bound = false;
};

std::string devices()
{
    std::string out;
    TarvellSdkInterface::GetSdkImpl()->GetLocalDevices(out);
    return out;
}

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

class LanSearch : public ::testing::Test {
protected:
    void Begin(bool lan_search_device)
    {
        cloud_test::WorldOptions o;
        o.lan_search = lan_search_device;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        world->sdk = TarvellSdkInterface::GetSdkImpl();
        world->sdk->SdkInit(&world->handler);
    }
    uint16_t searchPort() { return LocalDeviceSearchSingleton::get_instance()->search_port(); }

    std::unique_ptr<CloudWorld> world;
};

TEST_F(LanSearch, AnswersAreKeptBySerialNumberTheLaterOneWins)
{
    Begin(false);
    cloud_test::LogCapture log;
    Udp a("127.0.0.21"), b("127.0.0.22");
    a.SendTo("{\"SerialNum\":\"CAM1\",\"DevPort\":7001,\"Other\":[1]}", searchPort());
    ASSERT_TRUE(waitUntil([] { return devices().find("CAM1") != std::string::npos; }, 2000ms));
    b.SendTo("{\"SerialNum\":\"CAM1\",\"DevPort\":7002}", searchPort());
    ASSERT_TRUE(waitUntil([] { return devices().find("7002") != std::string::npos; }, 2000ms));
    // Dropped: no JSON, no object, no integer port, a serial that is no text.
    for (const char* bad : {"not json", "[1,2]", "{\"SerialNum\":\"CAM2\",\"DevPort\":\"7003\"}",
                            "{\"SerialNum\":5,\"DevPort\":7004}", "{\"SerialNum\":\"CAM3\"}"})
        a.SendTo(bad, searchPort());
    // Kept under the empty serial number.
    a.SendTo("{\"DevPort\":7005}", searchPort());
    ASSERT_TRUE(waitUntil([] { return devices().find("7005") != std::string::npos; }, 2000ms));
    std::string held = "x";
    TarvellSdkInterface::GetSdkImpl()->GetLocalDevices(held);
    EXPECT_EQ(held, "x{\"devices\":[{\"device_id\":\"\",\"dev_local_ip\":\"127.0.0.21\",\"dev_local_port\":7005},"
                    "{\"device_id\":\"CAM1\",\"dev_local_ip\":\"127.0.0.22\",\"dev_local_port\":7002}]}");
    EXPECT_TRUE(log.Contains("parse json error!"));
    std::string ip;
    int port = 0;
    LocalDeviceSearchSingleton* search = LocalDeviceSearchSingleton::get_instance();
    EXPECT_EQ(search->get_local_tcp_conn_addr("CAM1", ip, port), 0);
    EXPECT_EQ(ip, "127.0.0.22");
    EXPECT_EQ(port, 7002);
    EXPECT_EQ(search->get_local_tcp_conn_addr("CAM9", ip, port), -1);
    EXPECT_EQ(search->delete_local_device("CAM1"), 0);
    EXPECT_EQ(search->get_local_tcp_conn_addr("CAM1", ip, port), -1);
}

TEST_F(LanSearch, RequestsPauseWhileAnswersKeepComing)
{
    // The device side of the search: the requests go to its address.
    cloud_test::WorldOptions o;
    o.device = false;
    o.divisor = 5;  // requests 600 ms apart
    world.reset(new CloudWorld(o));
    ASSERT_TRUE(world->Start());
    Udp listener(world->address, LAN_DEVICE_PORT);
    ASSERT_TRUE(listener.bound);
    world->sdk = TarvellSdkInterface::GetSdkImpl();
    world->sdk->SdkInit(&world->handler);
    ASSERT_TRUE(waitUntil([&] { return listener.Drain() > 0; }, 1000ms));
    // Every 3 s of the SDK's time while quiet.
    std::this_thread::sleep_for(1300ms);
    int quiet = listener.Drain();
    EXPECT_GE(quiet, 1);
    EXPECT_LE(quiet, 3);
    // An answer every second of its time: no request meanwhile.
    Udp answerer("127.0.0.23");
    for (int i = 0; i < 8; ++i) {
        answerer.SendTo("{\"SerialNum\":\"CAM4\",\"DevPort\":7006}", searchPort());
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(listener.Drain(), 0);
    ASSERT_TRUE(waitUntil([&] { return listener.Drain() > 0; }, 2000ms));
}

TEST_F(LanSearch, ATakenPortLeavesTheSearchWorkingFromAnother)
{
    // The port is the machine's: in a namespace of its own the test alone
    // decides who holds it; elsewhere another test's search may.
    if (unshare(CLONE_NEWNET) == 0) {
        ASSERT_EQ(system("ip link set lo up"), 0);
    }
    Udp holder("0.0.0.0", LAN_SEARCH_PORT);
    if (!holder.bound)
        GTEST_SKIP() << "port " << LAN_SEARCH_PORT << " is held elsewhere and cannot be taken for the test";
    Begin(true);
    EXPECT_NE(searchPort(), LAN_SEARCH_PORT);
    EXPECT_NE(searchPort(), 0);
    std::string expected = "{\"device_id\":\"WDX0123456789\",\"dev_local_ip\":\"" + world->address +
                           "\",\"dev_local_port\":" + std::to_string(world->device->MediaPort()) + "}";
    EXPECT_TRUE(waitUntil([&] { return devices().find(expected) != std::string::npos; }, 3000ms)) << devices();
}

TEST(LanBroadcast, ABroadcastOnLoopbackReachesADeviceListeningOnAnyAddress)
{
    // A network namespace of this process: the search's fixed ports are its
    // own here, and the broadcast reaches nothing else.
    if (unshare(CLONE_NEWNET) != 0)
        GTEST_SKIP() << "needs the right to make a network namespace (root or CAP_SYS_ADMIN): " << strerror(errno);
    ASSERT_EQ(system("ip link set lo up"), 0);
    cloud_test::WorldOptions o;
    o.lan_search = true;
    CloudWorld world(o);
    ASSERT_TRUE(world.Start());
    // Listening on any address, answering what the broadcast brings.
    cloudsim::DeviceConfig config = world.device->Config();
    world.device->Stop();
    config.address = "0.0.0.0";
    cloudsim::CloudDevice device(world.loop, config);
    ASSERT_TRUE(device.Start());
    cloud_test::WriteSettings("admin", "admin", "127.255.255.255");
    world.sdk = TarvellSdkInterface::GetSdkImpl();
    world.sdk->SdkInit(&world.handler);
    EXPECT_EQ(LocalDeviceSearchSingleton::get_instance()->search_port(), LAN_SEARCH_PORT);
    EXPECT_TRUE(waitUntil([&] { return devices().find("\"device_id\":\"WDX0123456789\",\"dev_local_ip\":\"127.0.0.1\"") !=
                                       std::string::npos; },
                          3000ms))
        << devices();
    world.StopSdk();
    device.Stop();
}

}  // namespace
