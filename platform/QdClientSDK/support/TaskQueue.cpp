/*
 * A list sorted by due time feeds a single worker, which takes the front task once its time has
 * come and runs it with the lock released. The list and its flags live in a State that queue and
 * thread both hold, guarded by its mutex. One condition variable serves the worker and the waiting
 * callers alike, hence notify_all throughout.
 */
#include "TaskQueue.h"

#include <algorithm>

namespace qdsdk {

TaskQueue::TaskQueue() : m_state(std::make_shared<State>()) {}

TaskQueue::~TaskQueue()
{
    stop();
}

void TaskQueue::post(std::function<void()> task, int tag, Clock::time_point due)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->stopping)
        return;
    // Kept ordered by due time; equal times keep their posting order.
    auto at = std::upper_bound(m_state->items.begin(), m_state->items.end(), due,
                               [](Clock::time_point t, const Item& item) { return t < item.due; });
    // With dues 0, 0 and 500, a new task due 0 goes in at index 2. The default due is the clock's
    // epoch, which puts it ahead of delayed tasks.
    m_state->items.insert(at, Item{std::move(task), tag, due});
    if (!m_thread.joinable())
        m_thread = std::thread(&TaskQueue::run, m_state);
    m_state->changed.notify_all();
}

void TaskQueue::purge(int tag)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    auto& items = m_state->items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Item& item) { return item.tag == tag; }),
                items.end());
    if (std::this_thread::get_id() == m_state->worker)
        return;
    m_state->changed.wait(lock, [&] { return !(m_state->running && m_state->runningTag == tag); });
}

void TaskQueue::drain()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (std::this_thread::get_id() == m_state->worker)
        return;
    // The list must be empty, so tasks with a later due time are waited for too.
    m_state->changed.wait(lock, [&] { return m_state->stopping || (m_state->items.empty() && !m_state->running); });
}

void TaskQueue::stop()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->stopping = true;
    m_state->items.clear();
    m_state->changed.notify_all();
    bool self = std::this_thread::get_id() == m_state->worker;
    // Moved out under the lock, so a second stop finds nothing to join.
    std::thread thread = std::move(m_thread);
    lock.unlock();
    if (!thread.joinable())
        return;
    if (self)
        thread.detach();
    else
        thread.join();
}

bool TaskQueue::onQueueThread() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::this_thread::get_id() == m_state->worker;
}

void TaskQueue::run(std::shared_ptr<State> state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    state->worker = std::this_thread::get_id();
    while (!state->stopping) {
        if (state->items.empty()) {
            state->changed.wait(lock);
            continue;
        }
        Clock::time_point due = state->items.front().due;
        if (due > Clock::now()) {
            state->changed.wait_until(lock, due);
            continue;
        }
        Item item = std::move(state->items.front());
        state->items.pop_front();
        state->running = true;
        state->runningTag = item.tag;
        lock.unlock();
        item.task();
        // Destroys what the task captured while the lock is free and running is still set: the
        // captures' destructors may call the queue, and a purge of this tag returns only after
        // they are gone.
        item.task = nullptr;
        lock.lock();
        state->running = false;
        state->runningTag = 0;
        state->changed.notify_all();
    }
}

} // namespace qdsdk
