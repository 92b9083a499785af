/*
 * Keeps at most one media connection per stream, built from the parent session's login, address
 * and port, and closes it on destruction.
 */
#include "LocalBasicStream.h"

#include "LocalAppDevSession.h"
#include "LocalAppDevSubSession.h"
#include "LocalConnection.h"
#include "MediaHeader.h"

LocalBasicStream::~LocalBasicStream() { CloseConnection(); }

void LocalBasicStream::CloseConnection()
{
    delete _connection;
    _connection = nullptr;
}

void LocalBasicStream::OpenConnection(uint32_t stream_id, uint32_t type)
{
    // Without a parent session there is no address, so nothing opens and an existing connection
    // stays.
    LocalAppDevSession* session = _subsession != nullptr ? _subsession->Parent() : nullptr;
    if (session == nullptr)
        return;
    AppSubSessionReq request;
    // The session's own login: another device's would not be accepted.
    request.app_login_id = session->LoginId();
    request.stream_id = stream_id;
    request.channel = static_cast<uint32_t>(_channel);
    request.type = type;
    CloseConnection();
    // The request is a local, which works because LocalConnection copies it.
    _connection = new LocalConnection(_devid, static_cast<uint32_t>(_channel), session->LanIp(),
                                      static_cast<uint16_t>(session->Port()), &request);
}
