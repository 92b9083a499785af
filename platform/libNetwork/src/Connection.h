// One TCP connection over a libevent bufferevent, which reads it. It is
// created and shut down on the loop thread; Send may be called from any
// thread. Sent bytes wait in a queue of shared buffers and go out in
// gathered writes, each call's bytes whole and in order: small sends are
// written by the loop after one wake-up for many of them; inside the
// sender's pass, sends are held to its end (up to kPassWriteBytes) and
// written then, by the sender or handed to the loop; a sender whose queue
// has grown writes it itself.
#pragma once

#include <libNetwork/TcpServer.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

struct bufferevent;
struct event;

namespace libnetwork {

class Connection {
public:
    enum class SendResult {
        Queued,
        // Queued, and the loop must be asked to flush the connection.
        Flush,
        Closed,
        Overflow,
        // The socket failed on this send: the connection is to be closed.
        Failed,
        // Queued, and the sender is to write it with WriteHeld at the end of
        // its pass.
        Held,
    };

    // Takes the bufferevent and its socket; owner is handed back to the
    // callbacks, and onWritable runs on the loop thread once a blocked
    // socket takes bytes again.
    Connection(int id, bufferevent* bev, void* owner, void (*onWritable)(int, short, void*));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Id() const { return m_id; }
    void* Owner() const { return m_owner; }
    // Loop thread only.
    bufferevent* Bev() const { return m_bev; }

    // Overflow: the unsent output would pass maxPending bytes, or has not
    // drained for behindMs (0: no time bound); nothing was queued, and later
    // sends are refused until the connection is shut down. Closed: the
    // connection is closed, or its socket failed before.
    //
    // A paced send (pacedBound > 0) makes the connection paced for good:
    // the send first waits while more than pacedBound bytes are unsent, and
    // from then on no send is refused for the bytes held, only when the
    // reader has taken none for behindMs (stalled).
    //
    // hold: the sender is inside a pass of its thread (ThreadLib::PassEnd),
    // and a send that would ask the loop for a flush answers Held instead.
    SendResult Send(SharedBytes bytes, size_t maxPending, int behindMs, size_t pacedBound = 0, bool hold = false);
    // Writes what is queued; false when the socket failed. What the socket
    // does not take is written by the loop once the socket is writable.
    bool Flush();
    // The sender, at the end of its pass: writes what is queued. The loop
    // writes what the socket does not take once it is writable, and closes
    // a connection whose socket failed. Without wait, a writer already at it
    // is left to it: false, and nothing written.
    bool WriteHeld(bool wait = true);
    // The sender, at the end of its pass: asks the loop to write what is
    // queued instead. False, and nothing asked, while the loop has not yet
    // written what it was handed last time, when less than kLoopShareBytes
    // are queued, or once the connection is shut down: the sender then
    // writes itself.
    bool HandToLoop();
    // Refuses further sends; what is still queued moves to the
    // bufferevent's output, which the bufferevent writes.
    void CloseForSending();
    // Loop thread: refuses further sends, frees the bufferevent and closes
    // the socket.
    void Shutdown();
    // Loop thread: bytes sent and not yet written to the socket.
    size_t PendingOutput() const;
    // Loop thread: takes up to maxBytes received bytes; null when none.
    std::unique_ptr<char[]> Read(int maxBytes, int* length);

private:
    enum class Written { All, Blocked, Failed };

    struct Piece {
        SharedBytes bytes;
        size_t offset; // already written
    };

    // Under m_writeMutex: gathered writes until the queue is empty or the
    // socket takes no more. The queue is locked only between the writes.
    Written WriteQueued();
    // Under m_mutex.
    void Consume(size_t written);
    // Under m_mutex: open, and neither dropped nor failed.
    bool Sendable() const;
    // Under m_mutex, held by the lock: whether the send may queue, after
    // waiting for room on a paced connection. Sets m_overflowed.
    bool Admit(std::unique_lock<std::mutex>& lock, size_t length, size_t maxPending, int behindMs, bool wait);
    // Under m_mutex: no more sends go out; waiters for room stop waiting.
    void EndWaits();
    SendResult AskFlush();
    SendResult HoldForPass();

    const int m_id;
    void* const m_owner;
    const int m_fd;
    // Held by whoever writes to the socket, so that writes keep their order
    // while sends go on queueing; taken before m_mutex.
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex; // guards the members below
    bufferevent* m_bev;
    event* m_writable = nullptr;
    std::deque<Piece> m_queue;
    size_t m_queued = 0;      // unwritten bytes in m_queue
    bool m_open = true;
    bool m_overflowed = false;
    bool m_failed = false;
    bool m_flushAsked = false; // the loop will flush: asked, or watching the socket
    bool m_blocked = false;    // the socket took no more at the last write
    bool m_handed = false;     // handed to the loop, which has not flushed since
    // When the queue last went from empty to holding unwritten bytes.
    std::chrono::steady_clock::time_point m_behindSince;
    // Paced: the most unsent bytes a paced send finds (0: not paced), when
    // the reader last took bytes (or the queue last filled), and the signal
    // for the senders waiting for room.
    size_t m_pacedBound = 0;
    std::chrono::steady_clock::time_point m_takenAt;
    std::condition_variable m_room;
    int m_roomWaiters = 0;
};

// Received bytes are handed on in pieces of at most this size.
constexpr int kReadPiece = 1024 * 1024;
// A sender whose connection's queue holds this many bytes writes them
// itself instead of waiting for the loop: large packets go out at once, and
// a source faster than the loop is held back by its own writes.
constexpr size_t kSenderWriteBytes = 64 * 1024;
// Inside a pass, the queue a sender holds to the pass's end before it
// writes: what one read of a device's stream holds (two megabytes) with the
// packets' heads around its frames (a tenth more for small frames), so that
// a viewer gets one write per pass, and below the service's slow-reader
// bound.
constexpr size_t kPassWriteBytes = 3 * 1024 * 1024;
// A pass that holds less than this for a connection is written by the
// sender alone: a live stream's pass of a frame or two is written sooner
// than the loop could be woken for it.
constexpr size_t kLoopShareBytes = 128 * 1024;

} // namespace libnetwork
