#include "Connection.h"

#include <libNetwork/TcpServer.h>

#include <event2/buffer.h>
#include <event2/bufferevent.h>

#include <algorithm>

namespace libnetwork {

Connection::Connection(int id, bufferevent* bev, void* owner) : m_id(id), m_owner(owner), m_bev(bev)
{
}

Connection::~Connection()
{
    Shutdown();
}

Connection::SendResult Connection::Send(const char* data, int length)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_open || m_overflowed)
        return SendResult::Closed;
    evbuffer* output = bufferevent_get_output(m_bev);
    size_t pending = evbuffer_get_length(output);
    if (pending + static_cast<size_t>(length) > static_cast<size_t>(kMaxPendingOutput)) {
        m_overflowed = true;
        return SendResult::Overflow;
    }
    // One evbuffer_add under the bufferevent's lock: the bytes stay together.
    if (bufferevent_write(m_bev, data, static_cast<size_t>(length)) != 0)
        return SendResult::Closed;
    return SendResult::Queued;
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
    bufferevent_free(m_bev);
    m_bev = nullptr;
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
