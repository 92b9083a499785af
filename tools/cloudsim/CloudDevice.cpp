/*
 * Acts as a camera device towards a cloud service and its app: it logs in to a gateway, answers
 * the commands relayed there, and sends clip frames over TCP, a relay or a punched UDP path.
 * Outside calls hop onto the SimLoop with Call, and the socket and timer callbacks are registered
 * there too, so the loop guards most state; the command and start logs have _records_mutex
 * instead. A P2P command starts punching, the first punched socket goes to the transport, and
 * whatever connection results becomes a Media that waits for a start message before Pump feeds it.
 * A timer drives reconnecting, STUN retries, punch rounds and the freeing of closed connections.
 */
#include "CloudDevice.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "MediaSender.h"
#include "PduWire.h"
#include "RecordSender.h"
#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "RQ.CmdMessage.pb.h"
#include "api_scudt.h"
#include "stun.h"

namespace cloudsim {

namespace {

// The CMD values are the cmd_id of a relayed envelope, the RELAY values open the join message to a
// relay, and the PUNCH values are the type word at byte 12 of a punch packet.
enum : uint32_t {
    CMD_P2P_INFO = 0x20000001,
    CMD_CREATE_SESSION = 0x20000010,
    CMD_CLOSE_SESSION = 0x20000014,
    CMD_STREAM_INFO = 0x2000001E,
    CMD_FILE_END = 0x20000046,
    CMD_RELAY_ADDRESS = 0x20000003,
    CMD_RELAY_SESSION = 0x20000019,
    CMD_LIVE_PLAY = 0x20000020,
    CMD_RECORD_SEARCH = 0x20000038,
    CMD_RECORD_PLAY = 0x2000003C,
    CMD_RECORD_NONE = 0x20000100,
    RELAY_MAGIC = 0x12345678,
    RELAY_DEVICE_JOIN = 0x10000012,
    PUNCH_REQUEST = 256,
    PUNCH_PUNCH = 257,
    PUNCH_SUCCESS = 258,
};

// The slower periods are counted in these ticks: every 2nd tick (200 ms) a punch round, every 3rd
// (300 ms) a reconnect or STUN retry, every 50th (5 s) a bare header to the gateway.
const int kTickMs = 100;
// With a round on every second tick, 30 rounds last about 6 seconds.
const int kPunchRounds = 30;
// Pump stops queueing once this much output waits on a TCP connection; a quarter of it, 64 KiB, is
// the level at which the write callback asks for more.
const size_t kTcpQueue = 256 * 1024;
const int kFileEndDelayUs = 200000;

// The transport hands datagrams it does not take to one process-wide
// function: it finds the device whose socket it was.
std::mutex g_foreignMutex;
// Keyed by descriptor, with pointers it does not own. HandOver adds a device, and Stop has to take
// it out before the device goes.
std::map<int, CloudDevice*> g_foreign;

// The lock is held through OnForeign, so Stop cannot get past its erase while the device is in use
// here. OnForeign must therefore not take g_foreignMutex itself.
void foreignDatagram(uint16_t, int udp, const void* datagram, int length, uint32_t ip, uint16_t port, void*)
{
    std::lock_guard<std::mutex> guard(g_foreignMutex);
    auto found = g_foreign.find(udp);
    if (found != g_foreign.end())
        found->second->OnForeign(udp, static_cast<const char*>(datagram), length, ip, port);
}

uint32_t hostAddress(const std::string& text)
{
    struct in_addr in;
    if (inet_pton(AF_INET, text.c_str(), &in) != 1)
        return 0;
    return ntohl(in.s_addr);
}

// Takes the address in host order and returns a non-blocking socket, or -1 with nothing left open.
// Port 0 lets the kernel choose, and boundPort then tells which it was. With reuse several sockets
// on one host can share a port, as devices answering on the same search port must.
int openUdp(uint32_t address, uint16_t port, bool reuse)
{
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (sock < 0)
        return -1;
    int one = 1;
    if (reuse)
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    if (bind(sock, reinterpret_cast<struct sockaddr*>(&at), sizeof at) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

// The address starts zeroed, so a failed getsockname gives port 0.
uint16_t boundPort(int sock)
{
    struct sockaddr_in at = {};
    socklen_t length = sizeof at;
    getsockname(sock, reinterpret_cast<struct sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

// The local address that reaches `ip`: a bound-to-any socket has none of
// its own to report.
uint32_t routeSource(uint32_t ip)
{
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0)
        return 0;
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(ip);
    uint32_t source = 0;
    // Connecting a datagram socket sends nothing: it makes the kernel pick a route, and with it
    // the source address that getsockname reports. Without a route the result stays 0.
    if (connect(probe, reinterpret_cast<struct sockaddr*>(&to), sizeof to) == 0) {
        struct sockaddr_in at = {};
        socklen_t length = sizeof at;
        getsockname(probe, reinterpret_cast<struct sockaddr*>(&at), &length);
        source = ntohl(at.sin_addr.s_addr);
    }
    close(probe);
    return source;
}

// A closed socket (-1) or a port of 0 is dropped quietly, so callers may pass addresses that were
// not filled in. The result of sendto is ignored as well: a lost datagram is made up for by the
// next round or retry.
void sendTo(int sock, const void* data, size_t length, uint32_t ip, uint16_t port)
{
    if (sock < 0 || port == 0)
        return;
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ip);
    sendto(sock, data, length, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}

// Reads a fixed-width text field that ends at its first NUL or, when it fills the field, at the
// full width. A body too short to hold the whole field gives an empty string, even if part of the
// field is there.
std::string fieldText(const std::string& body, size_t offset, size_t width)
{
    if (body.size() < offset + width)
        return std::string();
    const char* start = body.data() + offset;
    return std::string(start, strnlen(start, width));
}

// Twelve zero bytes and three words make 24 bytes, the length by which OnDatagram and OnForeign
// know a punch packet. The type lands at byte 12, the device's login id at 16 and the app's at 20.
std::string punchPacket(uint32_t type, uint32_t device, uint32_t app)
{
    std::string packet(12, '\0');
    PutU32(packet, type);
    PutU32(packet, device);
    PutU32(packet, app);
    return packet;
}

// One byte less than the app reads of an answer to `cmd`.
size_t shortOf(uint32_t cmd, size_t size)
{
    // For other commands size + 1 makes the limit the size itself, so they go out whole. A 12-byte
    // session answer shrinks to 11 and loses the end of its code; the 8-byte stream answer shrinks
    // to 4 and loses the bits at index 4.
    size_t read = cmd == CMD_CREATE_SESSION ? 12 : cmd == CMD_STREAM_INFO ? 5 : cmd == CMD_P2P_INFO ? 40
                  : cmd == CMD_FILE_END     ? 4
                                            : size + 1;
    return std::min(size, read - 1);
}

// These readers check no bounds. The caller has to compare the length with the last byte it reads
// first, as OnCommand, PlanRecord and JoinRelay do.
uint32_t recordU32(const std::string& record, size_t offset) { return GetU32(reinterpret_cast<const unsigned char*>(record.data()) + offset); }

uint16_t recordU16(const std::string& record, size_t offset) { return GetU16(reinterpret_cast<const unsigned char*>(record.data()) + offset); }

// The low word comes first: words 1 and 2 in that order give 0x200000001.
uint64_t recordU64(const std::string& record, size_t offset)
{
    return static_cast<uint64_t>(recordU32(record, offset)) | static_cast<uint64_t>(recordU32(record, offset + 4)) << 32;
}

}  // namespace

// One media connection, over either bev or sct; the one that is set tells Pump where to write. The
// device's _media list owns it, while the callbacks hold it as a plain pointer.
struct CloudDevice::Media {
    CloudDevice* device = nullptr;
    struct bufferevent* bev = nullptr;
    SctSocket* sct = nullptr;
    // Collects input until the start message is complete. Later input is read and dropped.
    std::string inbox;
    bool started = false;
    // Set by callbacks in place of deleting the Media they are working on; Reap deletes it on a
    // later tick.
    bool closed = false;
    MediaSender sender;
    // A record play's period, in place of the live clip.
    std::unique_ptr<RecordSender> record;
    uint32_t channel = 0;
    // Keeps the end-of-file notice to one per connection, however often Pump finds the record
    // finished.
    bool record_done = false;
    struct event* record_end = nullptr;
    // The frame taken from the sender but not yet accepted by the connection. It stays here across
    // calls, so a full queue loses no frame.
    std::string pending;
    struct event* pace = nullptr;

    Media(CloudDevice* d, const ClipFrames* clip, int repeat) : device(d), sender(clip, repeat) {}
    ~Media()
    {
        // Both events carry this Media as their argument, so they must not outlive it. A
        // connection that its event callback has already closed is null by now and is not freed
        // twice.
        if (record_end != nullptr)
            event_free(record_end);
        if (pace != nullptr)
            event_free(pace);
        if (bev != nullptr)
            bufferevent_free(bev);
        if (sct != nullptr)
            SctSockClose(sct);
    }
};

CloudDevice::CloudDevice(SimLoop& loop, DeviceConfig config) : _loop(loop), _config(std::move(config)) {}

// Stop runs through the loop, so the loop has to outlive the device and still be able to serve a
// Call.
CloudDevice::~CloudDevice() { Stop(); }

// A clip that does not load ends the start before a socket is opened. When a later step fails,
// what was already opened stays in place for Stop or the destructor to release.
bool CloudDevice::Start()
{
    if (!_config.clip.empty() && !_clip.Load(_config.clip))
        return false;
    bool ok = true;
    // The lambda writes ok by reference and it is read right after, so this depends on Call
    // returning only when the lambda has run. The getters below rely on the same thing.
    _loop.Call([&] {
        _stopping = false;
        uint32_t bind = hostAddress(_config.address);
        _stun_addr = hostAddress(_config.stun_host);
        // Comes after _stun_addr, which the route probe needs. This is the address that OwnRecord
        // gives the app as the local one, so with no bind address it has to be looked up.
        _local_addr = bind != 0 ? bind : routeSource(_stun_addr);
        ok = _media_listener.Start(_loop.Base(), _config.address, 0, [this](int fd) { AcceptMedia(fd); });
        // The listener was started on port 0, so its port is known only now. LAN search answers
        // pass it on.
        _media_port = _media_listener.Port();
        for (int i = 0; i < 2 && ok; ++i) {
            _udp[i] = openUdp(bind, 0, false);
            ok = _udp[i] >= 0;
            if (!ok)
                break;
            _udp_port[i] = boundPort(_udp[i]);
            _udp_event[i] = event_new(_loop.Base(), _udp[i], EV_READ | EV_PERSIST, UdpCb, this);
            event_add(_udp_event[i], nullptr);
        }
        // The search port is a configured number, unlike the two media sockets above, hence the
        // address reuse.
        if (ok && _config.lan_search) {
            _search_sock = openUdp(bind, _config.search_port, true);
            ok = _search_sock >= 0;
            if (ok) {
                _search_event = event_new(_loop.Base(), _search_sock, EV_READ | EV_PERSIST, SearchCb, this);
                event_add(_search_event, nullptr);
            }
        }
        // No descriptor and EV_PERSIST: a plain repeating timer.
        _timer = event_new(_loop.Base(), -1, EV_PERSIST, TimerCb, this);
        struct timeval tick = {0, kTickMs * 1000};
        event_add(_timer, &tick);
        Connect();
        // Needs the UDP sockets and the STUN address from above, since a request has to leave from
        // the socket whose mapping it asks for.
        StartMapping();
    });
    return ok;
}

void CloudDevice::Stop()
{
    _loop.Call([this] {
        // TimerCb looks at this before it touches anything else.
        _stopping = true;
        if (_timer != nullptr)
            event_free(_timer);
        _timer = nullptr;
        _gateway.reset();
        _old_links.clear();
        _logged_in = false;
        // Drops the transport's sockets along with their Media before the port they came from is
        // closed below.
        _media.clear();
        _media_listener.Stop();
        if (_sct_port != nullptr)
            SctPortClose(_sct_port);
        _sct_port = nullptr;
        {
            // Must come before the descriptors are closed: the system may give a closed number to
            // another socket, and the map would then lead to this device.
            std::lock_guard<std::mutex> guard(g_foreignMutex);
            for (int i = 0; i < 2; ++i)
                g_foreign.erase(_udp[i]);
        }
        for (int i = 0; i < 2; ++i) {
            if (_udp_event[i] != nullptr)
                event_free(_udp_event[i]);
            _udp_event[i] = nullptr;
            if (_udp[i] >= 0) {
                // The punched socket has belonged to the transport since HandOver, so it is passed
                // to the loop to retire. The other one is still the device's own and is closed
                // here.
                if (i == _punched_index)
                    _loop.RetireSocket(_udp[i]);
                else
                    close(_udp[i]);
            }
            _udp[i] = -1;
        }
        if (_search_event != nullptr)
            event_free(_search_event);
        _search_event = nullptr;
        if (_search_sock >= 0)
            close(_search_sock);
        _search_sock = -1;
    });
}

// Gateway ---------------------------------------------------------------------

void CloudDevice::Connect()
{
    // The former link is set aside, not destroyed; Reap removes it once it reports itself closed.
    if (_gateway)
        _old_links.push_back(std::move(_gateway));
    _logged_in = false;
    // The three callbacks take in PDUs, clear the login when the link goes down, and send the
    // login request when it comes up.
    _gateway.reset(new PduLink(
        _loop.Base(), _config.gateway_host, _config.gateway_port,
        [this](PduLink*, const WireHeader& header, const std::string& body) { OnGatewayPdu(header, body); },
        [this](PduLink*) { _logged_in = false; },
        [this](PduLink* link) {
            RQ::Cloud::RQLoginReq login;
            login.set_user_name(_config.id);
            login.set_client_role(RQ::BaseDefine::CLIENT_ROLE_DEVICE);
            login.set_client_version("cloudsim gate=" + std::to_string(_config.gate_type));
            // Command 261 is answered by 262. Until that arrives with result 0, _logged_in stays
            // false.
            link->Send(EncodePdu(1, 261, _seq++, login.SerializeAsString()));
        }));
}

bool CloudDevice::LoggedIn()
{
    bool in = false;
    _loop.Call([&] { in = _logged_in; });
    return in;
}

// The id outlives a dropped link, as only the next good login replaces it. Ask LoggedIn whether it
// is current.
uint32_t CloudDevice::LoginId()
{
    uint32_t id = 0;
    _loop.Call([&] { id = _login_id; });
    return id;
}

void CloudDevice::OnGatewayPdu(const WireHeader& header, const std::string& body)
{
    // A refused login is not retried on the same link: TimerCb connects anew only after the link
    // has closed.
    if (header.command == 262) {
        RQ::Cloud::RQLoginRes answer;
        if (answer.ParseFromString(body) && answer.result_code() == 0) {
            _login_id = answer.client_id();
            _logged_in = true;
        }
        return;
    }
    if (header.command == 769)
        OnCommand(header, body);
}

// Message id and sequence number are those of the request, so the app can match the answer to it.
// With no gateway link the answer is dropped.
void CloudDevice::Reply(uint32_t msg_id, uint32_t to, uint32_t cmd, uint16_t seq, const std::string& data)
{
    RQ::BaseDefine::TransmitMsgHeader answer;
    answer.set_msg_id(msg_id);
    answer.set_from_clientid(_login_id);
    answer.set_to_clientid(to);
    answer.set_user_name(_config.id);
    answer.set_cmd_id(cmd);
    answer.set_to_client_role(RQ::BaseDefine::CLIENT_ROLE_APP);
    // Only the inner data is cut. The envelope around it still parses, so the short answer reaches
    // the app's own decoding.
    answer.set_msg_data(_truncate ? data.substr(0, shortOf(cmd, data.size())) : data);
    if (_gateway)
        _gateway->Send(EncodePdu(2, 769, seq, answer.SerializeAsString()));
}

void CloudDevice::OnCommand(const WireHeader& header, const std::string& body)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromString(body))
        return;
    uint32_t cmd = envelope.cmd_id();
    {
        // The command is logged before the silence check, so Commands and Count show it even when
        // it gets no answer. The lock is there for those readers, which do not go through the
        // loop.
        std::lock_guard<std::mutex> guard(_records_mutex);
        _commands.push_back({cmd, envelope.msg_data(), envelope.from_clientid()});
    }
    // Punch packets and end-of-file notices are addressed to this id, that is, to whoever sent the
    // latest command.
    _app_login = envelope.from_clientid();
    if (_silent.count(cmd) != 0)
        return;
    const std::string& data = envelope.msg_data();
    switch (cmd) {
    case CMD_CREATE_SESSION: {
        uint32_t code;
        // Queued codes come first and are used up one per request, whatever the credentials say.
        // Once the queue is empty the credentials decide again.
        if (!_create_codes.empty()) {
            code = _create_codes.front();
            _create_codes.pop_front();
        } else if (_config.gate_type == 4) {
            // Gate type 4 carries the request as protobuf. The others use a fixed layout with the
            // user at byte 40 and the password at 72, 32 bytes each, so a full request has at
            // least 72 + 32 = 104 bytes.
            RQ::CmdMessage::TransmitCreateSessionReq request;
            bool good = request.ParseFromString(data) && request.dev_user_name() == _config.user &&
                        request.dev_passwd() == _config.password;
            code = good ? 0 : 7;
        } else {
            bool good = fieldText(data, 40, 32) == _config.user && fieldText(data, 72, 32) == _config.password;
            code = good ? 0 : 7;
        }
        // Eight zero bytes and then the code at byte 8: 12 bytes in all.
        std::string answer(8, '\0');
        PutU32(answer, code);
        Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, answer);
        break;
    }
    case CMD_STREAM_INFO: {
        std::string answer(8, '\0');
        answer[4] = static_cast<char>(_config.stream_bits);
        Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, answer);
        break;
    }
    case CMD_P2P_INFO:
        if (data.size() < 40)
            break;
        // Kept for PunchRound, which reads the app's addresses from it. Its first word replaces
        // the envelope's sender as the app's id.
        _app_record = data.substr(0, 40);
        _app_login = recordU32(_app_record, 0);
        // The app gets the device's addresses before the first punch packet leaves.
        Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, OwnRecord());
        StartPunching();
        break;
    case CMD_LIVE_PLAY:
        // The words at bytes 4 and 8 are echoed. A shorter request gets no answer.
        if (data.size() >= 12) {
            std::string answer;
            PutU32(answer, recordU32(data, 4));
            PutU32(answer, recordU32(data, 8));
            Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, answer);
        }
        break;
    case CMD_RECORD_PLAY:
        PlanRecord(data);
        // Four bytes are enough for an answer, but PlanRecord needs 32 to note a period, so a
        // short command is answered without changing the plan.
        if (data.size() >= 4)
            Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, data.substr(0, 4));
        break;
    case CMD_RECORD_SEARCH:
        // The end time is the last field, at byte 14 and 8 bytes long, hence 22.
        if (data.size() >= 22)
            AnswerSearch(envelope.msg_id(), envelope.from_clientid(), header.seq, recordU16(data, 0),
                         recordU64(data, 6), recordU64(data, 14));
        break;
    case CMD_RELAY_SESSION:
        // With joining switched off the command is still answered, but no connection to the relay
        // is made.
        if (_relay_join)
            JoinRelay(data);
        Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, std::string(4, '\0'));
        break;
    case CMD_RELAY_ADDRESS: {
        // The address has bytes 0 to 31 and is cut at 31 characters, so a NUL always ends it. The
        // port follows at 32, the serial at 34, and the version text with its own NUL from 38.
        std::string answer(38, '\0');
        memcpy(&answer[0], _older_relay_address.data(), std::min<size_t>(_older_relay_address.size(), 31));
        memcpy(&answer[32], &_older_relay_port, 2);
        memcpy(&answer[34], &_older_relay_sn, 4);
        answer += _older_relay_version;
        answer += '\0';
        Reply(envelope.msg_id(), envelope.from_clientid(), cmd, header.seq, answer);
        break;
    }
    default:
        // Closing, audio, PTZ, stops, continue and the repeated P2P record
        // are only noted.
        break;
    }
}

