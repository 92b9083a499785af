/*
 * Opens one device through the access plug-in and takes it down again. Events go to m_events, and
 * the destructor closes the device while that log and the context still exist.
 */
#include "HostDevice.h"

namespace zul_host {

HostDevice::HostDevice(const __tagQdDeviceParam& record) : m_context(deviceContext(record)) {}

HostDevice::~HostDevice()
{
    Close();
}

int HostDevice::Open(bool autoConnect, const std::vector<__tagQdChannelParam>& alarmChannels)
{
    AccessPlugin& plugin = Plugin();
    int connected = plugin.QdConnectDevice(Context());
    // m_open is still false here, so Close makes no calls for a device that never connected.
    if (connected < 0)
        return connected;
    m_open = true;
    plugin.QdSetEventCallback(Context(), &EventLog::Callback, &m_events);
    // A failed login does not end the opening: events are still started and alarm channels added,
    // and the caller learns the result at the end.
    int login = plugin.QdLoginDevice(Context());
    if (autoConnect)
        plugin.QdSetAutoConnect(Context(), 1);
    plugin.QdEvent(Context());
    plugin.QdStartEvent(Context());
    // Kept as a member because Close has to delete the same channels that were added.
    m_alarmChannels = alarmChannels;
    if (!m_alarmChannels.empty())
        plugin.QdAddEventParam(Context(), nullptr, 0, m_alarmChannels.data(), static_cast<int>(m_alarmChannels.size()));
    return login;
}

void HostDevice::Close()
{
    if (!m_open)
        return;
    m_open = false;
    AccessPlugin& plugin = Plugin();
    plugin.QdStopEvent(Context());
    if (!m_alarmChannels.empty())
        plugin.QdDelEventParam(Context(), nullptr, 0, m_alarmChannels.data(), static_cast<int>(m_alarmChannels.size()));
    plugin.QdCloseEvent(Context());
    plugin.QdLogoutDevice(Context());
    plugin.QdDisConnectDevice(Context());
}

}  // namespace zul_host
