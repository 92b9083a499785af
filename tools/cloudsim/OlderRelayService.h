// An older relay server in both framings: the check word of a connection's
// SN check tells them apart (the SN itself: one connection for commands and
// media; the SN under the shared mask with the command or media pattern:
// one of two connections). Answers live start and stop, record information
// (with _playrecordresp), record play, drag and stop, sends the clip as
// coded units behind the relay header (bare or with the 60-byte unit
// header) and, in the two-connection framing, a record-end notice when a
// recording has been sent. Faults on command.
#pragma once

#include <stdint.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClipFrames.h"
#include "SimLoop.h"
#include "TcpListener.h"

struct bufferevent;

namespace cloudsim {

// One recording as the relay reports it: local calendar time, seconds.
struct OlderRecord {
    int64_t start = 0;
    int64_t end = 0;
};

struct OlderRelayRequest {
    uint32_t type;
    std::string body;
};

class OlderRelayService {
public:
    explicit OlderRelayService(SimLoop& loop);
    ~OlderRelayService();

    // The SN it accepts, the shared mask and patterns of the two-connection
    // framing, and the clip it sends.
    bool Start(const std::string& address, uint16_t port, uint32_t sn, uint32_t mask, uint32_t cmd_pattern,
               uint32_t media_pattern, const std::string& clip);
    void Stop();
    uint16_t Port() const { return _port; }

    void SetRecords(const std::vector<OlderRecord>& records);
    void SetCheckFails(bool fails);
    // Units without the 60-byte header.
    void SetBareUnits(bool bare);
    // The next command answer announces a body of 2 MiB.
    void SetOversizeAnswer(bool on);
    void DropAll();

    std::vector<OlderRelayRequest> Requests();
    std::vector<uint32_t> CheckWords();
    int Heartbeats() const { return _heartbeats.load(); }
    int UnitsSent() const { return _units_sent.load(); }

    struct Peer;

private:
    void OnAccept(int fd);
    void OnRead(Peer* peer);
    void OnRequest(Peer* peer, uint32_t type, const std::string& body);
    void Answer(Peer* peer, uint32_t type, const std::string& body);
    void SendMedia(Peer* peer, bool record);
    Peer* MediaPeer(Peer* command);
    void Close(Peer* peer);
    void Reap();
    static void ReadCb(struct bufferevent* bev, void* peer);
    static void EventCb(struct bufferevent* bev, short what, void* peer);

    SimLoop& _loop;
    TcpListener _listener;
    uint16_t _port = 0;
    uint32_t _sn = 0;
    uint32_t _mask = 0;
    uint32_t _cmd_pattern = 0;
    uint32_t _media_pattern = 0;
    ClipFrames _clip;
    std::vector<OlderRecord> _records;
    bool _check_fails = false;
    bool _bare = false;
    bool _oversize = false;
    std::list<std::unique_ptr<Peer>> _peers;

    std::mutex _records_mutex;
    std::vector<OlderRelayRequest> _requests;
    std::vector<uint32_t> _words;
    std::atomic<int> _heartbeats{0};
    std::atomic<int> _units_sent{0};
};

}  // namespace cloudsim
