// A cloud device: logs in to the gateway as role 1 and answers the app's
// device commands (create session checking the device login, stream
// information, the P2P address exchange), maps its two UDP sockets with the
// STUN server, answers punch packets, serves media from a clip over LAN TCP
// and over the reliable-UDP transport on its punched socket, and answers the
// LAN search. Its recorded files answer record searches and record plays
// (see RecordSender). Faults on command.
#pragma once

#include <stdint.h>

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ClipFrames.h"
#include "PduLink.h"
#include "RecordCatalogue.h"
#include "SimLoop.h"
#include "TcpListener.h"

struct event;
struct bufferevent;
struct SctPort;
struct SctSocket;

namespace cloudsim {

struct DeviceConfig {
    std::string id;
    // The device login the create-session request must carry.
    std::string user;
    std::string password;
    int gate_type = 2;
    // Where its media, punch and search sockets are bound.
    std::string address = "127.0.0.1";
    std::string gateway_host;
    uint16_t gateway_port = 0;
    std::string stun_host;
    uint16_t stun_port = 0;
    std::string clip;
    bool lan_search = false;
    uint16_t search_port = 50728;
    uint8_t stream_bits = 0x03;  // bit 0 HD, bit 1 BD, bit 2 fluent
    bool paced = false;          // `paced_fps` frames a second instead of as fast as possible
    int paced_fps = 25;
    // Writes the monotonic clock (ns, 8 bytes) at payload offset 8 of every
    // frame of 16 bytes or more as it is written, for latency measurements.
    bool stamp_frames = false;
    int repeat = 1;              // rounds through the clip per media connection, 0 for ever
};

// One recording the device reports to a record search.
struct RecordEntry {
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t total = 0;
};

struct DeviceCommand {
    uint32_t cmd;
    std::string data;
    uint32_t from;  // the app's login id
};

class CloudDevice {
public:
    CloudDevice(SimLoop& loop, DeviceConfig config);
    ~CloudDevice();
    CloudDevice(const CloudDevice&) = delete;
    CloudDevice& operator=(const CloudDevice&) = delete;

    bool Start();
    void Stop();

    bool LoggedIn();
    uint32_t LoginId();
    uint16_t MediaPort() const { return _media_port; }
    bool Mapped();
    const DeviceConfig& Config() const { return _config; }

    // Answers of the next create-session requests, in order; afterwards the
    // device login decides (0, or 7 for a wrong one).
    void QueueCreateSessionCodes(const std::vector<uint32_t>& codes);
    // Commands with this id go unanswered.
    void SetSilent(uint32_t cmd, bool silent);
    // With punching off, punch packets are neither sent nor answered.
    void SetPunching(bool on);
    // Media connections are accepted but get no frame.
    void SetMediaSilent(bool silent);
    // Answers (create session, stream information, P2P record) and the
    // file-end notice one byte shorter than what the app reads of them.
    void SetTruncatedAnswers(bool on);
    // Record search answers: the recordings in `parts` answers (none: the
    // empty answer 0x20000100), whatever the search asks. With
    // `lying_count` every part claims ten records more than it carries.
    // Without them a search lists the recorded files of its channel.
    void SetRecords(const std::vector<RecordEntry>& records, int parts, bool lying_count = false);
    // Off: relay session requests are answered but the device never joins.
    void SetRelayJoin(bool on);
    // The older relay server a gate-type-3 device names (0x20000003).
    void SetOlderRelay(const std::string& address, uint16_t port, uint32_t sn, const std::string& version);
    // The unsolicited record-file-end notice to the app of the last session.
    void SendFileEnd(uint32_t channel);
    // A recorded file of the channel (times in ms since 1970). With files,
    // a record media connection sends the period its record play asked
    // for, then the file-end notice; without, it sends the clip as live.
    void AddRecordFile(uint32_t channel, uint64_t start_ms, uint64_t end_ms);
    int FileEndsSent() const { return _file_ends_sent.load(); }

    std::vector<DeviceCommand> Commands();
    int Count(uint32_t cmd);
    bool Punched();
    std::string PunchedPeer();
    // Every sub-session start received (28 bytes each), LAN and reliable UDP.
    std::vector<std::string> MediaStarts();
    int FramesSent() const { return _frames_sent.load(); }

    // A datagram the transport did not take on one of this device's sockets.
    void OnForeign(int udp, const char* data, int length, uint32_t ip, uint16_t port);

    // One media connection (LAN TCP or reliable UDP).
    struct Media;

private:

