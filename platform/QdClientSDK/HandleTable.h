// Objects of one kind under int handles. Handles start at 1, are never 0 and
// are not reused while the SDK runs, so a stale handle finds nothing.
#pragma once

#include <climits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qdsdk {

template <typename T>
class HandleTable {
public:
    // The handle for the object, or -1 when the table is closed.
    int add(std::shared_ptr<T> object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return -1;
        do {
            m_next = m_next >= INT_MAX ? 1 : m_next + 1;
        } while (m_objects.count(m_next) != 0);
        m_objects[m_next] = std::move(object);
        return m_next;
    }

    std::shared_ptr<T> find(int handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    // Removes the object and hands it to the caller, who ends it.
    std::shared_ptr<T> take(int handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    std::vector<std::shared_ptr<T>> takeAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::shared_ptr<T>> objects;
        objects.reserve(m_objects.size());
        for (auto& entry : m_objects)
            objects.push_back(std::move(entry.second));
        m_objects.clear();
        return objects;
    }

    // A closed table takes no new objects.
    void setClosed(bool closed)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = closed;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<int, std::shared_ptr<T>> m_objects;
    int m_next = 0;
    bool m_closed = true;
};

} // namespace qdsdk
