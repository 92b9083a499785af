// The server host as a client and an attacker meet it: a seeded database
// with two simulated devices, an operator "viewer" that holds rights on the
// first device's channel only, and a plain socket client that may be bound
// to any loopback address and sends whatever bytes it is given.
#pragma once

#include <ConfigStore.h>
#include <DeviceSim.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <Stowbase.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>
#include <qd/QdEnums.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace security_testing {

using wardex_testing::ReceivedPacket;

// One TCP connection from a chosen loopback address.
class RawClient {
public:
    RawClient() = default;
    ~RawClient() { Close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connect(int port, const std::string& from = "127.0.0.1")
    {
        Close();
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
            return false;
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == 0;
    }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        m_received.clear();
        m_closed = false;
    }
    bool Send(const std::string& bytes)
    {
        size_t sent = 0;
        while (m_fd >= 0 && sent < bytes.size()) {
            ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return sent == bytes.size();
    }
    bool SendEncoded(const wardex_testing::TarvelTestClient::Encoder& encode, int size = 1 << 16)
    {
        std::vector<char> buffer(static_cast<size_t>(size));
        int length = encode(buffer.data(), size);
        return length > 0 && Send(std::string(buffer.data(), static_cast<size_t>(length)));
    }
    // The next whole packet within ms milliseconds.
    bool NextPacket(ReceivedPacket* packet, int ms = 60000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!TakeBuffered(packet)) {
            if (m_closed || !ReadSome(deadline))
                return false;
        }
        return true;
    }
    // The next answer of that name, other packets skipped.
    bool Answer(const std::string& name, ReceivedPacket* packet, int ms = 60000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            if (left < 0 || !NextPacket(packet, left))
                return false;
            if (packet->document && packet->Name() == name)
                return true;
        }
    }
    // True once the server closed the connection, within ms milliseconds.
    bool WaitClosed(int ms)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_closed && ReadSome(deadline)) {
        }
        return m_closed;
    }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left < 0 || m_fd < 0)
            return false;
        pollfd wait{m_fd, POLLIN, 0};
        if (poll(&wait, 1, left) <= 0)
            return false;
        char bytes[65536];
        ssize_t n = recv(m_fd, bytes, sizeof(bytes), 0);
        if (n <= 0) {
            m_closed = true;
            return true;
        }
        m_received.append(bytes, static_cast<size_t>(n));
        return true;
    }
    bool TakeBuffered(ReceivedPacket* packet)
    {
        int available = static_cast<int>(m_received.size());
        int headerLength = tarvelprotocol::GetHttpLength(m_received.data(), available);
        int packetLength = tarvelprotocol::GetHttpPacketLength(m_received.data(), available);
        if (headerLength <= 0 || packetLength <= 0)
            return false;
        packet->contentType = tarvelprotocol::GetContentType(m_received.data(), packetLength);
        packet->header = m_received.substr(0, static_cast<size_t>(headerLength));
        packet->body = m_received.substr(static_cast<size_t>(headerLength),
                                         static_cast<size_t>(packetLength - headerLength));
        packet->document.reset();
        if (packet->contentType == tarvelprotocol::kContentTypeXml)
            packet->document.reset(tarvelprotocol::Decode(packet->body.c_str()));
        m_received.erase(0, static_cast<size_t>(packetLength));
        return true;
    }

    int m_fd = -1;
    std::string m_received;
    bool m_closed = false;
};

struct LoginAnswer {
    int code = -100; // -100: no answer
    std::string token;
};

inline LoginAnswer Login(RawClient& client, const std::string& user, const std::string& password, int ms = 60000)
{
    __tagQdDeviceParam login;
    qd::zeroFill(login);
    qd::writeText(login.userName, user);
    qd::writeText(login.password, password);
    LoginAnswer answer;
    if (!client.SendEncoded(
            [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }))
        return answer;
    ReceivedPacket packet;
    if (!client.Answer("Login", &packet, ms))
        return answer;
    int status = -1;
    answer.token = tarvelprotocol::GetLoginRespTokenDecode(packet.document.get(), &answer.code, &status);
    return answer;
}

class SecurityWorld : public ::testing::Test {
protected:
    static constexpr const char* kViewer = "viewer";
    static constexpr const char* kViewerPassword = "viewer-pass-1";

    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready()) << "no test database (is the mariadb fixture running?)";
        m_device.Settings().syntheticFrameSize = 2000;
        ASSERT_TRUE(m_device.Start());
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--devices", "2"};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        const auto& s = m_database.settings();
        stowbase::DB_CONNECTION_PROPERTY property(s.host, static_cast<int>(s.port), s.user, s.password,
                                                  m_database.name(), 5, 10, true, true);
        ASSERT_EQ(stowbase::Stowbase::Initialize(property), 1);
        m_stowbase = true;

        std::vector<__tagQdDeviceParam> devices;
        std::vector<__tagQdChannelParam> channels;
        ASSERT_TRUE(sharedata::ConfigStore::devices(nullptr, devices));
        ASSERT_TRUE(sharedata::ConfigStore::channels(nullptr, channels));
        for (const auto& device : devices) {
            bool own = device.port == m_device.Port();
            (own ? m_ownDevice : m_otherDevice) = qd::readText(device.guid);
        }
        for (const auto& channel : channels) {
            std::string device = qd::readText(channel.deviceGuid);
            (device == m_ownDevice ? m_ownChannel : m_otherChannel) = qd::readText(channel.guid);
        }
        ASSERT_FALSE(m_ownChannel.empty() || m_otherChannel.empty());
        AddViewer();
    }
    void TearDown() override
    {
        if (m_stowbase)
            stowbase::Stowbase::Cleanup();
    }

    // An operator with live and playback rights on the first device's channel.
    void AddViewer()
    {
        __tagQdUserInfo user;
        qd::zeroFill(user);
        qd::writeText(user.guid, "7A0E0000-0000-4000-8000-00000000A11E");
        qd::writeText(user.userName, kViewer);
        qd::writeText(user.password, kViewerPassword);
        user.userType = QD_USER_OPERATOR;
        qd::writeText(user.rights.userGuid, qd::readText(user.guid));
        user.rights.ViewLive = user.rights.ViewBrowse = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &user, 1), 0);
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.guid, "7A0E0000-0000-4000-8000-0000000041C7");
        qd::writeText(rights.userGuid, qd::readText(user.guid));
        qd::writeText(rights.channelGuid, m_ownChannel);
        rights.Access = rights.VideoLive = rights.VideoBrowse = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeChannelRights(dev_req_add_channel_rights, &rights, 1), 0);
    }

    // A client logged in from the given address; its token.
    std::string LoggedIn(RawClient& client, const std::string& user, const std::string& password,
                         const std::string& from = "127.0.0.1")
    {
        EXPECT_TRUE(client.Connect(m_server.Port(), from));
        LoginAnswer answer = Login(client, user, password);
        EXPECT_EQ(answer.code, 0) << user;
        return answer.token;
    }

    testing_support::ScratchDatabase m_database;
    devicesim::DeviceSim m_device;
    wardex_testing::ServerProcess m_server;
    bool m_stowbase = false;
    std::string m_ownDevice;
    std::string m_otherDevice;
    std::string m_ownChannel;
    std::string m_otherChannel;
};

} // namespace security_testing
