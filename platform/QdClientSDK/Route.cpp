#include "Route.h"

namespace qdsdk {

Route routeFor(const __tagQdDeviceParam* devices, int count)
{
    if (devices == nullptr)
        return Route::None;
    if (count == 2)
        return Route::Server;
    if (count != 1 || devices[0].vendor != QD_VENDER_QUENDRA)
        return Route::None;
    switch (devices[0].deviceType) {
    case QD_DEVICE_TYPE_SERVER:
        return Route::Server;
    case QD_DEVICE_TYPE_P2P_IPC:
    case QD_DEVICE_TYPE_P2P_NVR:
    case QD_DEVICE_TYPE_P2P_FISHEYE:
        return Route::P2P;
    default:
        return Route::Device;
    }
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
