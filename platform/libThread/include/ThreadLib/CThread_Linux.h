// One operating-system thread: started by CreateThread, joined (never
// cancelled) by DestroyThread.
#pragma once

#include <atomic>
#include <mutex>
#include <pthread.h>

namespace ThreadLib {

class CThread_Linux {
public:
    CThread_Linux() = default;
    virtual ~CThread_Linux();
    CThread_Linux(const CThread_Linux&) = delete;
    CThread_Linux& operator=(const CThread_Linux&) = delete;

    // Starts the thread, which runs RunProc(). stackSize in bytes (0 = the
    // system default). Returns false when a thread of this object is still
    // running or the system refused. The first argument is kept for callers
    // that pass it and has no effect: every thread is joinable.
    bool CreateThread(bool joinable, int stackSize);

    // Asks the thread to stop and returns only after it has ended. Harmless
    // on a thread never started, already ended, or destroyed before. Called
    // from the thread itself it does not wait: it only asks the loop to stop.
    void DestroyThread();

    // True between a successful CreateThread and the end of RunProc.
    bool IsRunning() const { return m_running.load(); }

protected:
    // What the thread runs. Ends when StopRequested() becomes true.
    virtual void RunProc() = 0;
    bool StopRequested() const { return m_stop.load(); }

private:
    static void* Entry(void* self);

    std::mutex m_lifecycle;   // serialises Create and Destroy
    pthread_t m_thread{};
    bool m_joinable = false;  // a thread was started and not yet joined
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};

}  // namespace ThreadLib
