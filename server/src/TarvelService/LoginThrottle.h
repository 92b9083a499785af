// Wrong-password throttling: after 5 failed logins within a minute from one
// address or for one user name, further attempts from there wait before
// they are verified, 1 s doubling with each failure up to 30 s. Attempts
// sent together do not wait side by side: while throttled, an address and a
// user name are let through one attempt at a time, each that wait after the
// one before. A success forgets the failures of its address and its user
// name.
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
    // Asked when the attempt would be verified now: how much longer it must
    // wait, or 0, and then it counts as let through.
    int64_t AdmitMs(const std::string& address, const std::string& user, int64_t nowMs);
    void Failed(const std::string& address, const std::string& user, int64_t nowMs);
    void Succeeded(const std::string& address, const std::string& user);

private:
    using Failures = std::map<std::string, std::deque<int64_t>>;

    // The failures of the key within the window; old ones are dropped.
    static size_t Recent(Failures& failures, const std::string& key, int64_t nowMs);

    int64_t DelayFor(size_t failures) const;

    std::mutex m_mutex;
    Failures m_byAddress;
    Failures m_byUser;
    // When a throttled attempt of the key was last let through.
    std::map<std::string, int64_t> m_admittedByAddress;
    std::map<std::string, int64_t> m_admittedByUser;
};

} // namespace netservice_tarvel
