// One TCP connection over a libevent bufferevent. It is created and shut down
// on the loop thread; Send may be called from any thread and queues each
// call's bytes in one piece.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

struct bufferevent;

namespace libnetwork {

class Connection {
public:
    enum class SendResult { Queued, Closed, Overflow };

    // Takes the bufferevent and its socket; owner is handed back to the
    // callbacks.
    Connection(int id, bufferevent* bev, void* owner);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Id() const { return m_id; }
    void* Owner() const { return m_owner; }
    // Loop thread only.
    bufferevent* Bev() const { return m_bev; }

    // Overflow: the unsent output would pass maxPending bytes, or has not
    // drained for behindMs (0: no time bound); nothing was queued, and later
    // sends are refused until the connection is shut down.
    SendResult Send(const char* data, int length, size_t maxPending, int behindMs);
    // Refuses further sends; the bufferevent stays until Shutdown.
    void CloseForSending();
    // Loop thread: refuses further sends, frees the bufferevent and closes
    // the socket.
    void Shutdown();
    // Loop thread: bytes queued and not yet written to the socket.
    size_t PendingOutput() const;
    // Loop thread: takes up to maxBytes received bytes; null when none.
    std::unique_ptr<char[]> Read(int maxBytes, int* length);

private:
    // Bytes the socket took at once, without waiting.
    size_t WriteNow(const char* data, size_t length);

    const int m_id;
    void* const m_owner;
    std::mutex m_sendMutex;
    bufferevent* m_bev;
    bool m_open = true;
    bool m_overflowed = false;
    // When the output last went from empty to holding unsent bytes.
    std::chrono::steady_clock::time_point m_behindSince;
};

// Received bytes are handed on in pieces of at most this size.
constexpr int kReadPiece = 1024 * 1024;

} // namespace libnetwork