void CloudDevice::AnswerSearch(uint32_t msg_id, uint32_t to, uint16_t seq, uint32_t channel, uint64_t from_ms,
                               uint64_t to_ms)
{
    // Records set by SetRecords win over the catalogue and are sent whatever period was asked for.
    // If both are empty, this branch leads to the "none" answer.
    if (!_records.empty() || _catalogue.Empty()) {
        SendSearchParts(msg_id, to, seq, channel, _records);
        return;
    }
    std::vector<RecordEntry> found;
    for (const RecordFile& file : _catalogue.Overlapping(channel, from_ms, to_ms))
        found.push_back({file.start_ms, file.end_ms, static_cast<uint32_t>(file.end_ms - file.start_ms)});
    SendSearchParts(msg_id, to, seq, channel, found);
}

void CloudDevice::SendSearchParts(uint32_t msg_id, uint32_t to, uint16_t seq, uint32_t channel,
                                  const std::vector<RecordEntry>& records)
{
    // The loop below would send nothing at all for an empty list, so this case has a command of
    // its own.
    if (records.empty()) {
        Reply(msg_id, to, CMD_RECORD_NONE, seq, std::string());
        return;
    }
    size_t parts = static_cast<size_t>(std::max(1, _record_parts));
    // Rounds up: 7 records in 3 parts give 3 per message, so 3, 3 and 1. Rounding can also save a
    // message: 4 records in 3 parts go as 2 and 2. The max above keeps the divisor from being 0.
    size_t per = (records.size() + parts - 1) / parts;
    for (size_t first = 0; first < records.size(); first += per) {
        size_t n = std::min(per, records.size() - first);
        bool last = first + n >= records.size();
        std::string part;
        PutU32(part, channel);
        // Marks the closing message of the series. The total that follows counts the records of
        // the whole series, the number after that those of this message.
        part += static_cast<char>(last ? 1 : 0);
        PutU32(part, static_cast<uint32_t>(records.size()));
        // A lying count claims 10 records more than the message holds, to show how the app copes
        // with it.
        PutU32(part, static_cast<uint32_t>(n + (_lying_count ? 10 : 0)));
        for (size_t i = first; i < first + n; ++i) {
            // Each record takes 53 bytes, with the start at 4, the end at 12 and the total at 20;
            // the rest stays zero.
            std::string record(53, '\0');
            memcpy(&record[4], &records[i].start, 8);
            memcpy(&record[12], &records[i].end, 8);
            memcpy(&record[20], &records[i].total, 4);
            part += record;
        }
        Reply(msg_id, to, CMD_RECORD_SEARCH, seq, part);
    }
}

