/*
 * Maps login handles to objects under one mutex and counts the messages being handled for each
 * entry. Dispatch brackets its handler with Hold and Release, while the handler itself runs
 * without the mutex. Leave waits for the count to reach zero.
 */
#include "CMessageTable.h"

namespace netaccess_zul {

namespace {

// The object whose message this thread is handling, so that a logout from
// inside an event callback does not wait for itself.
thread_local const ZULImplement* t_handling = nullptr;

bool inTable(int handle)
{
    return handle >= 0 && handle < CMessageTable::kSize;
}

}  // namespace

CMessageTable& CMessageTable::Instance()
{
    static CMessageTable table;
    return table;
}

bool CMessageTable::Enter(int handle, ZULImplement* object)
{
    if (!inTable(handle))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries[handle].object = object;
    return true;
}

void CMessageTable::Leave(int handle, ZULImplement* object)
{
    if (!inTable(handle))
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    Entry& entry = m_entries[handle];
    // The handle may meanwhile name another object, whose entry must stay. Clearing the entry
    // before the wait makes Hold refuse new messages, so the count can run down.
    if (entry.object != object)
        return;
    entry.object = nullptr;
    if (t_handling == object)
        return;
    m_released.wait(lock, [&] { return entry.holds == 0; });
}

ZULImplement* CMessageTable::Hold(int handle)
{
    if (!inTable(handle))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& entry = m_entries[handle];
    if (entry.object == nullptr)
        return nullptr;
    ++entry.holds;
    t_handling = entry.object;
    return entry.object;
}

void CMessageTable::Release(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_entries[handle].holds;
    t_handling = nullptr;
    // All entries share one condition variable, so every waiter is woken and checks its own count.
    m_released.notify_all();
}

}  // namespace netaccess_zul
