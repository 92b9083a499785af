/*
 * Carries media over an already opened socket and watches that it keeps flowing. The constructor
 * arms a 10 s check on the ground and then connects; the connected event sends the sub-session
 * start, and RecvCallback hands frames to the handler and postpones the check whenever a body was
 * read. A lost connection and an expired check both push the same status message, but only the
 * check clears the punched flag. As a frame's receiver may delete the object, _alive is tested
 * before members are used again.
 */
#include "UdtConnection.h"

#include <event2/event.h>
#include <string.h>

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "CloudClock.h"
#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"
#include "OTP2PModule.h"

namespace {

const uint64_t kNoDataUs = 10000000;

}  // namespace

UdtConnection::UdtConnection(std::string device_id, uint32_t device_login_id, uint32_t channel, std::string peer_ip,
                             uint16_t peer_port, int socket, AppSubSessionReq* req)
    : _device_id(std::move(device_id)), _device_login_id(device_login_id), _channel(channel),
      _peer_ip(std::move(peer_ip)), _peer_port(peer_port), _socket(socket), _alive(std::make_shared<char>(0))
{
    memset(&_req, 0, sizeof _req);
    if (req != nullptr)
        _req = *req;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    // Armed before connecting, so an attempt that fails or never completes is reported as well;
    // the result of connect_to_server is not used here.
    resources->RunOnGround([this, resources] {
        _check_event = evtimer_new(GroundMsGetBase(resources->Ground()), StreamCheckProc, this);
        ArmCheck();
    });
    connect_to_server();
}

UdtConnection::~UdtConnection()
{
    // Expires the token before anything is torn down, for a RecvCallback that may be waiting
    // further up the stack.
    _alive.reset();
    CLOUD_DEBUG("release ~UdtConnection()\n");
    Close();
    GlobalResourceSingleton::GetInstance()->RunOnGround([this] {
        if (_check_event != nullptr)
            event_free(_check_event);
        _check_event = nullptr;
    });
}

// The member is null before the client is freed, so late callbacks for it no longer match.
void UdtConnection::Close()
{
    ClientMs* client = _client;
    _client = nullptr;
    ClientMsFree(client);
}

void UdtConnection::ArmCheck()
{
    if (_check_event == nullptr)
        return;
    // Adding a pending timer replaces its deadline: armed at 0 s and again at 4 s, it fires at 14
    // s, not at 10 s.
    struct timeval tv = CloudClock::Delay(kNoDataUs);
    evtimer_add(_check_event, &tv);
}

int UdtConnection::connect_to_server()
{
    // Takes over the given socket instead of opening one, since only that socket has the path to
    // the peer.
    _client = ClientMsNew(GlobalResourceSingleton::GetInstance()->Ground(), _socket, CLIENT_MS_SCT);
    if (_client == nullptr)
        return -1;
    ClientMsSetCb(_client, RecvCallback, nullptr, CommonEventCallback, this);
    struct timeval forever = {0x7fffff, 0};
    ClientMsSetTimeouts(_client, &forever, nullptr);
    // The read callback waits until at least one whole media header is there.
    ClientMsSetWaterMark(_client, EV_READ | EV_WRITE, sizeof(MediaHeader), 16384);
    CLOUD_DEBUG("connect to udt server. ip = %s, port = %d\n", _peer_ip.c_str(), _peer_port);
    return ClientMsConnect(_client, _peer_ip.c_str(), _peer_port);
}

void UdtConnection::PushFailure()
{
    std::string push;
    JsonAbout::JsonLivePlayerStatus(push, _device_id.c_str(), static_cast<int>(_channel), 200, 0);
    GlobalResourceSingleton::GetInstance()->PushMessage(push);
}

void UdtConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    UdtConnection* c = static_cast<UdtConnection*>(self);
    if (connection != c->_client)
        return;
    if (events & 0x80) {
        // This kind leaves the magic word 0 in its sub-session start.
        SubSessionStart start;
        start.header.magic = 0;
        start.header.cmd = MEDIA_CMD_SUB_SESSION;
        start.header.size = sizeof(AppSubSessionReq);
        start.request = c->_req;
        ClientMsWrite(connection, &start, sizeof start);
        ClientMsEnable(connection, EV_READ);
        return;
    }
    CLOUD_DEBUG("connect free...\n");
    // Closed before the push, so Open() is already false when the receiver learns of it.
    c->Close();
    c->PushFailure();
}

void UdtConnection::RecvCallback(ClientMs* connection, void* self)
{
    UdtConnection* c = static_cast<UdtConnection*>(self);
    if (connection != c->_client)
        return;
    std::weak_ptr<char> alive = c->_alive;
    bool body_read = false;
    MediaConnectionReader::Result result = c->_reader.ReadAvailable(
        connection,
        [&](const FramePacket& frame) {
            ConnectionHandler* handler = GlobalResourceSingleton::GetInstance()->Handler();
            if (handler != nullptr)
                handler->ProcessFrame(const_cast<FramePacket*>(&frame), c->_device_id.c_str(),
                                      static_cast<int>(c->_channel));
            return !alive.expired();
        },
        body_read);
    // Must come before the use of c below: GONE means that a frame's receiver deleted it.
    if (result == MediaConnectionReader::GONE)
        return;
    // Only media bodies count as data; headers alone do not postpone the check.
    if (body_read)
        c->ArmCheck();
    if (result == MediaConnectionReader::CLOSE)
        c->Close();
}

void UdtConnection::StreamCheckProc(int, short, void* self)
{
    UdtConnection* c = static_cast<UdtConnection*>(self);
    CLOUD_DEBUG("In udt set session create failed.\n");
    // Each link can be missing, for instance _sub until the stream has called SetSubSession. The
    // check fires once and is not armed here; a body read later arms it again.
    if (c->_sub != nullptr && c->_sub->Parent() != nullptr && c->_sub->Parent()->P2PModule() != nullptr)
        c->_sub->Parent()->P2PModule()->clear_punched();
    c->PushFailure();
}