// A record play names channel, period and buffer length, no file: the
// media connection it is followed by sends that period. A skip sends the
// same command; it is taken as the period of the next record connection.
void CloudDevice::PlanRecord(const std::string& data)
{
    if (data.size() < 32)
        return;
    // The latest play of a channel replaces the one before. StartRecordMedia does not remove the
    // entry, so a further connection on that channel gets the same period.
    _record_plays[recordU32(data, 0)] = {recordU64(data, 8), recordU64(data, 24)};
}

void CloudDevice::AddRecordFile(uint32_t channel, uint64_t start_ms, uint64_t end_ms)
{
    // One file is enough to change the behaviour: searches without set records, and record
    // connections, then go by the catalogue.
    _loop.Call([&] { _catalogue.Add(channel, start_ms, end_ms); });
}

// Connects out to the relay named in the command: address at byte 4, port at 8, and at 10 and 14
// two words that are handed back in the join. From then on the connection is like an accepted one
// and waits for the app's start message.
void CloudDevice::JoinRelay(const std::string& data)
{
    if (data.size() < 18)
        return;
    struct sockaddr_in relay;
    memset(&relay, 0, sizeof relay);
    relay.sin_family = AF_INET;
    relay.sin_addr.s_addr = htonl(recordU32(data, 4));
    relay.sin_port = htons(recordU16(data, 8));
    Media* media = new Media(this, &_clip, _config.repeat);
    _media.emplace_back(media);
    media->bev = bufferevent_socket_new(_loop.Base(), -1, BEV_OPT_CLOSE_ON_FREE);
    bufferevent_setcb(media->bev, TcpReadCb, TcpWriteCb, TcpEventCb, media);
    bufferevent_setwatermark(media->bev, EV_WRITE, kTcpQueue / 4, 0);
    // On failure the Media stays in the list, marked closed, and Reap frees it together with its
    // bufferevent.
    if (bufferevent_socket_connect(media->bev, reinterpret_cast<struct sockaddr*>(&relay), sizeof relay) != 0) {
        media->closed = true;
        return;
    }
    std::string join;
    PutU32(join, RELAY_MAGIC);
    PutU32(join, RELAY_DEVICE_JOIN);
    PutU32(join, 8);
    PutU32(join, recordU32(data, 10));
    PutU32(join, recordU32(data, 14));
    // The connection is usually still being set up here; the bufferevent keeps the bytes and sends
    // them once it stands, ahead of any frame.
    bufferevent_write(media->bev, join.data(), join.size());
    bufferevent_enable(media->bev, EV_READ | EV_WRITE);
}

