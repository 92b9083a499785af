// A worker thread that calls one plain step function again and again,
// idling after each call.
#pragma once

#include <ThreadLib/Thread.h>

#include <condition_variable>
#include <mutex>

namespace alarm_service {

class CThreadObject : public ThreadLib::Thread {
public:
    using ThreadProc = int (*)(void* param);

    CThreadObject() = default;
    ~CThreadObject() override;

    // Stores the step and its argument and starts the thread with a 1 MiB
    // stack.
    bool CreateThread(ThreadProc proc, void* param);
    // Ends a running idle at once, then stops the thread; the step is no
    // longer running once this returns.
    void DestroyThread();

    void Repetition() override;
    void Ide();
    void SetIdeTime(unsigned long ms) { m_nIdeTime = ms; }

private:
    unsigned long m_nIdeTime = 1000;
    ThreadProc m_pThreadProc = nullptr;
    void* m_pThreadParam = nullptr;

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace alarm_service
