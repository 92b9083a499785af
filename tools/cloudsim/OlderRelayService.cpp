/*
 * Plays the relay end of a connection: each peer first sends a 12-byte SN check, and after a good
 * one, messages of a 12-byte header and a body. The check settles the peer's role, which decides
 * whether its requests are handled and which connection the clip goes out on. Peers and settings
 * are changed inside _loop.Call or in libevent callbacks. The recorded words and requests sit
 * behind a mutex and the counters are atomic, so that they can be read from outside the loop.
 */
#include "OlderRelayService.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <string.h>
#include <time.h>

namespace cloudsim {

namespace {

enum : uint32_t { SN_CHECK = 45056, SN_ANSWER = 45057, HEARTBEAT = 23 };

// Copied with memcpy because the bytes may be unaligned; they are taken in host byte order, as
// putU32 writes them.
uint32_t getU32(const unsigned char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

void putU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// The kind is 0 for an answer, 1 for media and 2 for the record-end notice; the length leaves out
// these 12 bytes.
std::string header(uint32_t kind, uint32_t type, uint32_t length)
{
    std::string out;
    putU32(out, kind);
    putU32(out, type);
    putU32(out, length);
    return out;
}

// Six u32 calendar fields of a local time.
std::string fields(int64_t seconds)
{
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    localtime_r(&t, &local);
    std::string out;
    putU32(out, static_cast<uint32_t>(local.tm_year + 1900));
    putU32(out, static_cast<uint32_t>(local.tm_mon + 1));
    putU32(out, static_cast<uint32_t>(local.tm_mday));
    putU32(out, static_cast<uint32_t>(local.tm_hour));
    putU32(out, static_cast<uint32_t>(local.tm_min));
    putU32(out, static_cast<uint32_t>(local.tm_sec));
    return out;
}

}  // namespace

// There is no destructor to free bev, so Close must run before a Peer is deleted.
struct OlderRelayService::Peer {
    OlderRelayService* relay = nullptr;
    struct bufferevent* bev = nullptr;
    enum Role { UNCHECKED, SINGLE, CMD, MEDIA } role = UNCHECKED;
    bool closed = false;
};

OlderRelayService::OlderRelayService(SimLoop& loop) : _loop(loop) {}

OlderRelayService::~OlderRelayService() { Stop(); }

bool OlderRelayService::Start(const std::string& address, uint16_t port, uint32_t sn, uint32_t mask,
                              uint32_t cmd_pattern, uint32_t media_pattern, const std::string& clip)
{
    // An empty path is no failure: the clip is left as it is.
    if (!clip.empty() && !_clip.Load(clip))
        return false;
    bool ok = false;
    // The lambda works on locals by reference and ok is read right after, so Call has to finish
    // the work before it returns.
    _loop.Call([&] {
        _sn = sn;
        _mask = mask;
        _cmd_pattern = cmd_pattern;
        _media_pattern = media_pattern;
        ok = _listener.Start(_loop.Base(), address, port, [this](int fd) { OnAccept(fd); });
        _port = _listener.Port();
    });
    return ok;
}

void OlderRelayService::Stop()
{
    _loop.Call([this] {
        // The listener goes first, so that no new peer arrives while the list is emptied.
        _listener.Stop();
        for (auto& peer : _peers)
            Close(peer.get());
        _peers.clear();
    });
}

void OlderRelayService::SetRecords(const std::vector<OlderRecord>& records)
{
    _loop.Call([&] { _records = records; });
}

void OlderRelayService::SetCheckFails(bool fails)
{
    _loop.Call([this, fails] { _check_fails = fails; });
}

void OlderRelayService::SetBareUnits(bool bare)
{
    _loop.Call([this, bare] { _bare = bare; });
}

void OlderRelayService::SetOversizeAnswer(bool on)
{
    _loop.Call([this, on] { _oversize = on; });
}

void OlderRelayService::DropAll()
{
    // The peers stay in the list, marked closed, until Reap or Stop removes them.
    _loop.Call([this] {
        for (auto& peer : _peers)
            Close(peer.get());
    });
}

void OlderRelayService::OnAccept(int fd)
{
    // Closed peers are deleted here and not in Close, because Stop and DropAll call Close while
    // they walk the list.
    Reap();
    Peer* peer = new Peer;
    peer->relay = this;
    _peers.emplace_back(peer);
    peer->bev = bufferevent_socket_new(_loop.Base(), fd, BEV_OPT_CLOSE_ON_FREE);
    bufferevent_setcb(peer->bev, ReadCb, nullptr, EventCb, peer);
    bufferevent_enable(peer->bev, EV_READ | EV_WRITE);
}

void OlderRelayService::Close(Peer* peer)
{
    if (peer->closed)
        return;
    peer->closed = true;
    if (peer->bev != nullptr)
        bufferevent_free(peer->bev);
    peer->bev = nullptr;
}

void OlderRelayService::Reap()
{
    _peers.remove_if([](const std::unique_ptr<Peer>& peer) { return peer->closed; });
}

void OlderRelayService::ReadCb(struct bufferevent*, void* peer)
{
    Peer* p = static_cast<Peer*>(peer);
    p->relay->OnRead(p);
}

void OlderRelayService::EventCb(struct bufferevent*, short, void* peer)
{

    Peer* p = static_cast<Peer*>(peer);
    p->relay->Close(p);
}

void OlderRelayService::OnRead(Peer* peer)
{
    while (!peer->closed) {
        struct evbuffer* input = bufferevent_get_input(peer->bev);
        size_t available = evbuffer_get_length(input);
        if (available < 12)
            return;
        unsigned char head[12];
        // Copying leaves the bytes in the buffer, so a message that has arrived only in part is
        // looked at afresh on the next read.
        evbuffer_copyout(input, head, sizeof head);
        if (peer->role == Peer::UNCHECKED) {
            evbuffer_drain(input, 12);
            uint32_t word = getU32(head + 8);
            {
                std::lock_guard<std::mutex> guard(_records_mutex);
                _words.push_back(word);
            }
            if (getU32(head) != SN_CHECK) {
                Close(peer);
                return;
            }
            // With an SN of 0x2345, a mask of 0xFFFF and a command pattern of 0x10000, the word
            // 0x2345 means a single connection and 0x12345 a command connection. The plain SN is
            // tried first and wins if the words coincide.
            if (word == _sn)
                peer->role = Peer::SINGLE;
            else if (word == ((_sn & _mask) | _cmd_pattern))
                peer->role = Peer::CMD;
            else if (word == ((_sn & _mask) | _media_pattern))
                peer->role = Peer::MEDIA;
            bool good = peer->role != Peer::UNCHECKED && !_check_fails;
            std::string answer;
            putU32(answer, SN_ANSWER);
            putU32(answer, 2);
            answer += good ? std::string("\0\0", 2) : std::string("\xff\xff", 2);
            bufferevent_write(peer->bev, answer.data(), answer.size());
            // A refused connection stays open, and its next 12 bytes are taken as a new check.
            if (!good)
                peer->role = Peer::UNCHECKED;
            continue;
        }
        uint32_t length = getU32(head + 8);
        // Tested before 12 is added, so the sum cannot wrap and no more than 4096 body bytes are
        // waited for.
        if (length > 4096) {
            Close(peer);
            return;
        }
        if (available < 12 + length)
            return;
        std::string message(12 + length, '\0');
        evbuffer_remove(input, &message[0], message.size());
        // Messages on a media connection are consumed and dropped, heartbeats included.
        if (peer->role != Peer::MEDIA)
            OnRequest(peer, getU32(head + 4), message.substr(12));
    }
}

// A single connection carries its own media. Otherwise the first open media connection in order of
// arrival is taken, whichever command connection asks; null when there is none.
OlderRelayService::Peer* OlderRelayService::MediaPeer(Peer* command)
{
    if (command->role == Peer::SINGLE)
        return command;
    for (auto& peer : _peers) {
        if (!peer->closed && peer->role == Peer::MEDIA)
            return peer.get();
    }
    return nullptr;
}

void OlderRelayService::Answer(Peer* peer, uint32_t type, const std::string& body)
{
    // Works once, then clears itself. Only the announced length is false: the real body still
    // follows.
    if (_oversize) {
        _oversize = false;
        std::string lie = header(0, type, 2 * 1024 * 1024) + body;
        bufferevent_write(peer->bev, lie.data(), lie.size());
        return;
    }
    std::string answer = header(0, type, static_cast<uint32_t>(body.size())) + body;
    bufferevent_write(peer->bev, answer.data(), answer.size());
}

void OlderRelayService::OnRequest(Peer* peer, uint32_t type, const std::string& body)
{
    // Heartbeats are counted, but neither answered nor kept among the requests.
    if (type == HEARTBEAT) {
        _heartbeats++;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(_records_mutex);
        _requests.push_back({type, body});
    }
    switch (type) {
    case 1:  // live start
        // Queued before the media, so that on a single connection the answer arrives ahead of the
        // first unit.
        Answer(peer, 2, std::string());
        SendMedia(peer, false);
        break;
    case 5:  // record play
        Answer(peer, 6, std::string());
        SendMedia(peer, true);
        break;
    case 15: {  // record information
        std::string resp;
        putU32(resp, static_cast<uint32_t>(_records.size()));
        for (const OlderRecord& r : _records) {
            // Four zero bytes and two times of 24 bytes make 52, padded to 64. Two records give a
            // body of 4 + 2 * 64 = 132 bytes. The list is sent whole, whatever the request body
            // says.
            std::string entry(4, '\0');
            entry += fields(r.start) + fields(r.end);
            entry.resize(64, '\0');
            resp += entry;
        }
        Answer(peer, 16, resp);
        break;
    }
    case 17:
        Answer(peer, 18, std::string());
        break;
    case 19:
        Answer(peer, 20, std::string());
        break;
    default:
        // Live stop and PTZ take no answer.
        break;
    }
}

// Queues the whole clip at once, without pacing. With no open media connection it returns early,
// and then no record-end notice goes out either.
void OlderRelayService::SendMedia(Peer* command, bool record)
{
    Peer* media = MediaPeer(command);
    if (media == nullptr || media->bev == nullptr)
        return;
    for (const ClipFrame& frame : _clip.Frames()) {
        for (const std::string& nal : ClipFrames::NalUnits(frame.bytes)) {
            if (nal.empty())
                continue;
            // H.264 units the stream does not take (delimiters) stay out.
            unsigned t = static_cast<unsigned char>(nal[0]) & 0x1F;
            // The type is the low five bits of the first byte: 0x67 gives 7 and passes, 0x09 gives
            // 9 and is dropped. Other codecs are not filtered.
            if (_clip.CodecOf() == ClipFrames::H264 && !(t == 1 || t == 5 || t == 6 || t == 7 || t == 8))
                continue;
            // The length is given because the literal starts with a zero byte and would otherwise
            // read as empty.
            std::string unit = std::string("\0\0\0\1", 4) + nal;
            if (!_bare) {
                std::string head(60, '\0');
                uint16_t rate = 25;
                memcpy(&head[16], &rate, 2);
                unit = head + unit;
            }
            // The size covers the start code and the unit header: a NAL of 100 bytes gives 164, or
            // 104 when bare.
            std::string message = header(1, 0, static_cast<uint32_t>(unit.size())) + unit;
            bufferevent_write(media->bev, message.data(), message.size());
            _units_sent++;
        }
    }
    if (record && command->role == Peer::CMD) {
        std::string notice = header(2, 0, 4);
        putU32(notice, 0);
        bufferevent_write(command->bev, notice.data(), notice.size());
    }
}

// Returns a copy, so the caller can go through it while the loop adds more.
std::vector<OlderRelayRequest> OlderRelayService::Requests()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _requests;
}

std::vector<uint32_t> OlderRelayService::CheckWords()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _words;
}

}  // namespace cloudsim
