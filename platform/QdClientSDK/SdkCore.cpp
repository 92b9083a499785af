/*
 * Starts and ends the SDK for the whole process and guards the calls in between. Each init adds a
 * hold and the cleanup that returns the last one tears everything down. A Use keeps m_life shared
 * during a call, while init and cleanup take it exclusively, so plug-ins and settings do not
 * change under a running call.
 */
#include "SdkCore.h"

#include "Connection.h"
#include "DeviceSearch.h"
#include "Download.h"
#include "EventHandle.h"
#include "PlayWindow.h"
#include "RecordFile.h"
#include "RecordSearchJob.h"
#include "Request.h"
#include "SearchHub.h"
#include "Stream.h"

#include <Logsmith/Logsmith.h>

#include <chrono>
#include <thread>

namespace qdsdk {

SdkCore& SdkCore::instance()
{
    // Never destroyed: plug-in threads may look a handle up at any time.
    static SdkCore* core = new SdkCore();
    return *core;
}

SdkCore::SdkCore()
{
    // Slots are indexed by the Route value; None has no hub.
    m_hubs[0] = nullptr;
    for (Route route : {Route::Device, Route::Server, Route::P2P})
        m_hubs[static_cast<int>(route)] = new SearchHub(route);
}

SdkCore::~SdkCore()
{
    for (SearchHub* hub : m_hubs)
        delete hub;
}

SearchHub& SdkCore::searchHub(Route route)
{
    // The value may come from a callback's user pointer, so a number outside 1 to 3 falls back to
    // the device hub instead of indexing past the array.
    int index = static_cast<int>(route);
    if (index < 1 || index > 3)
        index = static_cast<int>(Route::Device);
    return *m_hubs[index];
}

SdkCore::Use::Use(SdkCore& core) : m_core(core)
{
    // Not a blocking wait: a callback that calls in while cleanup waits for
    // that very callback must fail instead of waiting for cleanup.
    while (core.m_running.load()) {
        if (core.m_life.try_lock_shared()) {
            // Checked again under the lock, because cleanup may have cleared the flag between the
            // loop test and the lock.
            if (core.m_running.load()) {
                m_ok = true;
                return;
            }
            core.m_life.unlock_shared();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SdkCore::Use::~Use()
{
    if (m_ok)
        m_core.m_life.unlock_shared();
}

void SdkCore::setTablesClosed(bool closed)
{
    m_connections.setClosed(closed);
    m_streams.setClosed(closed);
    m_windows.setClosed(closed);
    m_downloads.setClosed(closed);
    m_records.setClosed(closed);
    m_events.setClosed(closed);
    m_searches.setClosed(closed);
    m_recordSearches.setClosed(closed);
    m_requests.setClosed(closed);
}

int SdkCore::init()
{
    {
        std::lock_guard<std::mutex> hold(m_holdMutex);
        ++m_holds;
    }
    std::unique_lock<std::shared_mutex> lock(m_life);
    if (m_running.load())
        return 0;
    m_settings = SdkSettings::load();
    m_plugins.load(m_settings);
    setTablesClosed(false);
    m_running = true;
    Jw_Write_Log(600, __FUNCTION__, "client SDK started");
    return 0;
}

int SdkCore::cleanup()
{
    {
        std::lock_guard<std::mutex> hold(m_holdMutex);
        // A cleanup without a matching init changes nothing, so the count cannot go below zero.
        if (m_holds == 0 || --m_holds > 0)
            return 0;
    }
    // Cleared before waiting for m_life, so that calls still trying to get in give up while those
    // in progress finish.
    if (!m_running.exchange(false))
        return 0;
    std::unique_lock<std::shared_mutex> lock(m_life);
    for (Route route : {Route::Device, Route::Server, Route::P2P})
        searchHub(route).endAll();
    for (auto& search : m_searches.takeAll())
        search->close();
    for (auto& download : m_downloads.takeAll())
        download->stop();
    // Streams go before connections, because Stream::stop still closes its channel through the
    // connection.
    for (auto& stream : m_streams.takeAll())
        stream->stop();
    for (auto& event : m_events.takeAll())
        event->close();
    for (auto& connection : m_connections.takeAll())
        connection->close();
    for (auto& job : m_recordSearches.takeAll())
        job->finish();
    for (auto& request : m_requests.takeAll())
        request->close();
    for (auto& record : m_records.takeAll())
        record->close();
    m_windows.takeAll();
    // Deferred teardowns call into the plug-ins, so they must finish before the unload below.
    m_deferred.drain();
    setTablesClosed(true);
    m_plugins.unload();
    Jw_Write_Log(600, __FUNCTION__, "client SDK ended");
    return 0;
}

} // namespace qdsdk
