#include "Connection.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <sys/socket.h>
#include <sys/uio.h>

namespace libnetwork {

namespace {

// The most pieces one gathered write takes.
constexpr size_t kMaxPieces = IOV_MAX;

} // namespace

Connection::Connection(int id, bufferevent* bev, void* owner, void (*onWritable)(int, short, void*))
    : m_id(id), m_owner(owner), m_fd(bufferevent_getfd(bev)), m_bev(bev)
{
    m_writable = event_new(bufferevent_get_base(bev), m_fd, EV_WRITE, onWritable, this);
}

Connection::~Connection()
{
    Shutdown();
}

Connection::SendResult Connection::Send(SharedBytes bytes, size_t maxPending, int behindMs, size_t pacedBound,
                                       bool hold)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!Sendable())
            return SendResult::Closed;
        if (pacedBound > 0)
            m_pacedBound = pacedBound;
        size_t length = bytes->size();
        if (!Admit(lock, length, maxPending, behindMs, pacedBound > 0))
            return m_overflowed ? SendResult::Overflow : SendResult::Closed;
        if (m_queued == 0) {
            m_behindSince = std::chrono::steady_clock::now();
            m_takenAt = m_behindSince;
        }
        m_queue.push_back(Piece{std::move(bytes), 0});
        m_queued += length;
        // A blocked socket is left to the loop, which watches it: a stalled
        // reader costs the sender no write.
        if (m_blocked)
            return AskFlush();
        // Inside a pass the sender writes at its end anyway: what the pass
        // sends goes out in as few writes as its bound allows.
        if (hold && m_queued < kPassWriteBytes)
            return HoldForPass();
        if (!hold && m_queued < kSenderWriteBytes)
            return AskFlush();
    }
    // A writer already at it goes on to these bytes, or leaves them to the
    // flush asked below.
    std::unique_lock<std::mutex> writing(m_writeMutex, std::try_to_lock);
    if (writing.owns_lock()) {
        Written written = WriteQueued();
        if (written == Written::Failed)
            return SendResult::Failed;
        if (written == Written::All)
            return SendResult::Queued;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return AskFlush();
}

bool Connection::Sendable() const
{
    return m_open && !m_overflowed && !m_failed && m_bev != nullptr;
}

bool Connection::Admit(std::unique_lock<std::mutex>& lock, size_t length, size_t maxPending, int behindMs, bool wait)
{
    auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(behindMs);
    if (m_pacedBound == 0) {
        bool late = m_queued > 0 && behindMs > 0 && now - m_behindSince >= limit;
        if (late || m_queued + length > maxPending)
            m_overflowed = true;
        return !m_overflowed;
    }
    // The loop writes while the sender waits: each piece the reader takes
    // may make room.
    while (wait && Sendable() && m_queued > m_pacedBound && (behindMs == 0 || now - m_takenAt < limit)) {
        ++m_roomWaiters;
        if (behindMs > 0)
            m_room.wait_until(lock, m_takenAt + limit);
        else
            m_room.wait(lock);
        --m_roomWaiters;
        now = std::chrono::steady_clock::now();
    }
    if (!Sendable())
        return false;
    if (m_queued > 0 && behindMs > 0 && now - m_takenAt >= limit)
        m_overflowed = true;
    return !m_overflowed;
}

void Connection::EndWaits()
{
    if (m_roomWaiters > 0)
        m_room.notify_all();
}

Connection::SendResult Connection::AskFlush()
{
    if (m_flushAsked)
        return SendResult::Queued;
    m_flushAsked = true;
    return SendResult::Flush;
}

Connection::SendResult Connection::HoldForPass()
{
    // Asked already: of the loop, or of this pass's end.
    if (m_flushAsked)
        return SendResult::Queued;
    m_flushAsked = true;
    return SendResult::Held;
}

