// A session token opens the server only from the address that logged in
// and only while its session lives.
#include "SecurityWorld.h"

namespace {

using security_testing::RawClient;
using security_testing::ReceivedPacket;
using security_testing::SecurityWorld;

using TokenBindingTest = SecurityWorld;

// The device list's result with the token on this connection; -100 when
// no answer came.
int DeviceListResult(RawClient& client, const std::string& token, unsigned int seq)
{
    EXPECT_TRUE(client.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetAllDeviceListReqEncode("127.0.0.1", token, seq, b, n); }));
    ReceivedPacket answer;
    return client.Answer("GetAllDeviceList", &answer) ? answer.Result() : -100;
}

// Whether a live request with the token brings a frame within a second.
bool LiveFrames(RawClient& client, const std::string& token, const std::string& channel)
{
    EXPECT_TRUE(client.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, channel, 0, "127.0.0.1", 7, b, n);
    }));
    ReceivedPacket packet;
    while (client.NextPacket(&packet, 1000)) {
        if (packet.contentType.find("video/h264") != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(TokenBindingTest, TokenFromAnotherAddressGetsNothing)
{
    RawClient owner;
    std::string token = LoggedIn(owner, "admin", m_server.Password());
    ASSERT_FALSE(token.empty());

    RawClient sameAddress;
    ASSERT_TRUE(sameAddress.Connect(m_server.Port(), "127.0.0.1"));
    EXPECT_EQ(DeviceListResult(sameAddress, token, 2), 0);

    RawClient thief;
    ASSERT_TRUE(thief.Connect(m_server.Port(), "127.0.0.2"));
    EXPECT_EQ(DeviceListResult(thief, token, 3), 1);
    EXPECT_FALSE(LiveFrames(thief, token, m_ownChannel));
    // Its Logout ends nothing.
    ASSERT_TRUE(thief.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLogoutReqEncode("127.0.0.1", token, 8, b, n); }));
    ReceivedPacket answer;
    ASSERT_TRUE(thief.Answer("Logout", &answer));
    EXPECT_EQ(DeviceListResult(owner, token, 4), 0);
    EXPECT_NE(m_server.Output().find("token of another address refused"), std::string::npos);
}

TEST_F(TokenBindingTest, TokenEndsWithItsSession)
{
    std::string token;
    {
        RawClient owner;
        token = LoggedIn(owner, "admin", m_server.Password());
        ASSERT_FALSE(token.empty());
    }
    // The close of the only connection ends the session; give the server
    // its turn, then the token opens nothing even from the same address.
    RawClient later;
    ASSERT_TRUE(later.Connect(m_server.Port(), "127.0.0.1"));
    int result = 0;
    for (int i = 0; i < 50 && result == 0; ++i) {
        result = DeviceListResult(later, token, static_cast<unsigned int>(10 + i));
        if (result == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 1);
}

} // namespace
