/*
 * Carries media from a device over one TCP client whose callbacks receive this object. The
 * constructor starts connecting, the event callback sends the sub-session request and turns
 * reading on, and the read callback feeds the frame reader and passes frames to the handler. Both
 * callbacks ignore a client that is not the current one.
 */
#include "LocalTcpConnection.h"

#include <event2/event.h>
#include <string.h>

#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"

LocalTcpConnection::LocalTcpConnection(std::string device_id, uint32_t channel, std::string lan_ip, uint16_t port,
                                       AppSubSessionReq* req)
    : _device_id(std::move(device_id)), _channel(channel), _lan_ip(std::move(lan_ip)), _port(port),
      _alive(std::make_shared<char>(0))
{
    memset(&_req, 0, sizeof _req);
    if (req != nullptr)
        _req = *req;
    connect_to_server();
}

LocalTcpConnection::~LocalTcpConnection()
{
    _alive.reset();
    CLOUD_DEBUG("pClient = %p\n", static_cast<void*>(_client));
    Close();
}

void LocalTcpConnection::Close()
{
    // The member is cleared before the client is freed, so a callback during the free would fail
    // the comparison with _client.
    ClientMs* client = _client;
    _client = nullptr;
    ClientMsFree(client);
}

int LocalTcpConnection::connect_to_server()
{
    _client = ClientMsNew(GlobalResourceSingleton::GetInstance()->Ground(), -1, CLIENT_MS_TCP);
    if (_client == nullptr)
        return -1;
    ClientMsSetCb(_client, RecvCallback, nullptr, CommonEventCallback, this);
    // 0xffffff seconds is about 194 days, so in practice reading does not time out; no write
    // timeout is given.
    struct timeval forever = {0xffffff, 0};
    ClientMsSetTimeouts(_client, &forever, nullptr);
    ClientMsSetWaterMark(_client, EV_READ | EV_WRITE, sizeof(MediaHeader), 16384);
    int result = ClientMsConnect(_client, _lan_ip.c_str(), _port);
    CLOUD_DEBUG("pClient = %p\n", static_cast<void*>(_client));
    return result;
}

void LocalTcpConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    LocalTcpConnection* c = static_cast<LocalTcpConnection*>(self);
    if (connection != c->_client)
        return;
    if (events & 0x80) {
        SubSessionStart start;
        start.header.magic = MEDIA_MAGIC;
        start.header.cmd = MEDIA_CMD_SUB_SESSION;
        // The size counts the request that follows, not the header itself.
        start.header.size = sizeof(AppSubSessionReq);
        start.request = c->_req;
        ClientMsWrite(connection, &start, sizeof start);
        ClientMsEnable(connection, EV_READ);
        CLOUD_DEBUG("local Tcp subsession send...\n");
        return;
    }
    std::string push;
    // The text is built while c is still intact; after Close nothing of c is read, and only the
    // local string is pushed.
    JsonAbout::JsonLivePlayerStatus(push, c->_device_id.c_str(), static_cast<int>(c->_channel), 200, 0);
    c->Close();
    GlobalResourceSingleton::GetInstance()->PushMessage(push);
}

void LocalTcpConnection::RecvCallback(ClientMs* connection, void* self)
{
    LocalTcpConnection* c = static_cast<LocalTcpConnection*>(self);
    if (connection != c->_client)
        return;
    // The weak pointer is a local, so it can still be asked after the handler has deleted c. The
    // reader then returns GONE and c is not touched again.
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
    if (result == MediaConnectionReader::CLOSE)
        c->Close();
}