bool Connection::WriteHeld(bool wait)
{
    Written written = Written::All;
    {
        // Waited for unless asked not to: a writer at it may have gathered
        // its last pieces before these bytes came, and the loop is not
        // asked for them.
        std::unique_lock<std::mutex> writing(m_writeMutex, std::defer_lock);
        if (wait)
            writing.lock();
        else if (!writing.try_lock())
            return false;
        written = WriteQueued();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (written == Written::All || m_writable == nullptr)
        return true;
    // The loop's writable event: it waits for room, or at once finds the
    // failure and closes the connection.
    if (written == Written::Blocked)
        event_add(m_writable, nullptr);
    else
        event_active(m_writable, EV_WRITE, 0);
    return true;
}

bool Connection::HandToLoop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handed || m_writable == nullptr || !m_open || m_queued < kLoopShareBytes)
        return false;
    m_handed = true;
    event_active(m_writable, EV_WRITE, 0);
    return true;
}

bool Connection::Flush()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_bev == nullptr)
            return true;
        m_blocked = false;
        // From here on this write takes whatever a sender queues: a sender
        // at the end of its next pass may hand the connection over again.
        m_handed = false;
    }
    Written written = Written::All;
    {
        std::lock_guard<std::mutex> writing(m_writeMutex);
        written = WriteQueued();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (written == Written::Blocked && m_writable != nullptr)
        event_add(m_writable, nullptr);
    return written != Written::Failed;
}

Connection::Written Connection::WriteQueued()
{
    iovec pieces[kMaxPieces];
    for (;;) {
        size_t count = 0;
        size_t total = 0;
        {
            // Only a writer takes pieces off the queue: those gathered here
            // stay while the socket is written.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_failed)
                return Written::Failed;
            for (auto piece = m_queue.begin(); piece != m_queue.end() && count < kMaxPieces; ++piece, ++count) {
                pieces[count].iov_base = const_cast<char*>(piece->bytes->data()) + piece->offset;
                pieces[count].iov_len = piece->bytes->size() - piece->offset;
                total += pieces[count].iov_len;
            }
            if (count == 0) {
                m_flushAsked = false;
                return Written::All;
            }
        }
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        ssize_t written = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        int error = errno;
        if (written < 0 && error == EINTR)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (written < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            m_blocked = true;
            return Written::Blocked;
        }
        if (written < 0) {
            m_failed = true;
            m_queue.clear();
            m_queued = 0;
            EndWaits();
            return Written::Failed;
        }
        Consume(static_cast<size_t>(written));
        if (static_cast<size_t>(written) < total) {
            m_blocked = true;
            return Written::Blocked;
        }
    }
}

void Connection::Consume(size_t written)
{
    m_queued -= written;
    if (m_pacedBound > 0) {
        m_takenAt = std::chrono::steady_clock::now();
        if (m_queued <= m_pacedBound)
            EndWaits();
    }
    while (written > 0) {
        Piece& front = m_queue.front();
        size_t left = front.bytes->size() - front.offset;
        if (written < left) {
            front.offset += written;
            return;
        }
        written -= left;
        m_queue.pop_front();
    }
}

void Connection::CloseForSending()
{
    std::lock_guard<std::mutex> writing(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    EndWaits();
    if (m_writable != nullptr)
        event_del(m_writable);
    if (m_bev == nullptr || m_failed)
        return;
    for (const Piece& piece : m_queue)
        bufferevent_write(m_bev, piece.bytes->data() + piece.offset, piece.bytes->size() - piece.offset);
    m_queue.clear();
    m_queued = 0;
}

size_t Connection::PendingOutput() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t output = m_bev == nullptr ? 0 : evbuffer_get_length(bufferevent_get_output(m_bev));
    return m_queued + output;
}

void Connection::Shutdown()
{
    std::lock_guard<std::mutex> writing(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_queue.clear();
    m_queued = 0;
    EndWaits();
    if (m_writable != nullptr) {
        event_free(m_writable);
        m_writable = nullptr;
    }
    if (m_bev == nullptr)
        return;
    // A deferred callback still pending holds the bufferevent past the free,
    // and a loop that stops next never runs it: so the socket is taken out
    // of the loop and closed here rather than when libevent lets go of it.
    bufferevent_setcb(m_bev, nullptr, nullptr, nullptr, nullptr);
    bufferevent_disable(m_bev, EV_READ | EV_WRITE);
    bufferevent_free(m_bev);
    m_bev = nullptr;
    if (m_fd >= 0)
        evutil_closesocket(m_fd);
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
