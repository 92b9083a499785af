/*
 * Keeps one plug-in context connected for a caller and carries its events back to the caller's
 * callback. open creates the context that logins and other calls work on; those calls run one at a
 * time under m_callMutex, while m_childMutex guards only the list of child handles. A plug-in
 * event goes either to the stream it concerns or through m_queue, which also runs the delayed
 * attempts to restore a server connection. Closing ends the children first, then the queue, then
 * the context.
 */
#include "Connection.h"

#include "Download.h"
#include "EventHandle.h"
#include "RecordSearchJob.h"
#include "Request.h"
#include "SdkCore.h"
#include "Stream.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdEvents.h>

#include <uuid/uuid.h>

#include <algorithm>

namespace qdsdk {

namespace {

// A server context needs a key naming its session; a record without one
// gets a key of its own, so the connection logs in by itself.
void giveServerKey(std::vector<__tagQdDeviceParam>& records)
{
    // Only the first record's key is checked and filled; a key already there stays as the caller
    // gave it.
    if (records.empty() || records[0].serverKey[0] != '\0')
        return;
    uuid_t id;
    // Room for the 36 characters of the UUID text and its terminating zero.
    char text[37] = {};
    uuid_generate_random(id);
    uuid_unparse_upper(id, text);
    qd::writeText(records[0].serverKey, text);
}

} // namespace

Connection::Connection(Route route, std::vector<__tagQdDeviceParam> records)
    : m_route(route), m_records(std::move(records))
{
    // The key is settled before any context exists, so the main context and later media contexts,
    // built from the same m_records, carry the same key.
    if (m_route == Route::Server)
        giveServerKey(m_records);
}

Connection::~Connection()
{
    close();
}

int Connection::open(int handle)
{
    std::lock_guard<std::mutex> lock(m_callMutex);
    m_handle = handle;
    m_main = std::make_unique<DeviceContext>(m_route, SdkCore::instance().access(m_route), m_records,
                                             relayUser(RelayKind::Connection, handle));
    // An empty record list, for example, leaves no raw context to connect.
    if (m_main->raw() == nullptr)
        return -1;
    return m_main->connect();
}

// Only the first call does the work. Neither lock is held while children stop, because ending a
// download comes back through endOnMain and releaseMain, which take m_callMutex.
void Connection::close()
{
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_closed)
            return;
        // From here on withMain and mediaContext refuse and a pending reconnect gives up, while
        // endOnMain still works so that children can end what they run.
        m_closed = true;
    }
    std::vector<std::pair<RelayKind, int>> children;
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        children.swap(m_children);
    }
    SdkCore& core = SdkCore::instance();
    for (const auto& child : children) {
        switch (child.first) {
        case RelayKind::Stream:
            if (auto stream = core.streams().take(child.second))
                stream->stop();
            break;
        case RelayKind::Download:
            if (auto download = core.downloads().take(child.second))
                download->stop();
            break;
        case RelayKind::RecordSearch:
            if (auto job = core.recordSearches().take(child.second))
                job->finish();
            break;
        case RelayKind::Request:
            if (auto request = core.requests().take(child.second))
                request->close();
            break;
        case RelayKind::Event:
            if (auto event = core.events().take(child.second))
                event->close();
            break;
        default:
            break;
        }
    }
    m_queue.stop();
    m_events.clear();
    std::lock_guard<std::mutex> lock(m_callMutex);
    if (m_main)
        m_main->disconnect();
}

// Folds the raw login result into 0 or -1. On a server any code but LoggedIn gives -1; on the
// other routes a result of 0 or more gives 0.
int Connection::loginDevice()
{
    int result = loginServer();
    if (m_route == Route::Server)
        return result == qd::login_result::LoggedIn ? 0 : -1;
    return result >= 0 ? 0 : -1;
}

int Connection::loginServer()
{
    return withMain(false, [this](DeviceContext& main) {
        int result = main.login();
        if (main.loggedIn())
            m_sessionWanted = true;
        return result;
    });
}

int Connection::logout()
{
    int result = withMain(false, [this](DeviceContext& main) {
        m_sessionWanted = false;
        return main.logout();
    });
    // A connection logged out reports nothing more: events still queued or
    // arriving find no callback (a new one can be set for a new login).
    m_events.clear();
    return result;
}

int Connection::setAutoConnect(int on)
{
    // Stored without the call lock, and kept even when the context is not connected and this call
    // returns -1.
    m_autoConnect = on != 0;
    return withMain(false, [&](DeviceContext& main) {
        const AccessEntries* entries = main.entries();
        // A device plug-in reconnects by itself once told; a server's
        // plug-in leaves that to its host, so the SDK restores a server
        // connection itself (scheduleReconnect).
        if (entries->QdSetAutoConnect != nullptr)
            return entries->QdSetAutoConnect(main.raw(), on);
        return 0;
    });
}

int Connection::sendHeartbeat()
{
    return withMain(false, [](DeviceContext& main) {
        if (main.entries()->QdSendHeartbeat == nullptr)
            return -1;
        return main.entries()->QdSendHeartbeat(main.raw());
    });
}

int Connection::setEventCallback(QdSdkEventCallback callback, void* user)
{
    m_events.set(callback, user);
    return 0;
}