// A non-empty list replaces the catalogue in search answers until an empty one is set. Fewer than
// 1 part counts as 1.
void CloudDevice::SetRecords(const std::vector<RecordEntry>& records, int parts, bool lying_count)
{
    _loop.Call([&] {
        _records = records;
        _record_parts = parts;
        _lying_count = lying_count;
    });
}

void CloudDevice::SetRelayJoin(bool on)
{
    _loop.Call([this, on] { _relay_join = on; });
}

void CloudDevice::SetOlderRelay(const std::string& address, uint16_t port, uint32_t sn, const std::string& version)
{
    _loop.Call([&] {
        _older_relay_address = address;
        _older_relay_port = port;
        _older_relay_sn = sn;
        _older_relay_version = version;
    });
}

void CloudDevice::SendFileEnd(uint32_t channel)
{
    // Goes through the loop, while RecordEndCb already runs there and calls FileEndNotice
    // directly.
    _loop.Call([&] { FileEndNotice(channel); });
}

void CloudDevice::FileEndNotice(uint32_t channel)
{
    std::string data;
    PutU32(data, channel);
    // No request precedes a notice, so one fresh number serves as both message id and sequence
    // number.
    uint16_t seq = _seq++;
    Reply(seq, _app_login, CMD_FILE_END, seq, data);
    _file_ends_sent++;
}

