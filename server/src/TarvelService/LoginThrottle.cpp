#include "LoginThrottle.h"

#include <algorithm>

namespace netservice_tarvel {

size_t LoginThrottle::Recent(Failures& failures, const std::string& key, int64_t nowMs)
{
    auto found = failures.find(key);
    if (found == failures.end())
        return 0;
    std::deque<int64_t>& times = found->second;
    while (!times.empty() && times.front() <= nowMs - kWindowMs)
        times.pop_front();
    size_t count = times.size();
    if (count == 0)
        failures.erase(found);
    return count;
}

int64_t LoginThrottle::DelayMs(const std::string& address, const std::string& user, int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t failures = std::max(Recent(m_byAddress, address, nowMs), Recent(m_byUser, user, nowMs));
    if (failures < static_cast<size_t>(kFreeFailures))
        return 0;
    int64_t delay = kFirstDelayMs;
    for (size_t extra = static_cast<size_t>(kFreeFailures); extra < failures && delay < kLongestDelayMs; ++extra)
        delay *= 2;
    return std::min(delay, kLongestDelayMs);
}

void LoginThrottle::Failed(const std::string& address, const std::string& user, int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bounded: older failures than the window's are dropped at each look.
    for (Failures* failures : {&m_byAddress, &m_byUser}) {
        const std::string& key = failures == &m_byAddress ? address : user;
        Recent(*failures, key, nowMs);
        std::deque<int64_t>& times = (*failures)[key];
        times.push_back(nowMs);
        if (times.size() > 64)
            times.pop_front();
    }
}

void LoginThrottle::Succeeded(const std::string& address, const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byAddress.erase(address);
    m_byUser.erase(user);
}

} // namespace netservice_tarvel
