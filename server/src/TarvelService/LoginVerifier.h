// The pool that verifies login passwords: a few threads of its own and a
// queue of logins for each peer address. An address runs at most its share
// of the threads at once, and a free thread goes to the address whose turn
// it is, an address that had no login waiting before those that had. A
// throttled login (wrong passwords from its address or for its user name),
// and any login of an address that keeps kFloodingQueue or more waiting,
// goes only while no other login runs or may go, a throttled one then when
// the admission lets it through; until then it waits at the head of its
// address's queue. A login whose connection has gone is dropped unverified.
// So a flood from one address leaves the threads to the others, and a login
// that waits holds none.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netservice_tarvel {

class LoginVerifier {
public:
    struct Login {
        std::string address;
        std::string user;
        // False once nobody waits for the answer: dropped unverified.
        std::function<bool()> wanted;
        std::function<void()> verify;
    };
    // Whether a login of the address and user name is throttled now.
    using Throttled = std::function<bool(const std::string& address, const std::string& user, int64_t nowMs)>;
    // How much longer a throttled login must wait before it is verified; 0
    // lets it through now. Asked once it is the next of its address and
    // nothing else runs.
    using Admission = std::function<int64_t(const std::string& address, const std::string& user, int64_t nowMs)>;

    // A client logs in once, with a connection or two at most: an address
    // with this many logins waiting is flooding.
    static constexpr size_t kFloodingQueue = 4;

    LoginVerifier(int threads, int perAddress, Throttled throttled = nullptr, Admission admission = nullptr);
    // Logins still waiting are dropped; running ones end first.
    ~LoginVerifier();
    LoginVerifier(const LoginVerifier&) = delete;
    LoginVerifier& operator=(const LoginVerifier&) = delete;

    // Queues the login; never waits. Logins of one address are verified in
    // the order they came.
    void Submit(Login login);

private:
    struct Waiting {
        Login login;
        int64_t notBeforeMs = 0;
    };

    void WorkerLoop();
    // Under m_mutex: the next login in turn of an address below its share
    // that may be verified now, throttled and flooding ones only when no
    // other runs or may go; else false, with the time the first held login
    // may go in *nextMs (INT64_MAX for none).
    bool TakeNext(int64_t nowMs, Login* login, bool* held, int64_t* nextMs);
    // Under m_mutex: whether a login runs that held ones give way to; a
    // login of an address that has begun flooding since it went is not one.
    bool OthersRun() const;
    // Under m_mutex: the address's next login, moved out, and the turns.
    Login Take(std::deque<std::string>::iterator turn);
    // Under m_mutex: the head of the address's queue that is still wanted,
    // or null when none is left.
    Waiting* Head(const std::string& address);

    const int m_perAddress;
    const Throttled m_throttled;
    const Admission m_admission;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, std::deque<Waiting>> m_waiting;
    std::deque<std::string> m_turns; // addresses with waiting logins, next first
    std::map<std::string, int> m_running;
    // Running logins that were neither throttled nor flooding when they
    // went, by address.
    std::map<std::string, int> m_runningOthers;
    std::vector<std::thread> m_threads;
};

} // namespace netservice_tarvel
