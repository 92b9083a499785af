/*
 * Shares one plug-in search among all open searches of a route. The first join starts it and the
 * last leave stops it; reports come back through relaySearchReport, which finds the hub by route,
 * and onReport passes them to each member. m_mutex guards the member list and m_running, but is
 * released before calling the plug-in or a member, since either may lead back into the hub.
 */
#include "SearchHub.h"

#include "RelayUser.h"
#include "SdkCore.h"

#include <algorithm>

namespace qdsdk {

bool SearchHub::join(const std::shared_ptr<DeviceSearch>& search)
{
    const AccessEntries* entries = SdkCore::instance().access(m_route);
    if (entries == nullptr || entries->QdStartSearchDevice == nullptr)
        return false;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Added before the plug-in starts, so a report that comes during the start call already
        // finds this member.
        m_members.push_back(search);
        // Whoever finds m_running false does the start; setting it under the same lock keeps a
        // second joiner from starting the search again.
        start = !m_running;
        m_running = true;
    }
    if (!start)
        return true;
    // The plug-in wants a non-null owner; the hub names the route's search.
    int result = entries->QdStartSearchDevice(this, 0, &relaySearchReport,
                                              relayUser(RelayKind::Search, static_cast<int>(m_route)));
    if (result >= 0)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_members.clear();
    return false;
}

void SearchHub::leave(const std::shared_ptr<DeviceSearch>& search)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Members whose search object is already gone are swept out too, so they cannot keep the
        // plug-in searching.
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                       [&](const std::weak_ptr<DeviceSearch>& member) {
                                           auto held = member.lock();
                                           return !held || held == search;
                                       }),
                        m_members.end());
        // After a plug-in end or endAll, m_running is already false, so a late leave does not stop
        // the search a second time.
        last = m_running && m_members.empty();
        if (last)
            m_running = false;
    }
    const AccessEntries* entries = SdkCore::instance().access(m_route);
    if (last && entries != nullptr && entries->QdStopSearchDevice != nullptr)
        entries->QdStopSearchDevice(this);
}

void SearchHub::onReport(const __tagQdDeviceOperResult& result, const __tagQdCallbackData* data)
{
    std::vector<std::shared_ptr<DeviceSearch>> members;
    bool ended = result.requestType == dev_req_search_device_end;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Strong references are copied out so that each search stays alive while it is told, even
        // if its owner drops it meanwhile.
        for (const auto& member : m_members) {
            if (auto held = member.lock())
                members.push_back(held);
        }
        if (ended) {
            m_members.clear();
            m_running = false;
        }
    }
    for (const auto& member : members) {
        if (ended) {
            member->end();
        } else if (result.requestType == dev_req_search_device_found && data != nullptr && data->records != nullptr &&
                   data->count > 0) {
            // Only the first record of a report is passed on; the count test above makes sure
            // there is one.
            member->found(*static_cast<const __tagQdDeviceNetParam*>(data->records));
        }
    }
}

void SearchHub::endAll()
{
    std::vector<std::shared_ptr<DeviceSearch>> members;
    bool running;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& member : m_members) {
            if (auto held = member.lock())
                members.push_back(held);
        }
        m_members.clear();
        running = m_running;
        m_running = false;
    }
    const AccessEntries* entries = SdkCore::instance().access(m_route);
    // The plug-in is stopped before the members are told of the end.
    if (running && entries != nullptr && entries->QdStopSearchDevice != nullptr)
        entries->QdStopSearchDevice(this);
    for (const auto& member : members)
        member->end();
}

int relaySearchReport(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
{
    RelayTarget target = relayTarget(user);
    if (target.kind != RelayKind::Search)
        return 0;
    // For this kind the handle in the user value is the route number, as set in join.
    SdkCore::instance().searchHub(static_cast<Route>(target.handle)).onReport(result, data);
    return 0;
}

} // namespace qdsdk
