/*
 * Keeps two maps in step: the connections with their peer and deadline, and the number of them per
 * peer, which Add checks against the limits. There is no lock here, so the calls must come from
 * one thread or be serialised by the caller.
 */
#include "LoginWaiting.h"

namespace netservice_tarvel {

LoginWaiting::LoginWaiting(int deadlineMs, int perAddress, int total)
    : m_deadlineMs(deadlineMs), m_perAddress(perAddress), m_total(total)
{
}

bool LoginWaiting::Add(int connid, const std::string& peer, int64_t nowMs)
{
    // An id filed before is taken out first, so it never counts twice; it stays out if the limits
    // then refuse it.
    Remove(connid);
    auto held = m_perPeer.find(peer);
    if (static_cast<int>(m_entries.size()) >= m_total || (held != m_perPeer.end() && held->second >= m_perAddress))
        return false;
    m_entries[connid] = Entry{peer, nowMs + m_deadlineMs};
    ++m_perPeer[peer];
    return true;
}

void LoginWaiting::Remove(int connid)
{
    auto found = m_entries.find(connid);
    if (found == m_entries.end())
        return;
    auto peer = m_perPeer.find(found->second.peer);
    if (peer != m_perPeer.end() && --peer->second <= 0)
        m_perPeer.erase(peer);
    m_entries.erase(found);
}

std::vector<int> LoginWaiting::Expired(int64_t nowMs, const std::function<bool(int)>& verifying)
{
    std::vector<int> expired;
    for (const auto& entry : m_entries) {
        if (entry.second.deadlineMs <= nowMs && !verifying(entry.first))
            expired.push_back(entry.first);
    }
    // Removed only after the walk, as Remove erases from the map that the loop above iterates.
    for (int connid : expired)
        Remove(connid);
    return expired;
}

std::vector<int> LoginWaiting::Connections() const
{
    std::vector<int> connections;
    for (const auto& entry : m_entries)
        connections.push_back(entry.first);
    return connections;
}

} // namespace netservice_tarvel
