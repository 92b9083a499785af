#include "Connection.h"

#include <libNetwork/TcpServer.h>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <algorithm>

#include <sys/socket.h>

namespace libnetwork {

Connection::Connection(int id, bufferevent* bev, void* owner) : m_id(id), m_owner(owner), m_bev(bev)
{
}

Connection::~Connection()
{
    Shutdown();
}

Connection::SendResult Connection::Send(const char* data, int length, size_t maxPending, int behindMs)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_open || m_overflowed)
        return SendResult::Closed;
    // Under the bufferevent's lock the loop thread writes none of this
    // connection's bytes, so with nothing pending the socket can take the
    // bytes straight away: no copy, no wake-up of the loop. What it does not
    // take (or an error, which the loop then reports) goes to the output
    // buffer in one piece behind them.
    bufferevent_lock(m_bev);
    size_t pending = evbuffer_get_length(bufferevent_get_output(m_bev));
    auto now = std::chrono::steady_clock::now();
    bool late = pending > 0 && behindMs > 0 && now - m_behindSince >= std::chrono::milliseconds(behindMs);
    SendResult result = SendResult::Queued;
    if (late || pending + static_cast<size_t>(length) > maxPending) {
        m_overflowed = true;
        result = SendResult::Overflow;
    } else {
        size_t sent = pending == 0 ? WriteNow(data, static_cast<size_t>(length)) : 0;
        if (pending == 0 && sent < static_cast<size_t>(length))
            m_behindSince = now;
        if (sent < static_cast<size_t>(length) && bufferevent_write(m_bev, data + sent, length - sent) != 0)
            result = SendResult::Closed;
    }
    bufferevent_unlock(m_bev);
    return result;
}

size_t Connection::WriteNow(const char* data, size_t length)
{
    evutil_socket_t fd = bufferevent_getfd(m_bev);
    if (fd < 0)
        return 0;
    ssize_t written = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    return written > 0 ? static_cast<size_t>(written) : 0;
}

void Connection::CloseForSending()
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_open = false;
}

size_t Connection::PendingOutput() const
{
    return m_bev == nullptr ? 0 : evbuffer_get_length(bufferevent_get_output(m_bev));
}

void Connection::Shutdown()
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_open = false;
    if (m_bev == nullptr)
        return;
    // A deferred callback still pending holds the bufferevent past the free,
    // and a loop that stops next never runs it: so the socket is taken out
    // of the loop and closed here rather than when libevent lets go of it.
    evutil_socket_t fd = bufferevent_getfd(m_bev);
    bufferevent_setcb(m_bev, nullptr, nullptr, nullptr, nullptr);
    bufferevent_disable(m_bev, EV_READ | EV_WRITE);
    bufferevent_free(m_bev);
    m_bev = nullptr;
    if (fd >= 0)
        evutil_closesocket(fd);
}

std::unique_ptr<char[]> Connection::Read(int maxBytes, int* length)
{
    *length = 0;
    if (m_bev == nullptr)
        return nullptr;
    evbuffer* input = bufferevent_get_input(m_bev);
    size_t available = evbuffer_get_length(input);
    if (available == 0)
        return nullptr;
    size_t piece = std::min(available, static_cast<size_t>(maxBytes));
    std::unique_ptr<char[]> bytes(new char[piece]);
    int got = evbuffer_remove(input, bytes.get(), piece);
    if (got <= 0)
        return nullptr;
    *length = got;
    return bytes;
}

} // namespace libnetwork
