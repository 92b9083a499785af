/*
 * Drives a single plug-in context through connect, login, logout and disconnect, with two flags
 * recording how far it got. Login and logout need a connected context, and the entry table may
 * lack functions, so the optional ones are checked before use. Nothing here locks; callers must
 * serialise their calls.
 */
#include "DeviceContext.h"

#include <qd/QdEvents.h>

namespace qdsdk {

DeviceContext::DeviceContext(Route route, const AccessEntries* entries, const std::vector<__tagQdDeviceParam>& records,
                             void* eventUser)
    : m_route(route), m_entries(entries), m_eventUser(eventUser)
{
    // An empty list leaves m_context null, and connect then returns -1.
    std::vector<__tagQdDeviceParam> copies = records;
    if (!copies.empty())
        m_context = Alloc_DEVICE_CONTEXT(copies.data(), static_cast<int>(copies.size()));
}

DeviceContext::~DeviceContext()
{
    disconnect();
    if (m_context != nullptr)
        Free_DEVICE_CONTEXT(m_context);
}

int DeviceContext::connect()
{
    if (m_context == nullptr || m_entries == nullptr || m_entries->QdConnectDevice == nullptr || m_connected)
        return -1;
    int result = m_entries->QdConnectDevice(m_context);
    if (result < 0)
        return result;
    m_connected = true;
    if (m_entries->QdSetEventCallback != nullptr)
        m_entries->QdSetEventCallback(m_context, &relayPluginEvent, m_eventUser);
    return result;
}

int DeviceContext::login()
{
    if (!m_connected || m_entries->QdLoginDevice == nullptr)
        return -1;
    int result = m_entries->QdLoginDevice(m_context);
    // A failed repeat login also clears the flag.
    m_loggedIn = loginSucceeded(result);
    return result;
}

bool DeviceContext::ensureLoggedIn()
{
    if (m_loggedIn)
        return true;
    login();
    return m_loggedIn;
}

int DeviceContext::logout()
{
    if (!m_connected || m_entries->QdLogoutDevice == nullptr)
        return -1;
    // Cleared before the plug-in is called, so the context counts as logged out even if that call
    // fails.
    m_loggedIn = false;
    return m_entries->QdLogoutDevice(m_context);
}

void DeviceContext::disconnect()
{
    if (!m_connected)
        return;
    // Logout has to precede clearing m_connected, because it refuses an unconnected context.
    if (m_loggedIn)
        logout();
    if (m_entries->QdDisConnectDevice != nullptr)
        m_entries->QdDisConnectDevice(m_context);
    m_connected = false;
}

bool DeviceContext::loginSucceeded(int result) const
{
    // A server answers with its own codes; the device plug-ins with 0 or -1.
    if (m_route == Route::Server)
        return result == qd::login_result::LoggedIn;
    return result >= 0;
}

} // namespace qdsdk
