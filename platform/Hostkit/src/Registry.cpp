/*
 * Hands out registration ids and runs their callbacks, either in the caller's thread or from a
 * queue served by one reporting thread. Two separate locks guard the map of open ids and the
 * queue, and each registration has its own lock that is held during its callback. Close uses that
 * last lock to wait for a running callback, while Start must come before Post for queued work to
 * be taken.
 */
#include "Registry.h"

namespace hostkit {

Registry& Registry::Instance()
{
    static Registry registry;
    return registry;
}

std::shared_ptr<Registration> Registry::Open()
{
    auto registration = std::make_shared<Registration>();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids run 0, 1, ... and skip any still open after a wrap.
    do {
        registration->id = m_next;
        // After 0x7fffffff comes 0, so an id is never negative and cannot be mistaken for the -1
        // of a failed call.
        m_next = m_next == 0x7fffffff ? 0 : m_next + 1;
    } while (m_open.count(registration->id) != 0);
    m_open[registration->id] = registration;
    return registration;
}

std::shared_ptr<Registration> Registry::Find(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_open.find(id);
    return found == m_open.end() ? nullptr : found->second;
}

int Registry::Close(int id)
{
    std::shared_ptr<Registration> registration;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_open.find(id);
        if (found == m_open.end())
            return -1;
        registration = found->second;
        m_open.erase(found);
    }
    // Taken only after m_mutex is released, so a slow callback does not hold up Open or Find for
    // other ids. Must not be reached from a callback of the same id, whose thread already holds
    // this lock.
    std::lock_guard<std::mutex> call(registration->callMutex);
    registration->open = false;
    return 0;
}

size_t Registry::OpenCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open.size();
}

void Registry::Report(const std::shared_ptr<Registration>& registration, std::function<void()> report)
{
    if (m_inline) {
        CallWhileOpen(registration, report);
        return;
    }
    Post([registration, report] { CallWhileOpen(registration, report); });
}

void Registry::Post(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Without a running thread the work is dropped, not kept for a later Start.
    if (!m_thread.joinable())
        return;
    m_queue.push_back(std::move(work));
    m_queueWake.notify_one();
}

void Registry::Start(bool inlineReports)
{
    m_inline = inlineReports;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    // Started for inline reporting too, because Post always needs the thread.
    m_thread = std::thread([this] { Run(); });
}

void Registry::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        m_queueWake.notify_one();
    }
    // Joined without the queue lock, which Run needs to finish the remaining work.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_thread = std::thread();
}

void Registry::Run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueWake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested instead of m_stopping, so work still queued at Stop runs before the thread
            // ends.
            if (m_queue.empty())
                return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs outside the queue lock, so the work may itself call Post.
        work();
    }
}

} // namespace hostkit
