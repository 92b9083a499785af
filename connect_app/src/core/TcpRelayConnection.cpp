/*
 * Drives one relay connection through a chain of callbacks. The constructor connects; the
 * connected event sends the hello; the relay's 20-byte answer yields a session id and a socket
 * number, which go to the device through the gateway. The callback of that request starts the
 * heartbeat and writes the sub-session start, and from then on DevMediaStreamProcess passes frames
 * to the handler. Callbacks compare their connection with client_ms, or test it for null, before
 * acting, because Release clears it at any stage.
 */
#include "TcpRelayConnection.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <string.h>

#include "CloudClock.h"
#include "CloudLog.h"
#include "CloudSettings.h"
#include "ConnectionHandler.h"
#include "DeviceCommand.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "JsonAbout.h"

namespace {

// Both constants are in microseconds: 10000000 is 10 s.
const unsigned kRelaySessionTimeoutUs = 10000000;
const uint64_t kHeartbeatUs = 10000000;

// Writes the value in the machine's own byte order. memcpy is used because offsets such as 10 in
// RelaySessionBody are not aligned for a 32-bit store. The string must already reach at + 4.
void putU32(std::string& bytes, size_t at, uint32_t value) { memcpy(&bytes[at], &value, sizeof value); }

uint32_t getU32(const char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

// A text into a zero-filled field, at most `room` characters.
void putText(std::string& bytes, size_t at, const std::string& text, size_t room)
{
    memcpy(&bytes[at], text.data(), text.size() < room ? text.size() : room);
}

GlobalResourceSingleton* resources() { return GlobalResourceSingleton::GetInstance(); }

}  // namespace

// Connecting starts inside the constructor, so the members that the callbacks read are set before
// connect_to_server is called. Without a request the sub-session start carries an all-zero one.
TcpRelayConnection::TcpRelayConnection(std::string device_id, uint32_t dev_loginid, uint32_t channel,
                                       std::string relay_ip, int relay_port, AppSubSessionReq* request)
    : _devid(std::move(device_id)), _dev_loginid(dev_loginid), _channel(channel), _relay_ip(std::move(relay_ip)),
      _relay_port(static_cast<uint16_t>(relay_port)), _alive(std::make_shared<char>(0))
{
    memset(&_sub_session_req, 0, sizeof _sub_session_req);
    if (request != nullptr)
        _sub_session_req = *request;
    connect_to_server(_relay_ip, _relay_port);
}

TcpRelayConnection::~TcpRelayConnection()
{
    // Dropped first, so that a frame loop further up the stack, whose receiver is deleting this
    // object, sees the token expired and stops.
    _alive.reset();
    CLOUD_DEBUG("tcp relay connection release....\n");
    Release();
    // heartbeat_proc runs on the ground, so freeing the timer there keeps the two from
    // overlapping.
    resources()->RunOnGround([this] {
        if (_checkNetworkEvent != nullptr)
            event_free(_checkNetworkEvent);
        _checkNetworkEvent = nullptr;
    });
    // Withdraws the relay session request, whose callback would otherwise be called with a deleted
    // object. The key holds the message id in the upper half: message 5 for login id 7 gives
    // 0x0000000500000007.
    DeleteRecord(TransReqKey(_dev_loginid, _relay_msgid));
}

// Clears the member before freeing, so a callback that still arrives for the old client fails its
// comparison with client_ms.
void TcpRelayConnection::Release()
{
    ClientMs* client = client_ms;
    client_ms = nullptr;
    ClientMsFree(client);
}

std::string TcpRelayConnection::Hello(const std::string& device_id, const std::string& access)
{
    // The string starts zero-filled, and the limits leave a zero after each text: the device id
    // fills at most bytes 12 to 24 with 25 left zero, the access text at most 26 to 88 with 89
    // left zero.
    std::string hello(RELAY_MESSAGE_LENGTH, '\0');
    putU32(hello, 0, RELAY_MAGIC);
    putU32(hello, 4, RELAY_HELLO);
    // Counts what follows the three header words: 90 - 12 = 78.
    putU32(hello, 8, RELAY_MESSAGE_LENGTH - 12);
    putText(hello, 12, device_id, 13);
    putText(hello, 26, access, 63);
    return hello;
}

// Nests a media header in a relay message: relay header at 0 to 11, media header at 12 to 23,
// request from 24. Both length fields carry the size of the request alone. The request must fit in
// the remaining 90 - 24 = 66 bytes, as the copy is not clipped.
std::string TcpRelayConnection::SubSessionStart(const AppSubSessionReq& request)
{
    std::string start(RELAY_MESSAGE_LENGTH, '\0');
    putU32(start, 0, RELAY_MAGIC);
    putU32(start, 4, RELAY_SUB_SESSION);
    putU32(start, 8, sizeof(AppSubSessionReq));
    putU32(start, 12, MEDIA_MAGIC);
    putU32(start, 16, MEDIA_CMD_SUB_SESSION);
    putU32(start, 20, sizeof(AppSubSessionReq));
    memcpy(&start[24], &request, sizeof request);
    return start;
}

std::string TcpRelayConnection::RelaySessionBody(uint32_t channel, const std::string& relay_ip, uint16_t relay_port,
                                                 uint32_t session_id, uint32_t sockfd)
{
    // Packed without padding: 4 + 4 + 2 + 4 + 4 = 18 bytes. The 16-bit port pushes the session id
    // to the unaligned offset 10.
    std::string body(18, '\0');
    putU32(body, 0, channel);
    // First octet in the most significant byte.
    putU32(body, 4, IpAddress::char_to_ipaddr(relay_ip.c_str()));
    memcpy(&body[8], &relay_port, sizeof relay_port);
    putU32(body, 10, session_id);
    putU32(body, 14, sockfd);
    return body;
}

// Returns 0 even without a client; a failure to create one shows in Open(), which then stays
// false.
int TcpRelayConnection::connect_to_server(const std::string& ip, int port)
{
    CLOUD_DEBUG("connect to relay server. ip = %s, port = %d\n", ip.c_str(), port);
    GlobalResourceSingleton* r = resources();
    client_ms = ClientMsNew(r->Ground(), -1, CLIENT_MS_TCP);
    if (client_ms == nullptr)
        return 0;
    ClientMsSetCb(client_ms, GetRelayConnection, nullptr, CommonEventCallback, this);
    // About 97 days, which in effect switches the read time-out off.
    struct timeval forever = {8388607, 0};
    ClientMsSetTimeouts(client_ms, &forever, nullptr);
    // Applies to the hello's answer only; GetRelayConnection changes the mark to the size of a
    // media header once that answer is read.
    ClientMsSetWaterMark(client_ms, EV_READ, RELAY_ANSWER_LENGTH, 16384);
    ClientMsSetWaterMark(client_ms, EV_WRITE, 1, 16384);
    if (r->IsIPv6())
        ClientMsConnectV6(client_ms, ip.c_str(), static_cast<uint16_t>(port), CLIENT_MS_FAMILY_INET6, nullptr);
    else
        ClientMsConnect(client_ms, ip.c_str(), static_cast<uint16_t>(port));
    return 0;
}

void TcpRelayConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    TcpRelayConnection* c = static_cast<TcpRelayConnection*>(self);
    CLOUD_DEBUG("===CommonEventCallback== flag = %x\n", static_cast<unsigned>(events));
    if (connection != c->client_ms)
        return;
    // 0x80 alone means connected. The mask keeps a negative short from being sign-extended in the
    // comparison. Every other event value ends the connection below.
    if ((events & 0xFFFF) == 0x80) {
        std::string access = CloudSettings::Current().relay_access;
        std::string hello = Hello(c->_devid, access);
        ClientMsWrite(connection, hello.data(), hello.size());
        ClientMsEnable(connection, EV_READ);
        return;
    }
    CLOUD_DEBUG("connect free...\n");
    std::string json;
    JsonAbout::JsonLivePlayerStatus(json, c->_devid.c_str(), static_cast<int>(c->_channel), 200, 0);
    c->Release();
    // Nothing of c is read after the push, and it should stay last: a receiver could react by
    // deleting the connection.
    resources()->PushMessage(json);
}

