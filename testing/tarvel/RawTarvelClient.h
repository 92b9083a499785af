// One TCP connection to the forwarding service from a chosen loopback
// address, sending whatever bytes it is given and reading whole packets:
// the client an attacker writes, for the security tests and the login
// benchmark.
#pragma once

#include <TarvelProtocol/TarvelProtocol.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace wardex_testing {

// Received bytes collect in m_received and leave it as whole packets, so one read may serve
// several NextPacket calls and one packet may need several reads. A close by the peer is noticed
// only while reading: Closed() stays false until NextPacket, Answer or WaitClosed has run into it.
class RawTarvelClient {
public:
    RawTarvelClient() = default;
    ~RawTarvelClient() { Close(); }
    // The object owns its descriptor; a copy would close the same number a second time.
    RawTarvelClient(const RawTarvelClient&) = delete;
    RawTarvelClient& operator=(const RawTarvelClient&) = delete;

    // Starts by dropping the previous connection with its unread bytes, so one object can serve
    // several connections in turn. After a failure the socket stays in m_fd until the next
    // Connect, Close or the destructor releases it.
    bool Connect(int port, const std::string& from = "127.0.0.1")
    {
        Close();
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        int on = 1;
        // Without this, a small piece could be held back until the peer acknowledged the one
        // before it, and separate Send calls might reach the service merged.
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
    // Repeats send() until everything is out, since the kernel may accept only part of a large
    // block. MSG_NOSIGNAL turns writing to a closed connection into a false result instead of a
    // SIGPIPE that would end the test process.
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
    bool SendEncoded(const TarvelTestClient::Encoder& encode, int size = 1 << 16)
    {
        std::vector<char> buffer(static_cast<size_t>(size));
        int length = encode(buffer.data(), size);
        return length > 0 && Send(std::string(buffer.data(), static_cast<size_t>(length)));
    }
    // For waiting on several clients at once.
    int Fd() const { return m_fd; }
    bool Closed() const { return m_closed; }

    // The next whole packet within ms milliseconds.
    bool NextPacket(ReceivedPacket* packet, int ms = 60000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The buffer is tried before the socket, so packets that came along with an earlier one
        // are still handed out after the peer has closed.
        while (!TakeBuffered(packet)) {
            if (m_closed || !ReadSome(deadline))
                return false;
        }
        return true;
    }
    // The next answer of that name, other packets skipped.
    bool Answer(const std::string& name, ReceivedPacket* packet, int ms = 60000)
    {
        // One deadline covers all skipped packets: with ms = 1000 and other packets arriving after
        // 300 and 700 ms, the last wait gets about 300 ms.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            if (left < 0 || !NextPacket(packet, left))
                return false;
            // The document is null for a packet that is not XML, so it is tested before Name()
            // decodes it.
            if (packet->document && packet->Name() == name)
                return true;
        }
    }
    // True once the server closed the connection, within ms milliseconds.
    bool WaitClosed(int ms)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The bytes read here stay in m_received, so NextPacket can still return the packets that
        // preceded the close.
        while (!m_closed && ReadSome(deadline)) {
        }
        return m_closed;
    }

private:
    // Does at most one recv. True means that something changed, either new bytes or the close, and
    // the caller must look again; false means the time ran out, poll failed or there is no socket.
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
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // closed.
        if (n <= 0) {
            m_closed = true;
            return true;
        }
        m_received.append(bytes, static_cast<size_t>(n));
        return true;
    }
    // Cuts the first packet off the buffer, or leaves the buffer untouched while the measuring
    // gives no positive lengths. With a header of 120 bytes, a packet of 500 and 700 bytes
    // buffered, the body gets 380 bytes and 200 remain for the next call.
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
        // A caller may reuse one packet object; without the reset, a packet that is not XML would
        // keep the previous answer's document.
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

// Sends one login and waits for the answer named "Login", skipping other packets. The code keeps
// its -100 when sending fails or no such answer comes in time; the decoded status is not passed
// on.
inline LoginAnswer Login(RawTarvelClient& client, const std::string& user, const std::string& password, int ms = 60000)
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

} // namespace wardex_testing
