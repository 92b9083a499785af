/*
 * Runs an event base on its own thread and lets other threads queue functions for it. Post appends
 * to m_posted under the lock and activates m_wake; the loop then calls OnWake, and RunPosted takes
 * the whole queue and runs it in order. Run is a Post that waits for its work to end. Start must
 * have succeeded before work is handed over.
 */
#include "EventLoop.h"

#include "LibeventRuntime.h"

#include <event2/event.h>

#include <future>

namespace libnetwork {

EventLoop::~EventLoop()
{
    Stop();
}

bool EventLoop::Start()
{
    if (m_base != nullptr)
        return true;
    if (LibeventRuntime::Prepare() != 0)
        return false;
    m_base = event_base_new();
    if (m_base == nullptr)
        return false;
    m_wake = event_new(m_base, -1, 0, &EventLoop::OnWake, this);
    if (m_wake == nullptr) {
        event_base_free(m_base);
        m_base = nullptr;
        return false;
    }
    std::promise<void> started;
    auto startedFuture = started.get_future();
    m_thread = std::thread([this, &started] {
        m_threadId = std::this_thread::get_id();
        started.set_value();
        // m_wake is never added to the base, so without this flag the loop would end at once for
        // lack of events.
        event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY);
    });
    startedFuture.wait();
    return true;
}

void EventLoop::Stop()
{
    if (m_base == nullptr)
        return;
    event_base_loopbreak(m_base);
    if (m_thread.joinable())
        m_thread.join();
    event_free(m_wake);
    m_wake = nullptr;
    event_base_free(m_base);
    m_base = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.clear();
}

bool EventLoop::InLoopThread() const
{
    return std::this_thread::get_id() == m_threadId;
}

void EventLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(work));
    }
    event_active(m_wake, 0, 0);
}

void EventLoop::Run(const std::function<void()>& work)
{
    // The loop thread waiting for its own later work would never wake.
    if (InLoopThread()) {
        work();
        return;
    }
    std::promise<void> done;
    auto doneFuture = done.get_future();
    Post([&work, &done] {
        work();
        done.set_value();
    });
    doneFuture.wait();
}

void EventLoop::OnWake(int, short, void* self)
{
    static_cast<EventLoop*>(self)->RunPosted();
}

void EventLoop::RunPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that work runs unlocked and may itself call Post.
        batch.swap(m_posted);
    }
    for (auto& work : batch)
        work();
}

} // namespace libnetwork
