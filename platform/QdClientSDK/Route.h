// Which access plug-in serves a connection, chosen from its device records.
#pragma once

#include <qd/QdRecords.h>

namespace qdsdk {

enum class Route {
    None = 0,
    Device = 1, // the maker's device protocol
    Server = 2, // the client-server protocol of a Wardex server
    P2P = 3,    // devices reached through the cloud
};

// The plug-in registry ids; the display bridge has its own.
constexpr unsigned kDisplayPluginId = 4;

// Two records are a device behind a server; one record goes by its vendor
// and device type. Anything no plug-in serves (ONVIF among them) is None.
Route routeFor(const __tagQdDeviceParam* devices, int count);
const char* routeName(Route route);

} // namespace qdsdk
