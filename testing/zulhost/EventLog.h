// The host's event callback: keeps a copy of every event and its record.
#pragma once

#include <qd/QdEvents.h>
#include <qd/QdRecords.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zul_host {

// Callback copies the event and the record it points to, so nothing logged depends on the caller's
// memory afterwards. One mutex guards the list, and each new entry wakes the waiters, which then
// check their condition again.
class EventLog {
public:
    // At most one of the three records is filled, chosen by type; the others stay zeroed, and with
    // null event data all three do.
    struct Entry {
        int type = 0;
        int count = 0;
        int third = 0;
        __tagQdMessageParam message{};
        __tagQdAlarmData alarm{};
        __tagQdUpgradeEvent upgrade{};
        std::thread::id thread;
    };

    // The user pointer must be the EventLog itself. The thread id is that of the caller, so a test
    // can tell which thread delivered the event.
    static int Callback(__tagQdEventInfo* event, int count, int third, void* user)
    {
        auto* self = static_cast<EventLog*>(user);
        Entry entry;
        entry.type = event->type;
        entry.count = count;
        entry.third = third;
        entry.thread = std::this_thread::get_id();
        // The type alone decides how many bytes are read, so the data must hold the whole matching
        // record. Types other than Alarm and Upgrade are read as a message record.
        if (event->data != nullptr) {
            if (event->type == qd::plugin_event::Alarm)
                std::memcpy(&entry.alarm, event->data, sizeof(entry.alarm));
            else if (event->type == qd::plugin_event::Upgrade)
                std::memcpy(&entry.upgrade, event->data, sizeof(entry.upgrade));
            else
                std::memcpy(&entry.message, event->data, sizeof(entry.message));
        }
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_entries.push_back(entry);
        self->m_changed.notify_all();
        return 0;
    }

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // In order of arrival, with repeats, so that a test can compare whole sequences.
    std::vector<int> Types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> types;
        for (const Entry& entry : m_entries)
            types.push_back(entry.type);
        return types;
    }
    int Count(int type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Entry& entry : m_entries)
            n += entry.type == type ? 1 : 0;
        return n;
    }
    // Waits until `times` events of `type` have come.
    bool WaitFor(int type, int timeoutMs, int times = 1)
    {
        // Events logged before the call count as well: with times = 2 and one already there, a
        // single further event ends the wait. To wait for new events only, call Clear first.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            int n = 0;
            for (const Entry& entry : m_entries)
                n += entry.type == type ? 1 : 0;
            return n >= times;
        });
    }
    // The condition runs with m_mutex held, so it must not call Entries(), Types() or Count(),
    // which would lock it again.
    bool WaitUntil(const std::function<bool(const std::vector<Entry>&)>& done, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_entries); });
    }
    // Waiters are not woken; one that is counting sees the shorter list at its next check.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

}  // namespace zul_host