    void Connect();
    void OnGatewayPdu(const WireHeader& header, const std::string& body);
    void OnCommand(const WireHeader& header, const std::string& body);
    void Reply(uint32_t msg_id, uint32_t to, uint32_t cmd, uint16_t seq, const std::string& data);
    std::string OwnRecord();
    void StartMapping();
    void SendStun(int index);
    void StartPunching();
    void PunchRound();
    void SendPunch(int index, uint32_t type, uint32_t ip, uint16_t port);
    void OnDatagram(int index, const char* data, int length, uint32_t ip, uint16_t port);
    void HandOver(int index, uint32_t ip, uint16_t port);
    void OnSearch();
    void AcceptMedia(int fd);
    void AnswerSearch(uint32_t msg_id, uint32_t to, uint16_t seq, uint32_t channel, uint64_t from_ms,
                      uint64_t to_ms);
    void SendSearchParts(uint32_t msg_id, uint32_t to, uint16_t seq, uint32_t channel,
                         const std::vector<RecordEntry>& records);
    void PlanRecord(const std::string& data);
    void StartRecordMedia(Media* media);
    void EndRecordMedia(Media* media);
    void FileEndNotice(uint32_t channel);
    void JoinRelay(const std::string& data);
    void StartSctMedia(SctSocket* socket);
    void Pump(Media* media);
    void Reap();

    static void TimerCb(int fd, short what, void* self);
    static void UdpCb(int fd, short what, void* self);
    static void SearchCb(int fd, short what, void* self);
    static void PaceCb(int fd, short what, void* media);
    static void RecordEndCb(int fd, short what, void* media);
    static void Stamp(std::string& frame);
    static void TcpReadCb(struct bufferevent* bev, void* media);
    static void TcpWriteCb(struct bufferevent* bev, void* media);
    static void TcpEventCb(struct bufferevent* bev, short what, void* media);
    static void SctAccept(SctPort* port, SctSocket* socket, void* self);
    static void SctReadCb(SctSocket* socket, void* media);
    static void SctWriteCb(SctSocket* socket, void* media);
    static void SctEventCb(SctSocket* socket, short what, void* media);

    SimLoop& _loop;
    DeviceConfig _config;
    ClipFrames _clip;
    std::unique_ptr<PduLink> _gateway;
    std::list<std::unique_ptr<PduLink>> _old_links;
    uint32_t _login_id = 0;
    bool _logged_in = false;
    uint16_t _seq = 30000;
    struct event* _timer = nullptr;  // reconnect, heartbeat, mapping and punch rounds (every 100 ms)
    int _ticks = 0;
    bool _stopping = false;

    int _udp[2] = {-1, -1};
    struct event* _udp_event[2] = {nullptr, nullptr};
    uint16_t _udp_port[2] = {0, 0};
    uint32_t _local_addr = 0;
    uint32_t _stun_addr = 0;
    uint32_t _mapped_addr[2] = {0, 0};
    uint16_t _mapped_port[2] = {0, 0};
    bool _mapped[2] = {false, false};
    int _stun_tries = 0;

    std::string _app_record;  // the app's 40 bytes of the last exchange
    uint32_t _app_login = 0;
    int _punch_rounds = 0;
    bool _punching_on = true;
    int _punched_index = -1;
    uint32_t _peer_ip = 0;
    uint16_t _peer_port = 0;
    SctPort* _sct_port = nullptr;

    TcpListener _media_listener;
    uint16_t _media_port = 0;
    std::list<std::unique_ptr<Media>> _media;
    bool _media_silent = false;

    int _search_sock = -1;
    struct event* _search_event = nullptr;

    std::vector<RecordEntry> _records;
    RecordCatalogue _catalogue;
    // The period of the last record play per channel, for the record media
    // connection that follows it.
    std::map<uint32_t, RecordFile> _record_plays;
    int _record_parts = 1;
    bool _lying_count = false;
    bool _relay_join = true;
    std::string _older_relay_address;
    uint16_t _older_relay_port = 0;
    uint32_t _older_relay_sn = 0;
    std::string _older_relay_version;

    bool _truncate = false;
    std::deque<uint32_t> _create_codes;
    std::set<uint32_t> _silent;

    std::mutex _records_mutex;
    std::vector<DeviceCommand> _commands;
    std::vector<std::string> _starts;
    std::atomic<int> _frames_sent{0};
    std::atomic<int> _file_ends_sent{0};
};

}  // namespace cloudsim