// P2P -------------------------------------------------------------------------

std::string CloudDevice::OwnRecord()
{
    // Builds 40 bytes: the login id, a zero word, the two local addresses at 8 and 16, and the two
    // mapped ones at 24 and 32. An address is a 2-byte port, 2 zero bytes and a 4-byte IP.
    // PunchRound reads the app's record by the same offsets.
    std::string record;
    PutU32(record, _login_id);
    PutU32(record, 0);
    for (int i = 0; i < 2; ++i) {
        PutU16(record, _udp_port[i]);
        PutU16(record, 0);
        PutU32(record, _local_addr);
    }
    for (int i = 0; i < 2; ++i) {
        PutU16(record, _mapped_port[i]);
        PutU16(record, 0);
        PutU32(record, _mapped_addr[i]);
    }
    return record;
}

void CloudDevice::StartMapping()
{
    // The first requests go out at once. TimerCb repeats them every 300 ms for whichever socket
    // has no answer, up to 50 times or about 15 seconds.
    _stun_tries = 0;
    SendStun(0);
    SendStun(1);
}

void CloudDevice::SendStun(int index)
{
    StunMsg request;
    StunText noName;
    memset(&noName, 0, sizeof noName);
    stunBuildReqSimple(&request, &noName, false, false, 0);
    char buffer[512];
    unsigned length = stunEncodeMessage(&request, buffer, sizeof buffer, nullptr);
    // Sent from the very socket that will do the punching: a NAT mapping belongs to the local
    // port, so one found through another socket would be of no use.
    sendTo(_udp[index], buffer, length, _stun_addr, _config.stun_port);
}

bool CloudDevice::Mapped()
{
    bool mapped = false;
    _loop.Call([&] { mapped = _mapped[0] && _mapped[1]; });
    return mapped;
}

void CloudDevice::StartPunching()
{
    // A new P2P command starts a full set of rounds again, the first of them right away and the
    // others from the timer.
    _punch_rounds = 0;
    PunchRound();
}

