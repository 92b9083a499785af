/*
 * Passes a plug-in's answer to the application once: the relay finds the request by the handle in
 * the user value, and deliver then takes it out of the SDK's table and its connection.
 */
#include "Request.h"

#include "Connection.h"
#include "RelayUser.h"
#include "SdkCore.h"

namespace qdsdk {

Request::Request(std::shared_ptr<Connection> connection, QdSdkResultCallback callback, void* user)
    : m_connection(connection)
{
    m_callback.set(callback, user);
}

void Request::deliver(__tagQdDeviceOperResult result, __tagQdCallbackData* data)
{
    // The atomic exchange lets one caller through, so of two answers arriving together the second
    // is dropped.
    if (m_answered.exchange(true))
        return;
    __tagQdCallbackData empty{};
    int ignored = 0;
    m_callback.call(ignored, result, data != nullptr ? data : &empty);
    m_callback.clear();
    SdkCore::instance().requests().take(m_handle);
    if (auto connection = m_connection.lock())
        connection->forget(RelayKind::Request, m_handle);
}

int relayRequestResult(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
{
    RelayTarget target = relayTarget(user);
    if (target.kind != RelayKind::Request)
        return 0;
    if (auto request = SdkCore::instance().requests().find(target.handle))
        request->deliver(result, data);
    return 0;
}

} // namespace qdsdk
