// A caller's callback and its user pointer. Replacing or clearing it returns
// only once no delivery of an earlier callback runs on another thread, so a
// caller may free what its old user pointer names as soon as the call has
// returned. A delivery on the replacing thread itself (a callback that
// replaces itself) is not waited for.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qdsdk {

template <typename Fn>
class CallbackSlot {
public:
    void set(Fn callback, void* user)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_callback = callback;
        m_user = user;
        uint64_t current = ++m_generation;
        std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            return std::none_of(m_active.begin(), m_active.end(),
                                [&](const Active& a) { return a.generation < current && a.thread != self; });
        });
    }

    void clear() { set(nullptr, nullptr); }

    bool empty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_callback == nullptr;
    }

    // Calls the callback with args and the user pointer; false when empty.
    template <typename Result, typename... Args>
    bool call(Result& result, Args... args)
    {
        Fn callback;
        void* user;
        uint64_t generation;
        if (!enter(callback, user, generation))
            return false;
        result = callback(args..., user);
        leave(generation);
        return true;
    }

    template <typename... Args>
    bool callVoid(Args... args)
    {
        Fn callback;
        void* user;
        uint64_t generation;
        if (!enter(callback, user, generation))
            return false;
        callback(args..., user);
        leave(generation);
        return true;
    }

private:
    struct Active {
        std::thread::id thread;
        uint64_t generation;
    };

    bool enter(Fn& callback, void*& user, uint64_t& generation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback == nullptr)
            return false;
        callback = m_callback;
        user = m_user;
        generation = m_generation;
        m_active.push_back({std::this_thread::get_id(), generation});
        return true;
    }

    void leave(uint64_t generation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::thread::id self = std::this_thread::get_id();
        auto it = std::find_if(m_active.begin(), m_active.end(),
                               [&](const Active& a) { return a.thread == self && a.generation == generation; });
        if (it != m_active.end())
            m_active.erase(it);
        m_idle.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    Fn m_callback = nullptr;
    void* m_user = nullptr;
    uint64_t m_generation = 0;
    std::vector<Active> m_active;
};

} // namespace qdsdk
