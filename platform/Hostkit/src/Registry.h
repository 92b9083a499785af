// The server SDK's registrations by id, and the delivery of their reports:
// inside the registration call or on one reporting thread. A release
// returns only once no callback of that id runs, and none follows it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace hostkit {

struct Registration {
    int id = -1;
    std::mutex callMutex; // held while a callback of this id runs
    bool open = true;     // under callMutex
};

class Registry {
public:
    static Registry& Instance();
    // A host that ends without QdSvrCleanup still ends the reporting thread.
    ~Registry() { Stop(); }

    std::shared_ptr<Registration> Open();
    std::shared_ptr<Registration> Find(int id);
    // -1 for an id that is not open.
    int Close(int id);
    size_t OpenCount();

    // Runs the report under the registration's call lock while it is open:
    // now when reporting inline, else on the reporting thread.
    void Report(const std::shared_ptr<Registration>& registration, std::function<void()> report);
    // Runs work on the reporting thread (no registration).
    void Post(std::function<void()> work);

    void Start(bool inlineReports);
    // Ends the reporting thread after the reports already queued.
    void Stop();
    bool Inline() const { return m_inline; }

private:
    void Run();

    std::mutex m_mutex;
    std::map<int, std::shared_ptr<Registration>> m_open;
    int m_next = 0;
    bool m_inline = false;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

// Runs a callback of the registration while it is open; false when closed.
template <typename Call>
bool CallWhileOpen(const std::shared_ptr<Registration>& registration, Call call)
{
    if (!registration)
        return false;
    std::lock_guard<std::mutex> lock(registration->callMutex);
    if (!registration->open)
        return false;
    call();
    return true;
}

} // namespace hostkit
