// One device as the host drives it, in the calling order of the access
// plug-ins: connect, set the event callback, log in, (auto connect), event,
// start event, add the alarm channels; and at the end stop event, delete
// the alarm channels, close event, log out, disconnect.
#pragma once

#include "AccessPlugin.h"
#include "EventLog.h"
#include "HostContexts.h"

#include <vector>

namespace zul_host {

class HostDevice {
public:
    explicit HostDevice(const __tagQdDeviceParam& record);
    ~HostDevice();
    HostDevice(const HostDevice&) = delete;
    HostDevice& operator=(const HostDevice&) = delete;

    // Connect (its result), then the rest of the opening order up to the
    // login (its result is returned when the connect succeeded).
    int Open(bool autoConnect = false, const std::vector<__tagQdChannelParam>& alarmChannels = {});
    // The closing order; harmless when not open.
    void Close();

    __tagQdDeviceContext* Context() { return m_context.get(); }
    EventLog& Events() { return m_events; }
    AccessPlugin& Plugin() { return AccessPlugin::instance(); }

private:
    DeviceContext m_context;
    EventLog m_events;
    std::vector<__tagQdChannelParam> m_alarmChannels;
    bool m_open = false;
};

}  // namespace zul_host
