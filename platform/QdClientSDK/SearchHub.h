// The LAN search of one route's plug-in, which runs once for the whole
// process: every open search of the route shares its reports, and the
// plug-in's end ends them all.
#pragma once

#include "DeviceSearch.h"
#include "Route.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qdsdk {

class SearchHub {
public:
    explicit SearchHub(Route route) : m_route(route) {}

    // False when the route's plug-in cannot search.
    bool join(const std::shared_ptr<DeviceSearch>& search);
    void leave(const std::shared_ptr<DeviceSearch>& search);
    void onReport(const __tagQdDeviceOperResult& result, const __tagQdCallbackData* data);
    // Ends every member and the plug-in's search (SDK cleanup).
    void endAll();

private:
    Route m_route;
    std::mutex m_mutex;
    std::vector<std::weak_ptr<DeviceSearch>> m_members;
    bool m_running = false;
};

int relaySearchReport(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);

} // namespace qdsdk
