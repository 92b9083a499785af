// TCP client object: one connection, events for received bytes and for the
// peer's close, sends from any thread (each call's bytes as one unit). In
// owner-read mode the owner reads the received bytes itself, on its own
// thread and into its own buffer, and only the close comes as an event.
#pragma once

#include <libNetwork/NetEvent.h>

#include <memory>
#include <string>

namespace libnetwork {

class TcpClient {
public:
    virtual ~TcpClient() = default;

    // Connects to address (numeric or host name) and port within timeoutMs.
    // 0 on success, negative on failure or time-out. A connected object is
    // disconnected first.
    virtual int Connect(const std::string& address, int port, int timeoutMs = kDefaultConnectTimeoutMs) = 0;
    // Closes the connection; no event follows.
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;

    // The length queued (> 0), or -1 when not connected, the length is not
    // positive, or the unsent output would pass 16 MiB.
    virtual int Send(const char* data, int length) = 0;

    // Owner-read mode from the next Connect on (off by default).
    virtual void SetOwnerReads(bool on) = 0;
    // Owner-read mode, on one thread of the owner's, never beside Connect or
    // Disconnect: up to size bytes into buffer without waiting. > 0 the
    // bytes read, 0 none are there, -1 the connection has ended (its close
    // event is reported once, after every byte was read).
    virtual int Read(char* buffer, int size) = 0;

    // Waits up to ms milliseconds for an event, in owner-read mode also for
    // bytes to read: > 0 ready, 0 none came.
    virtual int Wait(int ms) = 0;
    // NET_EVENT_DATA (not in owner-read mode) or NET_EVENT_CLOSE (once, when
    // the peer closed or the connection failed), or null.
    virtual std::unique_ptr<NetEvent> TakeEvent() = 0;
    // Hands a taken event back once its bytes are used: its buffer serves a
    // later read instead of being freed on the caller's thread. Optional.
    virtual void Recycle(std::unique_ptr<NetEvent> event) = 0;

    static constexpr int kDefaultConnectTimeoutMs = 5000;
};

int TcpClient_Initialize();
int TcpClient_Finalize();
// A client object, or null when the event loop cannot be set up.
std::unique_ptr<TcpClient> TcpClient_Create();

} // namespace libnetwork