void TcpRelayConnection::GetRelayConnection(ClientMs* connection, void* self)
{
    TcpRelayConnection* c = static_cast<TcpRelayConnection*>(self);
    if (connection != c->client_ms)
        return;
    char answer[RELAY_ANSWER_LENGTH];
    int n = ClientMsRead(connection, answer, sizeof answer);
    if (n <= 0) {
        c->Release();
        return;
    }
    if (n < static_cast<int>(sizeof answer)) {
        // The water mark wakes this only for a whole answer.
        c->Release();
        return;
    }
    // Of the 20 bytes only the last two words are used, the session id at 12 and the socket number
    // at 16; the first 12 bytes are not looked at.
    c->_relay_session_id = getU32(answer + 12);
    c->_relay_sockfd = getU32(answer + 16);
    CLOUD_DEBUG("====================relay sock fd = %d session id = %d\n", static_cast<int>(c->_relay_sockfd),
                static_cast<int>(c->_relay_session_id));
    c->CreateRelaySessionReqToDev();
    // The same connection now carries media, so the read callback and the water mark are swapped
    // before reading is enabled again.
    ClientMsSetCb(connection, DevMediaStreamProcess, nullptr, CommonEventCallback, c);
    ClientMsSetWaterMark(connection, EV_READ, sizeof(MediaHeader), 16384);
    ClientMsEnable(connection, EV_READ);
}

