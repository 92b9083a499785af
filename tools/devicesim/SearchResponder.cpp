/*
 * Answers search datagrams on a loopback UDP port from one background thread. A datagram with the
 * right mark and request code is counted, and every stored reply goes back to its sender.
 * MakeReply builds such a reply from fixed fields, and the setters may replace the stored ones
 * while the thread runs, as the mutex guards them. Stop joins the thread before it closes the
 * socket the thread polls.
 */
#include "SearchResponder.h"

#include <DesCipher.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Copies at most width - 1 bytes into a datagram already filled with zeros, so the field keeps an
// ending zero: a MAC text of 17 characters just fits its width of 18.
void putText(std::vector<char>& datagram, size_t offset, size_t width, const std::string& text)
{
    std::memcpy(datagram.data() + offset, text.data(), text.size() < width - 1 ? text.size() : width - 1);
}

void putBigEndian(std::vector<char>& datagram, size_t offset, uint32_t value)
{
    uint32_t network = htonl(value);
    std::memcpy(datagram.data() + offset, &network, 4);
}

}  // namespace

SearchResponder::~SearchResponder()
{
    Stop();
}

std::vector<char> SearchResponder::MakeReply(const SearchIdentity& identity, size_t length)
{
    std::vector<char> datagram(544, 0);
    // Twelve bytes are the eleven characters and their ending zero. The code byte follows at
    // offset 12: 0x0B in a reply, 0x0A in a request.
    std::memcpy(datagram.data(), "searching..", 12);
    datagram[12] = 0x0B;
    putText(datagram, 24, 16, identity.address);
    putText(datagram, 104, 18, identity.mac);
    putText(datagram, 144, 64, identity.name);
    putBigEndian(datagram, 240, identity.port);
    datagram[296] = static_cast<char>(identity.channels);
    std::memcpy(datagram.data() + 300, &identity.deviceClass, 4);
    putText(datagram, 384, 48, identity.firmware);
    putText(datagram, 480, 32, identity.user);
    char plain[32] = {};
    std::memcpy(plain, identity.password.data(), identity.password.size() < 31 ? identity.password.size() : 31);
    char key[8] = {};
    std::memcpy(key, identity.key.data(), identity.key.size() < 8 ? identity.key.size() : 8);
    // All 32 bytes are enciphered, padding included, and fill the datagram to its end at 544. A
    // key longer than 8 bytes is cut.
    netaccess_zul::DES_Encode(datagram.data() + 512, plain, key, 32);
    // Only shortens, and comes last because the fields above are written at fixed offsets.
    datagram.resize(length < datagram.size() ? length : datagram.size());
    return datagram;
}

bool SearchResponder::Start(uint16_t port)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    socklen_t length = sizeof(address);
    // With port 0 the system picks a free port, so the real one is read back for Port.
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_stop.store(false);
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void SearchResponder::Stop()
{
    // Makes a second Stop do nothing, such as the destructor's after an explicit one.
    if (m_socket < 0)
        return;
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_socket);
    m_socket = -1;
}

void SearchResponder::SetReply(const std::vector<char>& datagram)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies = {datagram};
}

void SearchResponder::SetReplies(const std::vector<std::vector<char>>& datagrams)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies = datagrams;
}

void SearchResponder::Loop()
{
    char request[1024];
    while (!m_stop.load()) {
        pollfd waiting{m_socket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t n = ::recvfrom(m_socket, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from),
                               &fromLength);
        // The length test comes first, so byte 12 is looked at only when it was received.
        if (n < 13 || std::memcmp(request, "searching..", 12) != 0 || request[12] != 0x0A)
            continue;
        ++m_requests;
        // Copied under the lock so that a setter need not wait for the sends.
        std::vector<std::vector<char>> replies;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            replies = m_replies;
        }
        for (const std::vector<char>& reply : replies)
            ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

}  // namespace devicesim
