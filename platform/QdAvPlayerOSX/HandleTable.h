// The live objects behind the opaque handles of one kind. A handle that is
// not in the table (never issued, already closed, or of the other kind) is
// refused instead of being dereferenced.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace avplayer {

template <typename T>
class HandleTable {
public:
    void* add(std::shared_ptr<T> object)
    {
        void* handle = object.get();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects[handle] = std::move(object);
        return handle;
    }

    std::shared_ptr<T> find(void* handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> take(void* handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::map<void*, std::shared_ptr<T>> m_objects;
};

} // namespace avplayer
