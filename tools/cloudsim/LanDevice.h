// A device reached on the LAN only: on one TCP port it speaks the device
// link (login, heartbeat, transmit messages answering the thirteen
// commands, parameter texts as JSON) and serves media from a clip,
// telling the two apart by the first word a connection sends. Faults on
// command.
#pragma once

#include <stdint.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ClipFrames.h"
#include "CloudDevice.h"
#include "SimLoop.h"
#include "TcpListener.h"

struct bufferevent;

namespace cloudsim {

struct LanCommand {
    uint32_t cmd;
    int32_t seq;
    uint32_t login_id;
    std::string data;
};

class LanDevice {
public:
    LanDevice(SimLoop& loop, std::string user, std::string password, const std::string& clip);
    ~LanDevice();

    bool Start(const std::string& address);
    void Stop();
    uint16_t Port() const { return _port; }

    // Every link login gets the next id from here.
    void SetFirstLoginId(uint32_t id);
    void SetSilent(uint32_t cmd, bool silent);
    void SetLoginRefused(bool refused);
    void SetRecords(const std::vector<RecordEntry>& records, int parts);
    // The unsolicited file-end notice on every logged-in link.
    void SendFileEnd(uint32_t channel);
    // Closes every connection; keeps listening.
    void DropAll();

    std::vector<LanCommand> Commands();
    int Count(uint32_t cmd);
    std::vector<std::string> MediaStarts();
    int Heartbeats() const { return _heartbeats.load(); }
    int Links() const { return _links.load(); }

    struct Peer;

private:
    void OnAccept(int fd);
    void OnRead(Peer* peer);
    void OnLink(Peer* peer, uint32_t type, const std::string& body);
    void OnTransmit(Peer* peer, const std::string& body);
    void Reply(Peer* peer, uint32_t cmd, int32_t seq, const std::string& payload);
    void Pump(Peer* peer);
    void Close(Peer* peer);
    void Reap();
    static void ReadCb(struct bufferevent* bev, void* peer);
    static void WriteCb(struct bufferevent* bev, void* peer);
    static void EventCb(struct bufferevent* bev, short what, void* peer);

    SimLoop& _loop;
    std::string _user;
    std::string _password;
    std::string _clip_path;
    ClipFrames _clip;
    TcpListener _listener;
    uint16_t _port = 0;
    uint32_t _next_login = 5001;
    bool _login_refused = false;
    std::set<uint32_t> _silent;
    std::vector<RecordEntry> _records;
    int _record_parts = 1;
    std::list<std::unique_ptr<Peer>> _peers;

    std::mutex _records_mutex;
    std::vector<LanCommand> _commands;
    std::vector<std::string> _starts;
    std::atomic<int> _heartbeats{0};
    std::atomic<int> _links{0};
};

}  // namespace cloudsim
