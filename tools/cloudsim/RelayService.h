// The TCP relay server: an app registers with a hello (device id and the
// operator's access text) and is given a relay session; the device joins
// that session on its own connection once told to (device command
// 0x20000019). The relay then hands the app's sub-session start to the
// device as its 28 bytes and forwards the device's bytes to the app as they
// come. Faults on command.
#pragma once

#include <stdint.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimLoop.h"
#include "TcpListener.h"

struct bufferevent;

namespace cloudsim {

class RelayService {
public:
    enum : uint32_t {
        MAGIC = 0x12345678,
        HELLO = 0x10000010,
        HELLO_ANSWER = 0x10000011,
        DEVICE_JOIN = 0x10000012,  // the device's own: {session id, socket id}
        SUB_SESSION = 0x10000014,
    };

    explicit RelayService(SimLoop& loop);
    ~RelayService();

    bool Start(const std::string& address, uint16_t port);
    void Stop();
    uint16_t Port() const { return _port; }
    void SetAccess(const std::string& access);
    // Closes every connection; keeps listening.
    void DropAll();

    // Every hello received (90 bytes each) and sub-session start (90 bytes).
    std::vector<std::string> Hellos();
    std::vector<std::string> Starts();
    int Heartbeats() const { return _heartbeats.load(); }
    int Pairs() const { return _pairs.load(); }
    // Bytes forwarded from devices to apps.
    uint64_t Forwarded() const { return _forwarded.load(); }

    struct Peer;

private:
    void OnAccept(int fd);
    void OnRead(Peer* peer);
    void OnAppMessage(Peer* peer, uint32_t command, const std::string& body, const std::string& whole);
    void Close(Peer* peer);
    Peer* FindApp(uint32_t session);
    void Reap();
    static void ReadCb(struct bufferevent* bev, void* peer);
    static void EventCb(struct bufferevent* bev, short what, void* peer);

    SimLoop& _loop;
    TcpListener _listener;
    uint16_t _port = 0;
    std::string _access;
    uint32_t _next_session = 7;
    std::list<std::unique_ptr<Peer>> _peers;

    std::mutex _records_mutex;
    std::vector<std::string> _hellos;
    std::vector<std::string> _starts;
    std::atomic<int> _heartbeats{0};
    std::atomic<int> _pairs{0};
    std::atomic<uint64_t> _forwarded{0};
};

}  // namespace cloudsim
