// One connection handle: the plug-in context the caller connected, its
// event callback and event queue, and the streams, downloads, event
// handles, searches and requests opened on it, which end with it.
#pragma once

#include "CallbackSlot.h"
#include "DeviceContext.h"
#include "EventCopy.h"
#include "RelayUser.h"
#include "Route.h"
#include "TaskQueue.h"

#include <qd/QdClientSDK.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qdsdk {

// What a media request needs of a context of the connection.
enum class MediaKind { Live = 0, Playback = 1, Download = 2 };

class Connection {
public:
    Connection(Route route, std::vector<__tagQdDeviceParam> records);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects the connection's own context; the plug-in's result.
    int open(int handle);
    // Ends every object of the connection, then the context itself. No
    // callback of the connection runs once it has returned.
    void close();

    int handle() const { return m_handle; }
    Route route() const { return m_route; }
    const std::vector<__tagQdDeviceParam>& records() const { return m_records; }

    int loginDevice();
    int loginServer();
    int logout();
    int setAutoConnect(int on);
    int sendHeartbeat();
    int setEventCallback(QdSdkEventCallback callback, void* user);

    // Runs fn on the connection's own context, one call at a time. A server
    // context that never logged in logs in first when login is true.
    template <typename Fn>
    int withMain(bool login, Fn fn)
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_closed || !m_main->connected())
            return -1;
        if (login && m_route == Route::Server) {
            if (!m_main->ensureLoggedIn())
                return -1;
            m_sessionWanted = true;
        }
        return fn(*m_main);
    }

    // Runs fn on the connection's own context while it is connected, also
    // while the connection closes (to end what runs on it).
    template <typename Fn>
    int endOnMain(Fn fn)
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (!m_main || !m_main->connected())
            return -1;
        return fn(*m_main);
    }

    // A context for one media request: the connection's own when it is free
    // for that kind (device plug-ins carry one of each kind per context),
    // else a context of its own, connected and logged in (always so on a
    // server, whose connections carry one media request in their lifetime).
    // Null when none could be made; mainUsed tells which it is.
    std::unique_ptr<DeviceContext> mediaContext(MediaKind kind, void* eventUser, bool& mainUsed);
    void releaseMain(MediaKind kind);
    std::mutex& callMutex() { return m_callMutex; }
    DeviceContext& main() { return *m_main; }

    // Events of the connection's own context.
    void onPluginEvent(const EventCopy& event);
    // Queues an event for the caller's callback; events tagged with a stream
    // or download handle are dropped when it stops.
    void post(const EventCopy& event, int tag);
    void purge(int tag);
    TaskQueue& queue() { return m_queue; }
    void setEventsStarted(bool started) { m_eventsStarted = started; }

    void adopt(RelayKind kind, int handle);
    void forget(RelayKind kind, int handle);
    // Handles of the streams opened on the connection.
    std::vector<int> streams() const;

private:
    void deliver(EventCopy event);
    bool routeStartEvent(const EventCopy& event);
    void scheduleReconnect();
    void reconnect();

    Route m_route;
    std::vector<__tagQdDeviceParam> m_records;
    int m_handle = 0;
    std::mutex m_callMutex;
    std::unique_ptr<DeviceContext> m_main;
    bool m_closed = false;
    // The caller logged the connection in and has not logged it out: a
    // reconnection logs in again. Under the call lock.
    bool m_sessionWanted = false;
    bool m_mainUsed[3] = {false, false, false};
    // Read on plug-in threads, which may call in while a call holds the
    // call lock.
    std::atomic<bool> m_autoConnect{false};
    std::atomic<bool> m_reconnecting{false};
    std::atomic<bool> m_eventsStarted{false};
    CallbackSlot<QdSdkEventCallback> m_events;
    mutable std::mutex m_childMutex;
    std::vector<std::pair<RelayKind, int>> m_children;
    TaskQueue m_queue;
};

} // namespace qdsdk
