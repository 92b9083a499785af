/*
 * Plays a device reached directly over TCP, with command links and media connections sharing one
 * listening port. The first four bytes of a connection decide which it is. OnRead cuts link input
 * into messages for OnLink, which answers logins and heartbeats and passes commands to OnTransmit;
 * a media connection sends one start record and then receives clip frames from Pump. Peers and
 * settings are used on the loop, and the recorded commands and media starts are guarded by
 * _records_mutex.
 */
#include "LanDevice.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <string.h>

#include <algorithm>

#include "MediaSender.h"

namespace cloudsim {

namespace {

// The two magics open a link message and a media connection. LOGIN to HEARTBEAT_ACK are message
// types in the second header word, while the CMD_ values travel inside the body of a TRANSMIT
// message.
enum : uint32_t {
    LINK_MAGIC = 0x12345678,
    LOGIN = 0x10000004,
    LOGIN_ACK = 0x10000005,
    TRANSMIT = 0x10000006,
    HEARTBEAT = 0x10000009,
    HEARTBEAT_ACK = 0x1000000A,
    CMD_CREATE_SESSION = 0x20000010,
    CMD_STREAM_INFO = 0x2000001E,
    CMD_LIVE_PLAY = 0x20000020,
    CMD_RECORD_SEARCH = 0x20000038,
    CMD_RECORD_PLAY = 0x2000003C,
    CMD_FILE_END = 0x20000046,
    CMD_SET_PARAM = 0x2000004C,
    CMD_GET_PARAM = 0x20000050,
    MEDIA_MAGIC = 0x2345abcd,
};

// Output limit per media connection, 262144 bytes. Pump stops filling there and the write callback
// resumes it once the queue has drained to a quarter, 65536.
const size_t kQueue = 256 * 1024;

// Copies instead of casting because the position may be unaligned; the value is taken in the
// host's byte order, as putU32 writes it.
uint32_t getU32(const char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

void putU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// Reads a fixed-width text that ends at its first zero byte or fills the whole width. The body
// must hold the full width: a field at 40 of width 32 needs 72 bytes, otherwise the result is
// empty.
std::string field(const std::string& body, size_t at, size_t width)
{
    if (body.size() < at + width)
        return std::string();
    std::string text = body.substr(at, width);
    size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

// The length word counts the body only, so a 5-byte body makes a 17-byte message.
std::string linkMessage(uint32_t type, const std::string& body)
{
    std::string out;
    putU32(out, LINK_MAGIC);
    putU32(out, type);
    putU32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

}  // namespace

// State of one connection, whose address is the argument of its bufferevent callbacks and must
// stay fixed while bev exists. login_id is 0 until a login is accepted; started and sender matter
// only for media. A closed peer has no bev and stays in the list until Reap.
struct LanDevice::Peer {
    LanDevice* device = nullptr;
    struct bufferevent* bev = nullptr;
    enum Kind { UNKNOWN, LINK, MEDIA } kind = UNKNOWN;
    uint32_t login_id = 0;
    bool started = false;
    bool closed = false;
    std::unique_ptr<MediaSender> sender;
    std::string pending;
};

LanDevice::LanDevice(SimLoop& loop, std::string user, std::string password, const std::string& clip)
    : _loop(loop), _user(std::move(user)), _password(std::move(password)), _clip_path(clip)
{
}

LanDevice::~LanDevice() { Stop(); }

bool LanDevice::Start(const std::string& address)
{
    // An empty path is allowed and starts the device without a clip; a clip that fails to load
    // stops the start before a port is opened.
    if (!_clip_path.empty() && !_clip.Load(_clip_path))
        return false;
    bool ok = false;
    _loop.Call([&] {
        // Port 0 lets the system pick a free port, which is then read back from the listener.
        ok = _listener.Start(_loop.Base(), address, 0, [this](int fd) { OnAccept(fd); });
        _port = _listener.Port();
    });
    return ok;
}

void LanDevice::Stop()
{
    _loop.Call([this] {
        _listener.Stop();
        // Peer does not free its bufferevent itself, so each must be closed before the list is
        // cleared; otherwise the socket would leak and callbacks would get a destroyed peer.
        for (auto& peer : _peers)
            Close(peer.get());
        _peers.clear();
    });
}

void LanDevice::SetFirstLoginId(uint32_t id)
{
    _loop.Call([this, id] { _next_login = id; });
}

void LanDevice::SetSilent(uint32_t cmd, bool silent)
{
    _loop.Call([this, cmd, silent] {
        if (silent)
            _silent.insert(cmd);
        else
            _silent.erase(cmd);
    });
}

void LanDevice::SetLoginRefused(bool refused)
{
    _loop.Call([this, refused] { _login_refused = refused; });
}

void LanDevice::SetRecords(const std::vector<RecordEntry>& records, int parts)
{
    _loop.Call([&] {
        _records = records;
        _record_parts = parts;
    });
}

void LanDevice::SendFileEnd(uint32_t channel)
{
    _loop.Call([&] {
        std::string payload;
        putU32(payload, channel);
        for (auto& peer : _peers) {
            // A refused login leaves login_id at 0, so such links get no notice, and neither do
            // media connections.
            if (!peer->closed && peer->kind == Peer::LINK && peer->login_id != 0)
                Reply(peer.get(), CMD_FILE_END, 0, payload);
        }
    });
}

void LanDevice::DropAll()
{
    _loop.Call([this] {
        for (auto& peer : _peers)
            Close(peer.get());
    });
}

void LanDevice::OnAccept(int fd)
{
    Reap();
    Peer* peer = new Peer;
    peer->device = this;
    _peers.emplace_back(peer);
    peer->bev = bufferevent_socket_new(_loop.Base(), fd, BEV_OPT_CLOSE_ON_FREE);
    bufferevent_setcb(peer->bev, ReadCb, WriteCb, EventCb, peer);
    // For writing, the low mark sets when WriteCb runs: at 64 KiB left rather than at an empty
    // queue, so that Pump refills before the connection runs dry.
    bufferevent_setwatermark(peer->bev, EV_WRITE, kQueue / 4, 0);
    bufferevent_enable(peer->bev, EV_READ | EV_WRITE);
}

// Frees the bufferevent and, through BEV_OPT_CLOSE_ON_FREE, the socket, but keeps the Peer.
// Callers further up, such as OnRead's loop, can therefore still test closed afterwards. Repeated
// calls do nothing.
void LanDevice::Close(Peer* peer)
{
    if (peer->closed)
        return;
    peer->closed = true;
    if (peer->bev != nullptr)
        bufferevent_free(peer->bev);
    peer->bev = nullptr;
}

void LanDevice::Reap()
{
    _peers.remove_if([](const std::unique_ptr<Peer>& peer) { return peer->closed; });
}

void LanDevice::ReadCb(struct bufferevent*, void* peer)
{
    Peer* p = static_cast<Peer*>(peer);
    p->device->OnRead(p);
}

void LanDevice::WriteCb(struct bufferevent*, void* peer)
{
    Peer* p = static_cast<Peer*>(peer);
    if (p->kind == Peer::MEDIA)
        p->device->Pump(p);
}

void LanDevice::EventCb(struct bufferevent*, short, void* peer)
{
    Peer* p = static_cast<Peer*>(peer);
    p->device->Close(p);
}

void LanDevice::OnRead(Peer* peer)
{
    while (!peer->closed) {
        struct evbuffer* input = bufferevent_get_input(peer->bev);
        size_t available = evbuffer_get_length(input);
        if (available < 12)
            return;
        char head[12];
        // Copies without consuming, so an incomplete message stays in the buffer and is examined
        // again from its start when more bytes arrive.
        evbuffer_copyout(input, head, sizeof head);
        uint32_t magic = getU32(head);
        if (peer->kind == Peer::UNKNOWN)
            peer->kind = magic == MEDIA_MAGIC ? Peer::MEDIA : Peer::LINK;
        if (peer->kind == Peer::MEDIA) {
            // After the start record nothing more is expected from a media client; later input is
            // thrown away so that it does not pile up.
            if (peer->started) {
                evbuffer_drain(input, available);
                return;
            }
            if (available < 28)
                return;
            std::string start(28, '\0');
            evbuffer_remove(input, &start[0], start.size());
            {
                std::lock_guard<std::mutex> guard(_records_mutex);
                _starts.push_back(start);
            }
            peer->started = true;
            peer->sender.reset(new MediaSender(&_clip, 1));
            Pump(peer);
            continue;
        }
        uint32_t length = getU32(head + 8);
        // Checked before waiting for the body, so a bad length cannot leave the link waiting for
        // data or buffering without bound. The largest accepted body is 4095 bytes.
        if (magic != LINK_MAGIC || length >= 4096) {
            Close(peer);
            return;
        }
        if (available < 12 + length)
            return;
        std::string message(12 + length, '\0');
        evbuffer_remove(input, &message[0], message.size());
        OnLink(peer, getU32(head + 4), message.substr(12));
    }
}

void LanDevice::OnLink(Peer* peer, uint32_t type, const std::string& body)
{
    if (type == LOGIN) {
        _links++;
        // The answer is one flag byte and the four-byte id, 5 bytes in all. A refusal sends flag 0
        // with id 0 and does not use up a number from _next_login.
        std::string ack(1, static_cast<char>(_login_refused ? 0 : 1));
        peer->login_id = _login_refused ? 0 : _next_login++;
        putU32(ack, peer->login_id);
        std::string message = linkMessage(LOGIN_ACK, ack);
        bufferevent_write(peer->bev, message.data(), message.size());
        return;
    }
    if (type == HEARTBEAT) {
        _heartbeats++;
        std::string message = linkMessage(HEARTBEAT_ACK, std::string());
        bufferevent_write(peer->bev, message.data(), message.size());
        return;
    }
    // The first 16 bytes are the command header that OnTransmit reads unchecked, so this test is
    // its precondition. A command without any data after the header is ignored.
    if (type == TRANSMIT && body.size() > 16)
        OnTransmit(peer, body);
}

// Builds the same 16-byte command header the requests carry: two zero words, the command and the
// sequence number. Answers repeat the request's number; the file-end notice, which answers
// nothing, uses 0.
void LanDevice::Reply(Peer* peer, uint32_t cmd, int32_t seq, const std::string& payload)
{
    std::string body;
    putU32(body, 0);
    putU32(body, 0);
    putU32(body, cmd);
    putU32(body, static_cast<uint32_t>(seq));
    std::string message = linkMessage(TRANSMIT, body + payload);
    bufferevent_write(peer->bev, message.data(), message.size());
}

void LanDevice::OnTransmit(Peer* peer, const std::string& body)
{
    uint32_t cmd = getU32(body.data() + 8);
    int32_t seq = static_cast<int32_t>(getU32(body.data() + 12));
    std::string data = body.substr(16);
    {
        std::lock_guard<std::mutex> guard(_records_mutex);
        // Noted before the silence check, so Commands and Count include requests left unanswered.
        _commands.push_back({cmd, seq, getU32(body.data()), data});
    }
    if (_silent.count(cmd) != 0)
        return;
    std::string answer;
    switch (cmd) {
    case CMD_CREATE_SESSION: {
        // Both fields end at byte 104 of the data. The answer is 12 bytes: eight zeros, then 0 for
        // a match or 7 for a wrong login.
        bool good = field(data, 40, 32) == _user && field(data, 72, 32) == _password;
        answer.assign(8, '\0');
        putU32(answer, good ? 0 : 7);
        break;
    }
    case CMD_STREAM_INFO:
        putU32(answer, 0);
        putU32(answer, 0x05);
        break;
    case CMD_LIVE_PLAY:
        if (data.size() < 12)
            return;
        answer = data.substr(4, 8);
        break;
    case CMD_RECORD_PLAY:
        if (data.size() < 4)
            return;
        answer = data.substr(0, 4);
        break;
    case CMD_RECORD_SEARCH: {
        uint16_t channel = 0;
        if (data.size() >= 2)
            memcpy(&channel, data.data(), 2);
        size_t parts = static_cast<size_t>(std::max(1, _record_parts));
        // Rounds up so that the requested number of parts is enough: 5 records in 2 parts give 3
        // and then 2. Fewer parts may be sent, as 4 records in 3 parts go out as 2 and 2.
        size_t per = _records.empty() ? 1 : (_records.size() + parts - 1) / parts;
        size_t first = 0;
        // The body runs at least once, so a search without recordings still gets one answer with
        // both counts 0 and the last-part flag set.
        do {
            size_t n = std::min(per, _records.size() - first);
            std::string part;
            putU32(part, channel);
            // This byte is 1 only in the last part. With the channel before it and the total and
            // part counts after it, 13 bytes precede the 53-byte records.
            part += static_cast<char>(first + n >= _records.size() ? 1 : 0);
            putU32(part, static_cast<uint32_t>(_records.size()));
            putU32(part, static_cast<uint32_t>(n));
            for (size_t i = first; i < first + n; ++i) {
                std::string record(53, '\0');
                memcpy(&record[4], &_records[i].start, 8);
                memcpy(&record[12], &_records[i].end, 8);
                memcpy(&record[20], &_records[i].total, 4);
                part += record;
            }
            Reply(peer, cmd, seq, part);
            first += n;
        } while (first < _records.size());
        return;
    }
    case CMD_GET_PARAM:
        answer = "{\"brightness\":50,\"request\":" + data + "}";
        // The terminating zero is part of the payload and is counted in its length.
        answer += '\0';
        break;
    case CMD_SET_PARAM:
        answer = std::string("{\"result\":\"ok\"}") + '\0';
        break;
    default:
        // Stops, audio, continue and skips are only noted.
        return;
    }
    Reply(peer, cmd, seq, answer);
}

void LanDevice::Pump(Peer* peer)
{
    // The write callback can arrive before the start record has been read, when there is no sender
    // yet.
    if (!peer->started || peer->closed || peer->sender == nullptr)
        return;
    for (;;) {
        // Tested before each frame, so the queue may exceed the limit by part of one frame, but no
        // frame is ever split or dropped.
        if (evbuffer_get_length(bufferevent_get_output(peer->bev)) >= kQueue)
            return;
        if (peer->pending.empty() && !peer->sender->Next(peer->pending))
            return;
        bufferevent_write(peer->bev, peer->pending.data(), peer->pending.size());
        peer->pending.clear();
    }
}

std::vector<LanCommand> LanDevice::Commands()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _commands;
}

int LanDevice::Count(uint32_t cmd)
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    int n = 0;
    for (const LanCommand& c : _commands)
        n += c.cmd == cmd ? 1 : 0;
    return n;
}

std::vector<std::string> LanDevice::MediaStarts()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _starts;
}

}  // namespace cloudsim
