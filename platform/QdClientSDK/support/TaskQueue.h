// One worker thread that runs posted tasks in order, each not before its due
// time. Callers' callbacks run here, so they never run inside the call that
// caused them. The thread starts with the first task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qdsdk {

class TaskQueue {
public:
    using Clock = std::chrono::steady_clock;

    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Tasks with a tag can be purged; tag 0 is none. A stopped queue drops
    // what it is given.
    void post(std::function<void()> task, int tag = 0, Clock::time_point due = Clock::time_point());
    // Drops the queued tasks of the tag and waits while one of them runs on
    // the queue's thread (unless the caller is that thread).
    void purge(int tag);
    // Waits until every task due so far has run (unless called from one).
    void drain();
    // Drops every queued task, waits for the running one and ends the thread.
    // Called from a task, the thread ends once that task returns.
    void stop();
    bool onQueueThread() const;

private:
    struct Item {
        std::function<void()> task;
        int tag;
        Clock::time_point due;
    };
    // Shared with the thread, which may outlive the queue when stopped from
    // one of its own tasks.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Item> items;
        bool stopping = false;
        int runningTag = 0;
        bool running = false;
        std::thread::id worker;
    };

    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace qdsdk
