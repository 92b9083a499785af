/*
 * Runs the alarm events of a connection through the entries of its main device context. The order
 * is open, then start or add and remove, then close; m_open and m_started turn away calls that
 * come too early with -1. Each operation holds m_mutex through its plug-in call, so operations on
 * one handle don't overlap.
 */
#include "EventHandle.h"

namespace qdsdk {

int EventHandle::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = m_connection->withMain(false, [](DeviceContext& main) {
        const AccessEntries* entries = main.entries();
        if (entries->QdEvent != nullptr)
            return entries->QdEvent(main.raw());
        // A server pushes its events once they are started.
        return main.route() == Route::Server && entries->QdStartEvent != nullptr ? 0 : -1;
    });
    m_open = result >= 0;
    return result;
}

int EventHandle::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open)
        return -1;
    int result = m_connection->withMain(true, [](DeviceContext& main) {
        if (main.entries()->QdStartEvent == nullptr)
            return -1;
        return main.entries()->QdStartEvent(main.raw());
    });
    // The flag and the connection's own mark change only on success, so stop() after a failed
    // first start returns -1 without reaching the plug-in.
    if (result >= 0) {
        m_started = true;
        m_connection->setEventsStarted(true);
    }
    return result;
}

int EventHandle::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started)
        return -1;
    // Cleared before the plug-in is called: even if QdStopEvent fails or is absent, a second
    // stop() does nothing.
    m_started = false;
    m_connection->setEventsStarted(false);
    return m_connection->endOnMain([](DeviceContext& main) {
        if (main.entries()->QdStopEvent == nullptr)
            return -1;
        return main.entries()->QdStopEvent(main.raw());
    });
}

int EventHandle::add(__tagQdChannelParam* channels, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || channels == nullptr || count < 1)
        return -1;
    return m_connection->withMain(false, [&](DeviceContext& main) {
        if (main.entries()->QdAddEventParam == nullptr)
            return -1;
        return main.entries()->QdAddEventParam(main.raw(), nullptr, 0, channels, count);
    });
}

int EventHandle::remove(__tagQdChannelParam* channels, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || channels == nullptr || count < 1)
        return -1;
    return m_connection->endOnMain([&](DeviceContext& main) {
        if (main.entries()->QdDelEventParam == nullptr)
            return -1;
        return main.entries()->QdDelEventParam(main.raw(), nullptr, 0, channels, count);
    });
}

void EventHandle::close()
{
    // Has to come before the lock, because stop() takes the same non-recursive mutex. Its -1 for
    // events that never started is ignored.
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open)
        return;
    m_open = false;
    m_connection->endOnMain([](DeviceContext& main) {
        if (main.entries()->QdCloseEvent != nullptr)
            main.entries()->QdCloseEvent(main.raw());
        return 0;
    });
}

} // namespace qdsdk