// A null result has two meanings: with mainUsed true the caller works on the main context and must
// hand it back with releaseMain; with mainUsed false the request has failed.
std::unique_ptr<DeviceContext> Connection::mediaContext(MediaKind kind, void* eventUser, bool& mainUsed)
{
    mainUsed = false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_closed)
            return nullptr;
        // With two downloads on a device route, the first sets m_mainUsed[2] and gets the main
        // context; the second finds the slot taken and connects a context of its own.
        if (m_route != Route::Server && !m_mainUsed[static_cast<int>(kind)]) {
            m_mainUsed[static_cast<int>(kind)] = true;
            mainUsed = true;
            return nullptr;
        }
    }
    // Connecting and logging in happen outside the call lock, so a slow device does not hold up
    // calls on the main context.
    auto context = std::make_unique<DeviceContext>(m_route, SdkCore::instance().access(m_route), m_records, eventUser);
    if (context->raw() == nullptr || context->connect() < 0 || !context->ensureLoggedIn()) {
        Jw_Write_Log(300, __FUNCTION__, "no %s context for a media request", routeName(m_route));
        return nullptr;
    }
    return context;
}

void Connection::releaseMain(MediaKind kind)
{
    std::lock_guard<std::mutex> lock(m_callMutex);
    m_mainUsed[static_cast<int>(kind)] = false;
}

void Connection::onPluginEvent(const EventCopy& event)
{
    if (routeStartEvent(event))
        return;
    if (event.type() == qd::plugin_event::DeviceOffline && m_route == Route::Server && m_autoConnect)
        scheduleReconnect();
    // The offline event is posted even when a reconnect was scheduled, so the caller hears of the
    // loss before the later DeviceOnline.
    post(event, 0);
}

// Stream starts and failures of the connection's own context go through
// the stream they concern, which reports each start once. True when a
// stream took the event.
bool Connection::routeStartEvent(const EventCopy& event)
{
    int type = event.type();
    if (type != qd::plugin_event::StreamStarted && type != qd::plugin_event::StreamFailed &&
        type != qd::plugin_event::Reconnecting)
        return false;
    std::string channel = event.channelGuid();
    SdkCore& core = SdkCore::instance();
    // streams() returns a copy, so the child lock is not held while a stream is called. An event
    // without a channel goes to the first stream found on the main context.
    for (int handle : streams()) {
        std::shared_ptr<Stream> stream = core.streams().find(handle);
        if (!stream || !stream->usesMainContext() || (!channel.empty() && stream->channelGuid() != channel))
            continue;
        stream->postStartEvent(event);
        return true;
    }
    return false;
}

void Connection::post(const EventCopy& event, int tag)
{
    m_queue.post([this, event]() mutable { deliver(std::move(event)); }, tag);
}

void Connection::purge(int tag)
{
    m_queue.purge(tag);
}

void Connection::deliver(EventCopy event)
{
    int ignored = 0;
    m_events.call(ignored, event.info(), event.count(), event.third());
}

void Connection::scheduleReconnect()
{
    // Several offline events during one outage lead to a single pending attempt, since only the
    // call that turns the flag from false to true queues one.
    if (m_reconnecting.exchange(true))
        return;
    auto due = TaskQueue::Clock::now() +
               std::chrono::milliseconds(SdkCore::instance().settings().reconnectIntervalMs());
    m_queue.post([this] { reconnect(); }, 0, due);
}

void Connection::reconnect()
{
    bool restored = false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_closed || !m_autoConnect) {
            m_reconnecting = false;
            return;
        }
        // The session is wanted back however many tries failed before: a
        // failed try leaves the context logged out, not the caller.
        m_sessionWanted = m_sessionWanted || m_main->loggedIn();
        // connect refuses a context still marked connected, so this comes first. It may also log
        // the context out, which is why the wanted session is noted before it.
        m_main->disconnect();
        restored = m_main->connect() >= 0 && (!m_sessionWanted || m_main->ensureLoggedIn());
        // A context that connected but could not log in is dropped again, so withMain returns -1
        // until a later try succeeds.
        if (!restored)
            m_main->disconnect();
        if (restored && m_eventsStarted && m_main->entries()->QdStartEvent != nullptr)
            m_main->entries()->QdStartEvent(m_main->raw());
    }
    if (!restored) {
        // Cleared before scheduling, or the exchange there would see true and queue nothing. Tries
        // repeat at the configured interval until one succeeds, auto-connect is turned off or the
        // connection closes.
        m_reconnecting = false;
        scheduleReconnect();
        return;
    }
    m_reconnecting = false;
    // This event is made here, not received from the plug-in; failed tries post nothing.
    __tagQdEventInfo online{};
    online.type = qd::plugin_event::DeviceOnline;
    post(EventCopy(online, 1, 0), 0);
}

void Connection::adopt(RelayKind kind, int handle)
{
    std::lock_guard<std::mutex> lock(m_childMutex);
    m_children.emplace_back(kind, handle);
}

// A handle that is not listed is ignored, as when close has already swapped the list out.
void Connection::forget(RelayKind kind, int handle)
{
    std::lock_guard<std::mutex> lock(m_childMutex);
    auto it = std::find(m_children.begin(), m_children.end(), std::make_pair(kind, handle));
    if (it != m_children.end())
        m_children.erase(it);
}

std::vector<int> Connection::streams() const
{
    std::lock_guard<std::mutex> lock(m_childMutex);
    std::vector<int> handles;
    for (const auto& child : m_children) {
        if (child.first == RelayKind::Stream)
            handles.push_back(child.second);
    }
    return handles;
}

} // namespace qdsdk
