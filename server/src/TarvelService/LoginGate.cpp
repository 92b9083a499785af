/*
 * Enter takes a free slot at once or files a numbered ticket and sleeps; Leave passes its slot
 * straight to a waiter by putting that ticket into the granted set. The free count therefore rises
 * only when no waiting address is below its share. One mutex guards all of it.
 */
#include "LoginGate.h"

namespace netservice_tarvel {

int LoginGate::Running(const std::string& address) const
{
    auto found = m_inFlight.find(address);
    return found == m_inFlight.end() ? 0 : found->second;
}

void LoginGate::Enter(const std::string& address)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_free > 0 && Running(address) < m_perAddress) {
        --m_free;
        ++m_inFlight[address];
        return;
    }
    uint64_t ticket = m_nextTicket++;
    std::deque<uint64_t>& tickets = m_waiting[address];
    if (tickets.empty())
        m_order.push_back(address);
    tickets.push_back(ticket);
    // A grant stays in the set until its owner takes it, so a wakeup meant for another ticket just
    // sends this caller back to sleep.
    m_turn.wait(lock, [&] { return m_granted.count(ticket) != 0; });
    m_granted.erase(ticket);
}

void LoginGate::Leave(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto flying = m_inFlight.find(address);
    if (flying != m_inFlight.end() && --flying->second <= 0)
        m_inFlight.erase(flying);
    // The slot goes to the longest waiting address below its share, else
    // it stays free.
    for (auto next = m_order.begin(); next != m_order.end(); ++next) {
        if (Running(*next) >= m_perAddress)
            continue;
        std::string chosen = *next;
        m_order.erase(next);
        std::deque<uint64_t>& tickets = m_waiting[chosen];
        m_granted.insert(tickets.front());
        tickets.pop_front();
        // Counted here on the waiter's behalf: after its wait Enter returns without touching the
        // counts.
        ++m_inFlight[chosen];
        if (tickets.empty())
            m_waiting.erase(chosen);
        else
            m_order.push_back(chosen);
        m_turn.notify_all();
        return;
    }
    ++m_free;
}

} // namespace netservice_tarvel