void CloudDevice::PunchRound()
{
    // The timer calls this from the start, so it does nothing until an app record has come in.
    // Rounds do not stop at the first success; they run until the count is used up.
    if (!_punching_on || _app_record.size() < 40 || _punch_rounds >= kPunchRounds)
        return;
    _punch_rounds++;
    // Towards the app's addresses: this opens the device's own NAT for the
    // app's packets, and may reach the app first.
    SendPunch(0, PUNCH_REQUEST, recordU32(_app_record, 28), recordU16(_app_record, 24));
    // Socket 0 goes to the app's first address of either kind and socket 1 to the second, with the
    // mapped address before the local one. An address with port 0 is skipped by sendTo.
    SendPunch(0, PUNCH_REQUEST, recordU32(_app_record, 12), recordU16(_app_record, 8));
    SendPunch(1, PUNCH_REQUEST, recordU32(_app_record, 36), recordU16(_app_record, 32));
    SendPunch(1, PUNCH_REQUEST, recordU32(_app_record, 20), recordU16(_app_record, 16));
}

void CloudDevice::SendPunch(int index, uint32_t type, uint32_t ip, uint16_t port)
{
    std::string packet = punchPacket(type, _login_id, _app_login);
    sendTo(_udp[index], packet.data(), packet.size(), ip, port);
}

void CloudDevice::SetPunching(bool on)
{
    // When off, the device sends no punch requests and leaves incoming ones unanswered, also on a
    // socket the transport already holds.
    _loop.Call([this, on] { _punching_on = on; });
}

void CloudDevice::UdpCb(int fd, short, void* self)
{
    CloudDevice* device = static_cast<CloudDevice*>(self);
    int index = fd == device->_udp[0] ? 0 : 1;
    char buffer[2048];
    struct sockaddr_in from = {};
    socklen_t length = sizeof from;
    // One datagram is read per call. The event is level-triggered, so if more are waiting the loop
    // calls again.
    ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<struct sockaddr*>(&from), &length);
    if (n <= 0)
        return;
    device->OnDatagram(index, buffer, static_cast<int>(n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
}

void CloudDevice::OnDatagram(int index, const char* data, int length, uint32_t ip, uint16_t port)
{
    // Length alone separates punch packets from STUN answers on these sockets.
    if (length == 24) {
        uint32_t type = GetU32(reinterpret_cast<const unsigned char*>(data) + 12);
        if (!_punching_on || (type != PUNCH_PUNCH && type != PUNCH_REQUEST))
            return;
        // Once one socket is punched only it confirms: the app takes the
        // first confirmation's sender as its peer, and only that socket
        // carries the transport.
        if (_punched_index >= 0 && index != _punched_index)
            return;
        SendPunch(index, PUNCH_SUCCESS, ip, port);
        // The first punched socket wins and is handed over after its confirmation. Later punch
        // packets on it arrive through OnForeign, as its read event is gone by then.
        if (_punched_index < 0)
            HandOver(index, ip, port);
        return;
    }
    // Only an answer from the STUN server's own address that carries a mapped address counts. It
    // is stored for the socket it came in on.
    StunMsg answer;
    if (ip != _stun_addr || !stunParseMessage(data, static_cast<unsigned>(length), &answer) ||
        !answer.hasMappedAddress)
        return;
    _mapped[index] = true;
    _mapped_addr[index] = answer.mappedAddress.ipv4.addr;
    _mapped_port[index] = answer.mappedAddress.ipv4.port;
}

// Answers the app's repeated punches after the hand-over, when its first confirmation may have
// been lost. It runs under g_foreignMutex and sends on the descriptor it is given.
void CloudDevice::OnForeign(int udp, const char* data, int length, uint32_t ip, uint16_t port)
{
    if (length != 24 || !_punching_on)
        return;
    uint32_t type = GetU32(reinterpret_cast<const unsigned char*>(data) + 12);
    if (type != PUNCH_PUNCH && type != PUNCH_REQUEST)
        return;
    std::string packet = punchPacket(PUNCH_SUCCESS, _login_id, _app_login);
    sendTo(udp, packet.data(), packet.size(), ip, port);
}

// The punched socket from now on belongs to the transport's listening side.
void CloudDevice::HandOver(int index, uint32_t ip, uint16_t port)
{
    _punched_index = index;
    _peer_ip = ip;
    _peer_port = port;
    // The device stops reading the socket before the transport starts; otherwise the two would
    // take datagrams from each other.
    if (_udp_event[index] != nullptr)
        event_free(_udp_event[index]);
    _udp_event[index] = nullptr;
    {
        // Entered before the port opens, so a punch packet that reaches the transport right away
        // already finds its device.
        std::lock_guard<std::mutex> guard(g_foreignMutex);
        g_foreign[_udp[index]] = this;
    }
    SctStartup(foreignDatagram, nullptr);
    _sct_port = SctServerOpen(_loop.Ground(), _udp[index], SctAccept, this);
}

bool CloudDevice::Punched()
{
    bool punched = false;
    _loop.Call([&] { punched = _punched_index >= 0; });
    return punched;
}

std::string CloudDevice::PunchedPeer()
{
    std::string peer;
    _loop.Call([&] {
        if (_punched_index < 0)
            return;
        struct in_addr in;
        in.s_addr = htonl(_peer_ip);
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &in, text, sizeof text);
        peer = std::string(text) + ":" + std::to_string(_peer_port);
    });
    return peer;
}

// Ticks -----------------------------------------------------------------------

void CloudDevice::TimerCb(int, short, void* self)
{
    CloudDevice* device = static_cast<CloudDevice*>(self);
    if (device->_stopping)
        return;
    device->_ticks++;
    // Runs ahead of the reconnect, so a link that Connect sets aside below is freed on a later
    // tick at the earliest.
    device->Reap();
    if ((!device->_gateway || device->_gateway->Closed()) && device->_ticks % 3 == 0)
        device->Connect();
    if (device->_logged_in && device->_ticks % 50 == 0 && device->_gateway)
        device->_gateway->Send(EncodeHeader(WIRE_HEADER, 7, 1793, device->_seq++));
    if ((!device->_mapped[0] || !device->_mapped[1]) && device->_stun_tries < 50 && device->_ticks % 3 == 0) {
        device->_stun_tries++;
        for (int i = 0; i < 2; ++i) {
            // A punched socket is passed over, since its datagrams no longer come to OnDatagram
            // and a mapping could not be noted.
            if (!device->_mapped[i] && i != device->_punched_index)
                device->SendStun(i);
        }
    }
    if (device->_ticks % 2 == 0)
        device->PunchRound();
}

