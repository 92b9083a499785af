/*
 * Keeps the times of recent failed logins per address and per user name, and turns the larger of
 * the two counts into a delay. DelayMs only reports that delay, while AdmitMs also records when an
 * attempt was let through and spaces the next one from there. Failed and Succeeded feed the
 * counts, the caller supplies the clock, and one mutex guards all the maps.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace netservice_tarvel {

size_t LoginThrottle::Recent(Failures& failures, const std::string& key, int64_t nowMs)
{
    auto found = failures.find(key);
    if (found == failures.end())
        return 0;
    std::deque<int64_t>& times = found->second;
    // The front is the oldest as long as callers pass times that do not run backwards. A failure
    // exactly 60000 ms old no longer counts.
    while (!times.empty() && times.front() <= nowMs - kWindowMs)
        times.pop_front();
    size_t count = times.size();
    if (count == 0)
        failures.erase(found);
    return count;
}

int64_t LoginThrottle::DelayFor(size_t failures) const
{
    if (failures < static_cast<size_t>(kFreeFailures))
        return 0;
    int64_t delay = kFirstDelayMs;
    // 5 failures skip the loop and give 1000 ms, 8 give 8000, and 10 reach 32000, which the min
    // below cuts to 30000. Testing the delay as well ends the doubling long before it could
    // overflow.
    for (size_t extra = static_cast<size_t>(kFreeFailures); extra < failures && delay < kLongestDelayMs; ++extra)
        delay *= 2;
    return std::min(delay, kLongestDelayMs);
}

int64_t LoginThrottle::DelayMs(const std::string& address, const std::string& user, int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return DelayFor(std::max(Recent(m_byAddress, address, nowMs), Recent(m_byUser, user, nowMs)));
}

int64_t LoginThrottle::AdmitMs(const std::string& address, const std::string& user, int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t byAddress = Recent(m_byAddress, address, nowMs);
    size_t byUser = Recent(m_byUser, user, nowMs);
    if (byAddress == 0)
        m_admittedByAddress.erase(address);
    if (byUser == 0)
        m_admittedByUser.erase(user);
    int64_t delay = DelayFor(std::max(byAddress, byUser));
    if (delay == 0)
        return 0;
    // The first attempt since the throttle began goes at once: it waited
    // its delay when it came.
    int64_t due = nowMs;
    // The later of the two due times decides. With a delay of 4000 and a last admission at 10000,
    // an attempt at 11000 is told to wait 3000 more.
    auto byAddressLast = m_admittedByAddress.find(address);
    if (byAddressLast != m_admittedByAddress.end())
        due = std::max(due, byAddressLast->second + delay);
    auto byUserLast = m_admittedByUser.find(user);
    if (byUserLast != m_admittedByUser.end())
        due = std::max(due, byUserLast->second + delay);
    if (due > nowMs)
        return due - nowMs;
    m_admittedByAddress[address] = nowMs;
    m_admittedByUser[user] = nowMs;
    return 0;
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
        // The cap does not change any delay, which is already at its longest from 10 failures on.
        if (times.size() > 64)
            times.pop_front();
    }
}

void LoginThrottle::Succeeded(const std::string& address, const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byAddress.erase(address);
    m_byUser.erase(user);
    m_admittedByAddress.erase(address);
    m_admittedByUser.erase(user);
}

} // namespace netservice_tarvel
