#include "CSearchDevice.h"

#include "DesCipher.h"
#include "NetTime.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace netaccess_zul {

namespace {

const char kMarker[12] = "searching..";
constexpr uint8_t kRequestKind = 0x0A;
constexpr uint8_t kReplyKind = 0x0B;
constexpr int kPasswordOffset = 512;
constexpr int kPasswordLength = 32;
constexpr int kThreadStackSize = 1048576;
// 6.1 s without a datagram ends the search.
constexpr int kReplyWaitMs = 6100;

}  // namespace

CSearchDevice::CSearchDevice()
{
    std::memcpy(m_key, "58206972", 8);
}

CSearchDevice::~CSearchDevice()
{
    m_stop.store(true);
    DestroyThread();
    for (const RECVSOCK& entry : m_sockets) {
        if (entry.socket != 0)
            ::close(entry.socket);
    }
}

void CSearchDevice::SetSearchKey(const std::string& key)
{
    std::memset(m_key, 0, sizeof(m_key));
    std::memcpy(m_key, key.data(), key.size() < sizeof(m_key) ? key.size() : sizeof(m_key));
}

void CSearchDevice::SetTarget(const std::string& address, int port)
{
    m_targetAddress = address;
    m_targetPort = port;
}

bool CSearchDevice::start(Callback callback, void* user)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // A loop that ended by itself is reaped first and a new one run, or the
    // caller would never get its end record. Its end record went out under
    // this lock, so joining here cannot wait on it.
    if (m_threadStarted && m_loopEnded.load()) {
        DestroyThread();
        m_threadStarted = false;
    }
    m_callback = callback;
    m_user = user;
    SendtoSearchParam();
    m_stop.store(false);
    // A new run waits its own 6.1 s for replies, also when it joins a loop
    // whose wait was about to run out.
    m_waitUntil = GetMonotonicTime() + kReplyWaitMs;
    if (!m_threadStarted) {
        SetExit(false);
        m_loopEnded.store(false);
        m_threadStarted = CreateThread(true, kThreadStackSize);
    }
    return m_threadStarted;
}

void CSearchDevice::stop()
{
    m_stop.store(true);
    if (m_threadStarted) {
        m_threadStarted = false;
        DestroyThread();
    }
}

void CSearchDevice::Ide()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CSearchDevice::BuildRequest(char request[kRequestSize])
{
    std::memset(request, 0, kRequestSize);
    std::memcpy(request, kMarker, sizeof(kMarker));
    request[12] = static_cast<char>(kRequestKind);
}

bool CSearchDevice::DecodeReply(char reply[kReplySize], const char key[8])
{
    if (std::memcmp(reply, kMarker, sizeof(kMarker)) != 0 || static_cast<uint8_t>(reply[12]) != kReplyKind)
        return false;
    char keyCopy[8];
    std::memcpy(keyCopy, key, sizeof(keyCopy));
    char plain[kPasswordLength] = {};
    DES_Decode(plain, reply + kPasswordOffset, keyCopy, kPasswordLength);
    std::memcpy(reply + kPasswordOffset, plain, kPasswordLength);
    return true;
}

void CSearchDevice::SendtoSearchParam()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    CheckNetCardNew();
    char request[kRequestSize];
    BuildRequest(request);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(m_targetPort));
    if (inet_pton(AF_INET, m_targetAddress.c_str(), &target.sin_addr) != 1)
        return;
    for (const RECVSOCK& entry : m_sockets) {
        if (entry.socket == 0)
            continue;
        ::sendto(entry.socket, request, sizeof(request), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target),
                 sizeof(target));
    }
}

void CSearchDevice::CheckNetCardNew()
{
    char host[512] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return;
    for (addrinfo* it = found; it != nullptr; it = it->ai_next) {
        uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(it->ai_addr)->sin_addr.s_addr);
        if (CheckIPExistNew(address))
            continue;
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            continue;
        int size = 0;
        socklen_t length = sizeof(size);
        if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0) {
            size *= 4;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        }
        int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
            ::close(fd);
            continue;
        }
        m_sockets.push_back(RECVSOCK{fd, address});
    }
    freeaddrinfo(found);
}

bool CSearchDevice::CheckIPExistNew(unsigned long address)
{
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        if (it->socket == 0) {
            it = m_sockets.erase(it);
            continue;
        }
        // An unbound UDP socket reports 0.0.0.0 as its local address even
        // after sending, so the system cannot tell which address it serves:
        // compare the address the entry was opened for.
        if (it->address == address)
            return true;
        ++it;
    }
    return false;
}

void CSearchDevice::Repetition()
{
    std::vector<pollfd> watched;
    while (true) {
        {
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            if (m_stop.load()) {
                EndLoop();
                break;
            }
            // poll, not select: a descriptor of 1024 or more overruns an fd_set.
            watched.clear();
            for (const RECVSOCK& entry : m_sockets) {
                if (entry.socket != 0)
                    watched.push_back(pollfd{entry.socket, POLLIN, 0});
            }
        }
        int waitMs = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            const uint64_t now = GetMonotonicTime();
            waitMs = m_waitUntil > now ? static_cast<int>(m_waitUntil - now) : 0;
        }
        int ready = ::poll(watched.data(), static_cast<nfds_t>(watched.size()), waitMs);
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (ready <= 0) {
            // A start while this wait ran moved the end of the wait: wait on.
            if (ready == 0 && GetMonotonicTime() < m_waitUntil)
                continue;
            m_stop.store(true);
            EndLoop();
            break;
        }
        // Every datagram starts the 6.1 s wait again.
        m_waitUntil = GetMonotonicTime() + kReplyWaitMs;
        ReceivePass(watched, ready);
    }
    SetExit(true);
}

void CSearchDevice::ReceivePass(const std::vector<pollfd>& watched, int ready)
{
    int handled = 0;
    for (RECVSOCK& entry : m_sockets) {
        if (handled >= ready)
            break;
        if (entry.socket == 0 || !IsReady(watched, entry.socket))
            continue;
        ++handled;
        alignas(DSC_SEARCH_RESPONSE_INFO) char reply[kReplySize] = {};
        ssize_t received = ::recv(entry.socket, reply, sizeof(reply), 0);
        if (received < 0) {
            ::close(entry.socket);
            entry.socket = 0;
            continue;
        }
        if (received >= 1 && DecodeReply(reply, m_key) && m_callback != nullptr)
            m_callback(reinterpret_cast<DSC_SEARCH_RESPONSE_INFO*>(reply), m_user);
    }
}

bool CSearchDevice::IsReady(const std::vector<pollfd>& watched, int socket)
{
    for (const pollfd& item : watched) {
        if (item.fd == socket)
            return item.revents != 0;
    }
    return false;
}

void CSearchDevice::EndLoop()
{
    if (m_callback != nullptr)
        m_callback(nullptr, m_user);
    // Only now: a start() that sees the flag may reap this thread.
    m_loopEnded.store(true);
}

}  // namespace netaccess_zul
