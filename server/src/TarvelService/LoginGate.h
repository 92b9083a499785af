// A bounded number of password verifications at once, and fewer for any
// one address, so that many attempts from one address leave a slot for a
// login from another; waiting addresses take free slots in turn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace netservice_tarvel {

class LoginGate {
public:
    LoginGate(int slots, int perAddress) : m_free(slots), m_perAddress(perAddress) {}

    // Blocks until the caller may verify; each Enter is followed by a
    // Leave of the same address.
    void Enter(const std::string& address);
    void Leave(const std::string& address);

private:
    int Running(const std::string& address) const;

    std::mutex m_mutex;
    std::condition_variable m_turn;
    int m_free;
    int m_perAddress;
    uint64_t m_nextTicket = 0;
    std::map<std::string, std::deque<uint64_t>> m_waiting;
    std::deque<std::string> m_order; // addresses with waiting tickets, in turn
    std::set<uint64_t> m_granted;
    std::map<std::string, int> m_inFlight; // verifications running by address
};

} // namespace netservice_tarvel