void CloudDevice::Reap()
{
    // Apart from Stop, the one place where old links and Media are destroyed. It is called from
    // the timer, outside the callbacks that mark them closed.
    _old_links.remove_if([](const std::unique_ptr<PduLink>& link) { return link->Closed(); });
    _media.remove_if([](const std::unique_ptr<Media>& media) { return media->closed; });
}

// LAN search ------------------------------------------------------------------

void CloudDevice::SearchCb(int fd, short, void* self)
{
    CloudDevice* device = static_cast<CloudDevice*>(self);
    char buffer[1536];
    struct sockaddr_in from = {};
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<struct sockaddr*>(&from), &length);
    if (n <= 0)
        return;
    // The content of the request does not matter: any datagram on the search port is answered,
    // straight to its sender.
    std::string answer = "{\"SerialNum\":\"" + device->_config.id + "\",\"DevPort\":" +
                         std::to_string(device->_media_port) + ",\"DevType\":\"cloudsim\"}";
    sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<struct sockaddr*>(&from), length);
}

// Media -----------------------------------------------------------------------

void CloudDevice::SetTruncatedAnswers(bool on)
{
    _loop.Call([this, on] { _truncate = on; });
}

void CloudDevice::SetMediaSilent(bool silent)
{
    // Connections are still accepted and their starts logged; only the frames are held back.
    // Switching it off sends nothing by itself: frames go on with the next call of Pump.
    _loop.Call([this, silent] { _media_silent = silent; });
}

void CloudDevice::AcceptMedia(int fd)
{
    Media* media = new Media(this, &_clip, _config.repeat);
    // The list owns the Media from here on, before any callback can be given its pointer.
    _media.emplace_back(media);
    media->bev = bufferevent_socket_new(_loop.Base(), fd, BEV_OPT_CLOSE_ON_FREE);
    bufferevent_setcb(media->bev, TcpReadCb, TcpWriteCb, TcpEventCb, media);
    // With this low mark the write callback comes when 64 KiB or less are left to send, so the
    // queue is refilled before it runs dry.
    bufferevent_setwatermark(media->bev, EV_WRITE, kTcpQueue / 4, 0);
    bufferevent_enable(media->bev, EV_READ | EV_WRITE);
}

void CloudDevice::SctAccept(SctPort*, SctSocket* socket, void* self)
{
    static_cast<CloudDevice*>(self)->StartSctMedia(socket);
}

void CloudDevice::StartSctMedia(SctSocket* socket)
{
    Media* media = new Media(this, &_clip, _config.repeat);
    _media.emplace_back(media);
    media->sct = socket;
    // The callbacks and their argument are in place before the socket is enabled, so no event can
    // arrive without its Media.
    SctClientSetCb(socket, SctReadCb, SctWriteCb, SctEventCb, media);
    SctClientSetWaterMark(socket, 0x04, 32768, 65536);
    SctClientSetWaterMark(socket, 0x02, 1, 65536);
    SctSocketEnable(socket, 0x02 | 0x04);
}

// Takes the 28-byte start, then starts the frames.
static bool takeStart(CloudDevice::Media* media, std::vector<std::string>& starts, std::mutex& mutex)
{
    // True once per connection, when the start is complete. It may come in several pieces, which
    // the inbox joins.
    if (media->started || media->inbox.size() < MediaSender::START_LENGTH)
        return false;
    // MediaStarts reads the same list from outside the loop.
    std::lock_guard<std::mutex> guard(mutex);
    starts.push_back(media->inbox.substr(0, MediaSender::START_LENGTH));
    media->started = true;
    return true;
}

void CloudDevice::TcpReadCb(struct bufferevent* bev, void* argument)
{
    Media* media = static_cast<Media*>(argument);
    char buffer[4096];
    size_t n;
    // Input is drained even after the start, so it does not pile up in the buffer.
    while ((n = bufferevent_read(bev, buffer, sizeof buffer)) > 0) {
        if (!media->started)
            media->inbox.append(buffer, n);
    }
    CloudDevice* device = media->device;
    if (takeStart(media, device->_starts, device->_records_mutex)) {
        // Comes before the first Pump, which would otherwise take its frame from the live clip.
        device->StartRecordMedia(media);
        device->Pump(media);
    }
}

void CloudDevice::TcpWriteCb(struct bufferevent*, void* media)
{
    Media* m = static_cast<Media*>(media);
    // Sends more as the queue empties. A paced connection leaves this to its timer, or frames
    // would go out faster than the set rate.
    if (!m->device->_config.paced)
        m->device->Pump(m);
}

void CloudDevice::TcpEventCb(struct bufferevent* bev, short what, void* media)
{
    // Every other event, end of stream or error, ends the connection. The bufferevent is freed
    // here and cleared, so ~Media leaves it alone.
    if (what & BEV_EVENT_CONNECTED)
        return;
    Media* m = static_cast<Media*>(media);
    bufferevent_free(bev);
    m->bev = nullptr;
    m->closed = true;
}

void CloudDevice::SctReadCb(SctSocket* socket, void* argument)
{
    Media* media = static_cast<Media*>(argument);
    char buffer[4096];
    int n;
    while ((n = SctRead(socket, buffer, sizeof buffer)) > 0) {
        if (!media->started)
            media->inbox.append(buffer, static_cast<size_t>(n));
    }
    CloudDevice* device = media->device;
    if (takeStart(media, device->_starts, device->_records_mutex)) {
        device->StartRecordMedia(media);
        device->Pump(media);
    }
}

void CloudDevice::SctWriteCb(SctSocket*, void* media)
{
    Media* m = static_cast<Media*>(media);
    if (!m->device->_config.paced)
        m->device->Pump(m);
}

