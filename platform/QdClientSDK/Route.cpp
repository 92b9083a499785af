/*
 * Picks the route from a connection's device records and gives each route a printable name.
 */
#include "Route.h"

namespace qdsdk {

Route routeFor(const __tagQdDeviceParam* devices, int count)
{
    if (devices == nullptr)
        return Route::None;
    // The count alone decides here, before the vendor test: two records give Server whatever their
    // vendor or type.
    if (count == 2)
        return Route::Server;
    if (count != 1 || devices[0].vendor != QD_VENDER_QUENDRA)
        return Route::None;
    if (devices[0].deviceType == QD_DEVICE_TYPE_SERVER)
        return Route::Server;
    return qd::isP2PDeviceType(devices[0].deviceType) ? Route::P2P : Route::Device;
}

const char* routeName(Route route)
{
    switch (route) {
    case Route::Device:
        return "device";
    case Route::Server:
        return "server";
    case Route::P2P:
        return "p2p";
    default:
        return "none";
    }
}

} // namespace qdsdk
