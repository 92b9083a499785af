// Wrong-password throttling: after 5 failed logins within a minute from one
// address or for one user name, further attempts from there wait before
// they are verified, 1 s doubling with each failure up to 30 s. A success
// forgets the failures of its address and its user name.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace netservice_tarvel {

class LoginThrottle {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr int64_t kWindowMs = 60 * 1000;
    static constexpr int64_t kFirstDelayMs = 1000;
    static constexpr int64_t kLongestDelayMs = 30 * 1000;

    // How long an attempt must wait before it is verified; 0 at once.
    int64_t DelayMs(const std::string& address, const std::string& user, int64_t nowMs);
    void Failed(const std::string& address, const std::string& user, int64_t nowMs);
    void Succeeded(const std::string& address, const std::string& user);

private:
    using Failures = std::map<std::string, std::deque<int64_t>>;

    // The failures of the key within the window; old ones are dropped.
    static size_t Recent(Failures& failures, const std::string& key, int64_t nowMs);

    std::mutex m_mutex;
    Failures m_byAddress;
    Failures m_byUser;
};

} // namespace netservice_tarvel
