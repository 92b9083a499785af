// The accepted connections that have not logged in yet, by peer address:
// a host may keep only so many of them waiting, and each only so long.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace netservice_tarvel {

class LoginWaiting {
public:
    LoginWaiting(int deadlineMs, int perAddress, int total);

    // False, and nothing filed, when the address or all together already
    // hold as many as they may.
    bool Add(int connid, const std::string& peer, int64_t nowMs);
    void Remove(int connid);
    // The connections past their deadline, removed from the list. One whose
    // login the server is still verifying is kept: it sent what it owed in
    // time, and a slow verification must not cut a right password.
    std::vector<int> Expired(int64_t nowMs, const std::function<bool(int)>& verifying);
    std::vector<int> Connections() const;

private:
    struct Entry {
        std::string peer;
        int64_t deadlineMs = 0;
    };

    int m_deadlineMs;
    int m_perAddress;
    int m_total;
    std::map<int, Entry> m_entries;
    std::map<std::string, int> m_perPeer;
};

} // namespace netservice_tarvel
