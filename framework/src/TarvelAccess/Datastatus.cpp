/*
 * Tracks when each stream id last had a frame. AddClient starts an entry at the current time,
 * CommitStatus renews it, and Scan erases entries not renewed in time. After that CommitStatus for
 * the id does nothing and Exists returns false, until AddClient enters it again.
 */
#include "Datastatus.h"

#include "EngineClock.h"

#include <Logsmith/Logsmith.h>

namespace netaccess_tarvel {

namespace {
constexpr long kStallSeconds = 10;
}

int Datastatus::AddClient(int id, const std::string& address, IapClient* client)
{
    ThreadLib::WriteGuard guard(m_lock);
    // A duplicate id keeps its first entry, time included, and still returns 0.
    if (m_table.count(id) != 0) {
        Jw_Write_Log(300, "AddClient", "AddClient id:%d is already has benn added! ip:%s", id, address.c_str());
        return 0;
    }
    __tagRealDataStatus status;
    status.address = address;
    status.client = client;
    status.lastFrame = EngineClock::Now();
    m_table.emplace(id, status);
    return 0;
}

int Datastatus::RemoveClient(int id)
{
    ThreadLib::WriteGuard guard(m_lock);
    auto found = m_table.find(id);
    if (found == m_table.end())
        return 0;
    Jw_Write_Log(600, "RemoveClient", "RemoveClient ip:%s", found->second.address.c_str());
    m_table.erase(found);
    return 0;
}

int Datastatus::CommitStatus(int id)
{
    // The read side suffices: only the entry's own time changes, and the
    // table's shape does not.
    ThreadLib::ReadGuard guard(m_lock);
    auto found = m_table.find(id);
    if (found != m_table.end())
        found->second.lastFrame = EngineClock::Now();
    return 0;
}

bool Datastatus::Exists(int id)
{
    ThreadLib::ReadGuard guard(m_lock);
    return m_table.count(id) != 0;
}

void Datastatus::ClearData()
{
    ThreadLib::WriteGuard guard(m_lock);
    m_table.clear();
}

void Datastatus::Scan()
{
    // Read before the lock: a commit that slips in between only makes the age smaller, which keeps
    // the entry.
    long now = EngineClock::Now();
    ThreadLib::WriteGuard guard(m_lock);
    for (auto it = m_table.begin(); it != m_table.end();) {
        // With a last frame at 100, the entry stays at 109 and goes at 110.
        if (now - it->second.lastFrame >= kStallSeconds) {
            Jw_Write_Log(600, "OnTaskRuning", "ip:%s has been delay,it maybe reconncted", it->second.address.c_str());
            it = m_table.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace netaccess_tarvel
