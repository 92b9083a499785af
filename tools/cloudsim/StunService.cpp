/*
 * Answers STUN Binding Requests over UDP on the loop thread. Start binds the socket and hangs a
 * persistent read event on it; ReadCb parses each datagram, notes the request and sends what
 * Answer builds, unless the mode says otherwise. The mode is touched only on the loop, while the
 * list of requests is shared with other threads under the mutex.
 */
#include "StunService.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PduWire.h"
#include "stun.h"

namespace cloudsim {

namespace {

// High byte first, as STUN wants it: 9988 (0x2704) goes out as 0x27, 0x04.
void putU16BE(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

int openUdp(const std::string& address, uint16_t port, uint16_t& bound)
{
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (sock < 0)
        return -1;
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        bind(sock, reinterpret_cast<struct sockaddr*>(&at), sizeof at) != 0) {
        close(sock);
        return -1;
    }
    socklen_t length = sizeof at;
    // Port 0 lets the system choose, so the real number is read back.
    getsockname(sock, reinterpret_cast<struct sockaddr*>(&at), &length);
    bound = ntohs(at.sin_port);
    return sock;
}

}  // namespace

StunService::~StunService() { Stop(); }

std::string StunService::Answer(const uint8_t id[16], uint32_t ip, uint16_t port)
{
    std::string out;
    // The header is 20 bytes and its length counts only what follows: 4 bytes of attribute header
    // and 8 of value (a zero, family 1 for IPv4, port, address), 12 in all, so the answer is 32
    // bytes.
    putU16BE(out, 0x0101);
    putU16BE(out, 12);
    out.append(reinterpret_cast<const char*>(id), 16);
    putU16BE(out, 0x0001);
    putU16BE(out, 8);
    out.push_back(0);
    out.push_back(1);
    putU16BE(out, port);
    putU16BE(out, static_cast<uint16_t>(ip >> 16));
    putU16BE(out, static_cast<uint16_t>(ip & 0xFFFF));
    return out;
}

bool StunService::Start(const std::string& address, uint16_t port)
{
    bool ok = false;
    _loop.Call([&] {
        _sock = openUdp(address, port, _port);
        if (_sock < 0)
            return;
        _event = event_new(_loop.Base(), _sock, EV_READ | EV_PERSIST, ReadCb, this);
        event_add(_event, nullptr);
        ok = true;
    });
    return ok;
}

void StunService::Stop()
{
    _loop.Call([this] {
        // The event goes before its descriptor is closed, and the resets make a second Stop, such
        // as the destructor's, do nothing.
        if (_event != nullptr)
            event_free(_event);
        _event = nullptr;
        if (_sock >= 0)
            close(_sock);
        _sock = -1;
    });
}

void StunService::SetMode(Mode mode)
{
    _loop.Call([this, mode] { _mode = mode; });
}

std::vector<StunRequestSeen> StunService::Seen()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _seen;
}

void StunService::ReadCb(int fd, short, void* self)
{
    StunService* stun = static_cast<StunService*>(self);
    char buffer[2048];
    struct sockaddr_in from = {};
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<struct sockaddr*>(&from), &length);
    if (n <= 0)
        return;
    StunMsg request;
    if (!stunParseMessage(buffer, static_cast<unsigned>(n), &request) || request.msgHdr.msgType != 0x0001)
        return;
    stun->_requests++;
    StunRequestSeen seen;
    memcpy(seen.id, request.msgHdr.id, sizeof seen.id);
    seen.ip = ntohl(from.sin_addr.s_addr);
    seen.port = ntohs(from.sin_port);
    {
        std::lock_guard<std::mutex> guard(stun->_mutex);
        stun->_seen.push_back(seen);
    }
    if (stun->_mode == SILENT)
        return;
    // The request is already recorded with its true id. Flipping every bit of the last byte (0x10
    // becomes 0xEF) makes sure that the answer's id differs.
    if (stun->_mode == WRONG_ID)
        seen.id[15] ^= 0xFF;
    std::string answer = Answer(seen.id, seen.ip, seen.port);
    sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<struct sockaddr*>(&from), length);
}

}  // namespace cloudsim
