/*
 * Runs one TCP media connection on the LAN-only ground. The constructor starts connecting, the
 * connected event sends the stored sub-session request and turns reading on, and received bytes
 * then pass through the reader to the handler as frames. Any other event, or a close result from
 * the reader, frees the client but leaves the object for its owner to delete.
 */
#include "LocalConnection.h"

#include <event2/event.h>
#include <string.h>

#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "LocalGlobalResourceSingleton.h"

LocalConnection::LocalConnection(std::string device_id, uint32_t channel, std::string lan_ip, uint16_t port,
                                 AppSubSessionReq* request)
    : _devid(std::move(device_id)), _channel(channel), _lan_ip(std::move(lan_ip)), _port(port),
      _alive(std::make_shared<char>(0))
{
    memset(&_request, 0, sizeof _request);
    if (request != nullptr)
        _request = *request;
    _client = ClientMsNew(LocalGlobalResourceSingleton::GetInstance()->Ground(), -1, CLIENT_MS_TCP);
    if (_client == nullptr)
        return;
    ClientMsSetCb(_client, RecvCallback, nullptr, CommonEventCallback, this);
    // 0xFFFFFF is 16777215 seconds, about 194 days, so an idle stream is in practice not timed
    // out.
    struct timeval forever = {0xFFFFFF, 0};
    ClientMsSetTimeouts(_client, &forever, nullptr);
    ClientMsSetWaterMark(_client, EV_READ | EV_WRITE, sizeof(MediaHeader), 16384);
    ClientMsConnect(_client, _lan_ip.c_str(), _port);
    CLOUD_DEBUG("pClient = %p\n", static_cast<void*>(_client));
}

LocalConnection::~LocalConnection()
{
    // Expires the weak pointer held by a RecvCallback still on the stack, which tells it that the
    // object is gone.
    _alive.reset();
    CLOUD_DEBUG("pClient = %p\n", static_cast<void*>(_client));
    Close();
}

void LocalConnection::Close()
{
    // The member is cleared before the free, so a callback arriving meanwhile fails the client
    // comparison and returns.
    ClientMs* client = _client;
    _client = nullptr;
    ClientMsFree(client);
}

void LocalConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    LocalConnection* c = static_cast<LocalConnection*>(self);
    if (connection != c->_client)
        return;
    // An exact match: 0x80 together with another bit counts as a failure and closes.
    if ((events & 0xFFFF) == 0x80) {
        SubSessionStart start;
        start.header.magic = MEDIA_MAGIC;
        start.header.cmd = MEDIA_CMD_SUB_SESSION;
        // The size counts the request only, not the header before it.
        start.header.size = sizeof(AppSubSessionReq);
        start.request = c->_request;
        ClientMsWrite(connection, &start, sizeof start);
        ClientMsEnable(connection, EV_READ);
        CLOUD_DEBUG("local Tcp subsession send...\n");
        return;
    }
    c->Close();
}

void LocalConnection::RecvCallback(ClientMs* connection, void* self)
{
    LocalConnection* c = static_cast<LocalConnection*>(self);
    if (connection != c->_client)
        return;
    // The handler may delete this connection while processing a frame. The weak pointer outlives
    // the object, so the lambda can return false without touching it.
    std::weak_ptr<char> alive = c->_alive;
    bool body_read = false;
    MediaConnectionReader::Result result = c->_reader.ReadAvailable(
        connection,
        [&](const FramePacket& frame) {
            CLOUD_DEBUG("get local stream process it...\n");
            ConnectionHandler* handler = LocalGlobalResourceSingleton::GetInstance()->Handler();
            if (handler != nullptr)
                handler->ProcessFrame(const_cast<FramePacket*>(&frame), c->_devid.c_str(),
                                      static_cast<int>(c->_channel));
            return !alive.expired();
        },
        body_read);
    if (result == MediaConnectionReader::CLOSE)
        c->Close();
}
