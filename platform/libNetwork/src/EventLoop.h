// One libevent base driven by its own thread. Other threads hand it work
// with Post (asynchronous) or Run (waits until done); structural changes of
// listeners and bufferevents happen only on the loop thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct event;
struct event_base;

namespace libnetwork {

class EventLoop {
public:
    EventLoop() = default;
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Creates the base and starts the thread; false on failure.
    bool Start();
    // Ends the thread; work still posted is dropped. The owner frees its
    // events and bufferevents (with Run) before.
    void Stop();

    event_base* Base() const { return m_base; }
    bool InLoopThread() const;
    void Post(std::function<void()> work);
    void Run(const std::function<void()>& work);

private:
    static void OnWake(int fd, short what, void* self);
    void RunPosted();

    event_base* m_base = nullptr;
    event* m_wake = nullptr;
    std::thread m_thread;
    std::thread::id m_threadId;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
};

} // namespace libnetwork
