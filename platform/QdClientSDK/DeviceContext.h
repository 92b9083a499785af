// One device context of an access plug-in: the registry's record with
// copies of the device records, connected to the plug-in's per-device
// object. Events of the context reach the SDK's event relay with the user
// value given here. Destroying it logs out what it logged in on its own,
// disconnects and frees the record.
#pragma once

#include "PluginEntries.h"
#include "Route.h"

#include <qd/QdContext.h>

#include <vector>

namespace qdsdk {

class DeviceContext {
public:
    DeviceContext(Route route, const AccessEntries* entries, const std::vector<__tagQdDeviceParam>& records,
                  void* eventUser);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The plug-in's connect result; the event relay is registered first.
    int connect();
    // The plug-in's raw login result.
    int login();
    // Logs in unless this context already did (server contexts share the
    // session of their key, so this costs nothing once one context holds it).
    bool ensureLoggedIn();
    int logout();
    void disconnect();

    Route route() const { return m_route; }
    bool connected() const { return m_connected; }
    bool loggedIn() const { return m_loggedIn; }
    const AccessEntries* entries() const { return m_entries; }
    __tagQdDeviceContext* raw() { return m_context; }
    const __tagQdDeviceParam& firstRecord() const { return m_context->devices[0]; }

private:
    bool loginSucceeded(int result) const;

    Route m_route;
    const AccessEntries* m_entries;
    __tagQdDeviceContext* m_context = nullptr;
    void* m_eventUser;
    bool m_connected = false;
    bool m_loggedIn = false;
};

// The plug-in's event callback; its user value names the receiver.
int relayPluginEvent(__tagQdEventInfo* event, int count, int third, void* user);

} // namespace qdsdk
