/*
 * Submit files a login under its address and wakes a worker; the worker picks one through
 * TakeNext, runs its verify without the mutex and then takes it off the running counts. m_turns
 * lists each address with waiting logins once, and its order decides who is served next: a served
 * address with more waiting goes to the back. The wanted, throttled and admission callbacks run
 * with m_mutex held, so they must not call Submit.
 */
#include "LoginVerifier.h"

#include "ServiceClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace netservice_tarvel {

// Both numbers are raised to at least 1, as with no thread or no share a login would wait forever.
LoginVerifier::LoginVerifier(int threads, int perAddress, Throttled throttled, Admission admission)
    : m_perAddress(std::max(perAddress, 1)), m_throttled(std::move(throttled)), m_admission(std::move(admission))
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { WorkerLoop(); });
}

// A verify that is already running is not interrupted: the join waits until it returns, so it must
// not depend on the thread that destroys this object.
LoginVerifier::~LoginVerifier()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
        m_turns.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void LoginVerifier::Submit(Login login)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        std::deque<Waiting>& queue = m_waiting[login.address];
        // An address that had nothing waiting goes first: its turn is the
        // oldest.
        if (queue.empty())
            m_turns.push_front(login.address);
        queue.push_back(Waiting{std::move(login), 0});
    }
    m_wake.notify_one();
}

// A login without a wanted callback counts as wanted. On null the queue's map entry is gone, and
// the caller must take the address out of m_turns too, or the next Submit would list it twice.
LoginVerifier::Waiting* LoginVerifier::Head(const std::string& address)
{
    auto found = m_waiting.find(address);
    if (found == m_waiting.end())
        return nullptr;
    std::deque<Waiting>& queue = found->second;
    while (!queue.empty() && queue.front().login.wanted && !queue.front().login.wanted())
        queue.pop_front();
    if (!queue.empty())
        return &queue.front();
    m_waiting.erase(found);
    return nullptr;
}

LoginVerifier::Login LoginVerifier::Take(std::deque<std::string>::iterator turn)
{
    // A copy, because the address is still needed after its element in m_turns is erased.
    const std::string address = *turn;
    std::deque<Waiting>& queue = m_waiting[address];
    Login login = std::move(queue.front().login);
    queue.pop_front();
    m_turns.erase(turn);
    if (queue.empty())
        m_waiting.erase(address);
    else
        m_turns.push_back(address);
    ++m_running[address];
    return login;
}

bool LoginVerifier::OthersRun() const
{
    for (const auto& running : m_runningOthers) {
        // While an ordinary login of an address runs, held logins stay back if that address has 3
        // more waiting, but not if it has 4.
        auto waiting = m_waiting.find(running.first);
        if (waiting == m_waiting.end() || waiting->second.size() < kFloodingQueue)
            return true;
    }
    return false;
}

// The first pass takes the first ordinary login in turn and only notes the held ones; the second
// serves those, and only if OthersRun finds nothing to give way to. An untouched *nextMs tells the
// worker that there is no time to wake up for.
bool LoginVerifier::TakeNext(int64_t nowMs, Login* login, bool* held, int64_t* nextMs)
{
    *nextMs = std::numeric_limits<int64_t>::max();
    // The addresses of the throttled or flooding heads that might go, in
    // turn, once nothing else does.
    std::vector<std::string> heldTurns;
    for (auto turn = m_turns.begin(); turn != m_turns.end();) {
        Waiting* head = Head(*turn);
        if (head == nullptr) {
            turn = m_turns.erase(turn);
            continue;
        }
        auto running = m_running.find(*turn);
        if (running != m_running.end() && running->second >= m_perAddress) {
            ++turn;
            continue;
        }
        const bool flooding = m_waiting[*turn].size() >= kFloodingQueue;
        if (flooding || (m_throttled && m_throttled(*turn, head->login.user, nowMs))) {
            heldTurns.push_back(*turn);
            ++turn;
            continue;
        }
        *login = Take(turn);
        *held = false;
        return true;
    }
    if (OthersRun())
        return false;
    for (const std::string& address : heldTurns) {
        Waiting& head = m_waiting[address].front();
        // A wait of 2000 at time 5000 sets notBeforeMs to 7000, and until then the login is passed
        // over without asking. Afterwards the admission is asked again, since its answer may have
        // changed. An answer of 0 counts as let through, so the login is taken right away.
        if (head.notBeforeMs <= nowMs && m_admission) {
            int64_t wait = m_admission(address, head.login.user, nowMs);
            if (wait > 0)
                head.notBeforeMs = nowMs + wait;
        }
        if (head.notBeforeMs > nowMs) {
            *nextMs = std::min(*nextMs, head.notBeforeMs);
            continue;
        }
        *login = Take(std::find(m_turns.begin(), m_turns.end(), address));
        *held = true;
        return true;
    }
    return false;
}

void LoginVerifier::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const int64_t nowMs = ServiceClock::NowMs();
        Login login;
        bool held = false;
        int64_t nextMs = 0;
        if (!TakeNext(nowMs, &login, &held, &nextMs)) {
            // Either wait may end early; the loop then looks at the queues afresh with a new time.
            if (nextMs == std::numeric_limits<int64_t>::max())
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, std::chrono::milliseconds(nextMs - nowMs));
            continue;
        }
        if (!held)
            ++m_runningOthers[login.address];
        lock.unlock();
        login.verify();
        const std::string address = login.address;
        // Emptied before the lock is taken again, so that whatever the callbacks hold is destroyed
        // outside m_mutex.
        login = Login();
        lock.lock();
        auto running = m_running.find(address);
        if (running != m_running.end() && --running->second <= 0)
            m_running.erase(running);
        auto other = m_runningOthers.find(address);
        // The flag from the take decides, not the present state of the address, so that only
        // logins counted in m_runningOthers are taken off it.
        if (!held && other != m_runningOthers.end() && --other->second <= 0)
            m_runningOthers.erase(other);
        // The share of the address is free again: a login of it may wait.
        m_wake.notify_all();
    }
}

} // namespace netservice_tarvel