int TcpRelayConnection::CreateRelaySessionReqToDev()
{
    std::string body = RelaySessionBody(_channel, _relay_ip, _relay_port, _relay_session_id, _relay_sockfd);
    CLOUD_DEBUG("==========================relay give device relay session id = %d relay sockfd = %d\n",
                static_cast<int>(_relay_session_id), static_cast<int>(_relay_sockfd));
    // The message id is kept in _relay_msgid because the destructor needs it to build the key of
    // the request it withdraws.
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RELAY_SESSION, &body, CreateRelaySessionReqRsp, this,
                               kRelaySessionTimeoutUs, this, &_relay_msgid);
}

int TcpRelayConnection::CreateRelaySessionReqRsp(char, void*, unsigned long, void* self)
{
    TcpRelayConnection* c = static_cast<TcpRelayConnection*>(self);
    CLOUD_DEBUG("CreateRelaySessionReqRsp...\n");
    // The relay may have dropped the connection while the request was pending; then there is
    // nothing to start. Neither 0 nor -1 is TRANS_REQ_KEEP, so the request ends here in both
    // cases.
    if (c->client_ms == nullptr) {
        CLOUD_ERROR("client disconnect..\n");
        return -1;
    }
    // Created once and reused; adding it again only moves its next run.
    if (c->_checkNetworkEvent == nullptr)
        c->_checkNetworkEvent = evtimer_new(GroundMsGetBase(resources()->Ground()), heartbeat_proc, c);
    if (c->_checkNetworkEvent == nullptr) {
        CLOUD_ERROR("create _checkNetworkEvent failed.\n");
        return -1;
    }
    struct timeval tv = CloudClock::Delay(kHeartbeatUs);
    evtimer_add(c->_checkNetworkEvent, &tv);
    std::string start = SubSessionStart(c->_sub_session_req);
    ClientMsWrite(c->client_ms, start.data(), start.size());
    CLOUD_DEBUG("=========tcp relay ==>  apploginid = %d, channelid = %d, cmdtype = %x, streamid = %d\n",
                static_cast<int>(c->_sub_session_req.app_login_id), static_cast<int>(c->_sub_session_req.channel),
                c->_sub_session_req.type, static_cast<int>(c->_sub_session_req.stream_id));
    ClientMsEnable(c->client_ms, EV_READ);
    return 0;
}

void TcpRelayConnection::heartbeat_proc(int, short, void* self)
{
    TcpRelayConnection* c = static_cast<TcpRelayConnection*>(self);
    // Returning without adding the timer again ends the heartbeat once the client is released.
    if (c->_checkNetworkEvent == nullptr || c->client_ms == nullptr)
        return;
    // A bare header: the magic word, then type 0 and length 0.
    std::string beat(12, '\0');
    putU32(beat, 0, RELAY_MAGIC);
    ClientMsWrite(c->client_ms, beat.data(), beat.size());
    c->_heartbeats++;
    struct timeval tv = CloudClock::Delay(kHeartbeatUs);
    evtimer_add(c->_checkNetworkEvent, &tv);
}

void TcpRelayConnection::DevMediaStreamProcess(ClientMs* connection, void* self)
{
    TcpRelayConnection* c = static_cast<TcpRelayConnection*>(self);
    if (connection != c->client_ms)
        return;
    // The receiver of a frame may delete this connection, and _reader with it. The weak token is a
    // local copy, so it can still be asked afterwards; a false result makes the reader stop, and c
    // is then touched only for CLOSE.
    std::weak_ptr<char> alive = c->_alive;
    bool body_read = false;
    MediaConnectionReader::Result result = c->_reader.ReadAvailable(
        connection,
        [&](const FramePacket& frame) {
            ConnectionHandler* handler = resources()->Handler();
            if (handler != nullptr)
                handler->ProcessFrame(const_cast<FramePacket*>(&frame), c->_devid.c_str(),
                                      static_cast<int>(c->_channel));
            return !alive.expired();
        },
        body_read);
    if (result == MediaConnectionReader::CLOSE)
        c->Release();
}
