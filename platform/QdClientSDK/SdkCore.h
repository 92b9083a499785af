// The SDK's process-wide state: the loaded plug-ins, the settings and one
// handle table per kind. It lives for the whole process (plug-in threads may
// look a handle up at any time), and is started and ended by the life calls.
#pragma once

#include "HandleTable.h"
#include "PluginHost.h"
#include "Route.h"
#include "SdkSettings.h"
#include "TaskQueue.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <shared_mutex>

namespace qdsdk {

class Connection;
class Stream;
class PlayWindow;
class Download;
class RecordFile;
class EventHandle;
class DeviceSearch;
class SearchHub;
class RecordSearchJob;
class Request;

class SdkCore {
public:
    static SdkCore& instance();

    int init();
    int cleanup();

    // Held by every entry for its whole call: cleanup waits for the calls in
    // progress, and calls made while it runs fail at once.
    class Use {
    public:
        explicit Use(SdkCore& core);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        bool ok() const { return m_ok; }

    private:
        SdkCore& m_core;
        bool m_ok = false;
    };

    const PluginHost& plugins() const { return m_plugins; }
    const SdkSettings& settings() const { return m_settings; }
    // Null when the route has no plug-in.
    const AccessEntries* access(Route route) const { return m_plugins.access(route); }
    const DisplayEntries* display() { return m_plugins.display(); }

    HandleTable<Connection>& connections() { return m_connections; }
    HandleTable<Stream>& streams() { return m_streams; }
    HandleTable<PlayWindow>& windows() { return m_windows; }
    HandleTable<Download>& downloads() { return m_downloads; }
    HandleTable<RecordFile>& records() { return m_records; }
    HandleTable<EventHandle>& events() { return m_events; }
    HandleTable<DeviceSearch>& searches() { return m_searches; }
    HandleTable<RecordSearchJob>& recordSearches() { return m_recordSearches; }
    HandleTable<Request>& requests() { return m_requests; }
    SearchHub& searchHub(Route route);
    // The device plug-in keeps one record list for the whole process, which
    // every search replaces: a search and the start that reads it hold this.
    std::mutex& recordListMutex() { return m_recordListMutex; }
    // Runs a teardown on the SDK's own thread, for a stop made from inside
    // a callback of the object it ends; cleanup waits for it.
    void defer(std::function<void()> task) { m_deferred.post(std::move(task)); }

private:
    SdkCore();
    ~SdkCore();
    void setTablesClosed(bool closed);

    std::atomic<bool> m_running{false};
    std::shared_mutex m_life;
    // One hold per init not yet given back by a cleanup: the SDK is shared by
    // the services of a process, and only the last cleanup ends it.
    std::mutex m_holdMutex;
    int m_holds = 0;
    PluginHost m_plugins;
    SdkSettings m_settings;
    HandleTable<Connection> m_connections;
    HandleTable<Stream> m_streams;
    HandleTable<PlayWindow> m_windows;
    HandleTable<Download> m_downloads;
    HandleTable<RecordFile> m_records;
    HandleTable<EventHandle> m_events;
    HandleTable<DeviceSearch> m_searches;
    HandleTable<RecordSearchJob> m_recordSearches;
    HandleTable<Request> m_requests;
    SearchHub* m_hubs[4];
    std::mutex m_recordListMutex;
    TaskQueue m_deferred;
};

} // namespace qdsdk