void CloudDevice::SctEventCb(SctSocket* socket, short what, void* media)
{
    Media* m = static_cast<Media*>(media);
    // An event with this bit leaves the connection open; any other closes the socket here and
    // leaves the Media to Reap.
    if (what & 0x80)
        return;
    SctSockClose(socket);
    m->sct = nullptr;
    m->closed = true;
}

void CloudDevice::PaceCb(int, short, void* media)
{
    Media* m = static_cast<Media*>(media);
    m->device->Pump(m);
}

void CloudDevice::StartRecordMedia(Media* media)
{
    // takeStart has made sure that the inbox holds a whole start message.
    MediaStart start = MediaSender::ParseStart(reinterpret_cast<const unsigned char*>(media->inbox.data()));
    // The live clip stays in use unless the start has type 3, the catalogue has files and a play
    // command has named a period for this channel.
    if (start.type != 3 || _catalogue.Empty())
        return;
    auto play = _record_plays.find(start.channel);
    if (play == _record_plays.end())
        return;
    const RecordFile& period = play->second;
    media->channel = start.channel;
    media->record.reset(new RecordSender(&_clip, _catalogue.Overlapping(start.channel, period.start_ms, period.end_ms),
                                         period.start_ms, period.end_ms));
}

// The notice travels through the gateway, the frames through the media
// path: the app takes the notice as the end of what it receives, so it goes
// a while after the last frame has left.
void CloudDevice::EndRecordMedia(Media* media)
{
    // Pump comes here whenever the record has no more frames, on a paced connection at each timer
    // call, but the notice is planned once.
    if (media->record_done)
        return;
    media->record_done = true;
    media->record_end = event_new(_loop.Base(), -1, 0, RecordEndCb, media);
    struct timeval soon = {0, kFileEndDelayUs};
    event_add(media->record_end, &soon);
}

void CloudDevice::RecordEndCb(int, short, void* argument)
{
    Media* media = static_cast<Media*>(argument);
    // While TCP output is still waiting, the notice is put off by another 200 ms. A transport
    // connection has no bufferevent to ask, so there the first delay is all.
    if (media->bev != nullptr && evbuffer_get_length(bufferevent_get_output(media->bev)) > 0) {
        struct timeval soon = {0, kFileEndDelayUs};
        event_add(media->record_end, &soon);
        return;
    }
    media->device->FileEndNotice(media->channel);
}

void CloudDevice::Stamp(std::string& frame)
{
    // Where the 8-byte stamp goes. A frame too short to hold it is sent as it is.
    const size_t at = 12 + MediaSender::INFO_LENGTH + 8;
    if (frame.size() < at + 8)
        return;
    struct timespec now;
    // The monotonic clock does not jump when the wall time is set, but its values can be compared
    // only on the same machine. 2 s and 5 ns are written as 2000000005.
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    memcpy(&frame[at], &ns, sizeof ns);
}

void CloudDevice::Pump(Media* media)
{
    if (!media->started || media->closed || _media_silent)
        return;
    // The first call on a paced connection only sets up the timer, so the first frame leaves one
    // interval later. The default of 25 frames a second gives 1000000 / 25 = 40000 microseconds.
    if (_config.paced && media->pace == nullptr) {
        media->pace = event_new(_loop.Base(), -1, EV_PERSIST, PaceCb, media);
        int fps = _config.paced_fps > 0 ? _config.paced_fps : 25;
        struct timeval frame = {0, 1000000 / fps};
        event_add(media->pace, &frame);
        return;
    }
    // Paced: one frame a call. Otherwise as much as the connection takes.
    for (int sent = 0; !_config.paced || sent < 1; ++sent) {
        // A frame left over from an earlier call goes first; the sender is asked for a new one
        // when there is none.
        if (media->pending.empty()) {
            bool more = media->record ? media->record->Next(media->pending) : media->sender.Next(media->pending);
            if (!more) {
                if (media->record)
                    EndRecordMedia(media);
                return;
            }
        }
        // A held-back frame is stamped again at each try, so the stamp tells when the connection
        // took it and not when it was first ready.
        if (_config.stamp_frames)
            Stamp(media->pending);
        if (media->bev != nullptr) {
            // The limit is checked before the write, so the frame that crosses it is still queued
            // whole.
            if (evbuffer_get_length(bufferevent_get_output(media->bev)) >= kTcpQueue)
                return;
            bufferevent_write(media->bev, media->pending.data(), media->pending.size());
        } else if (media->sct != nullptr) {
            // Any result but 0 means the frame was not taken. It stays pending for the next call.
            if (SctWrite(media->sct, media->pending.data(), media->pending.size()) != 0)
                return;
        } else {
            return;
        }
        // Clearing marks the frame as taken and makes the next pass fetch another. The counter
        // thus counts frames handed to a connection, not frames received by the app.
        media->pending.clear();
        _frames_sent++;
    }
}

// Records ---------------------------------------------------------------------

void CloudDevice::QueueCreateSessionCodes(const std::vector<uint32_t>& codes)
{
    // Added behind codes still waiting, so several calls form one sequence.
    _loop.Call([&] { _create_codes.insert(_create_codes.end(), codes.begin(), codes.end()); });
}

void CloudDevice::SetSilent(uint32_t cmd, bool silent)
{
    _loop.Call([this, cmd, silent] {
        if (silent)
            _silent.insert(cmd);
        else
            _silent.erase(cmd);
    });
}

std::vector<DeviceCommand> CloudDevice::Commands()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    // Returns a copy made under the lock, so the caller can go through it while new commands come
    // in.
    return _commands;
}

int CloudDevice::Count(uint32_t cmd)
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    int n = 0;
    for (const DeviceCommand& c : _commands)
        n += c.cmd == cmd ? 1 : 0;
    return n;
}

std::vector<std::string> CloudDevice::MediaStarts()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _starts;
}

}  // namespace cloudsim
