// A unit of pooled work: begun, run and finished in order on one pool thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ThreadLib {

class ThreadPool;

class TaskObject {
public:
    TaskObject() = default;
    virtual ~TaskObject();
    TaskObject(const TaskObject&) = delete;
    TaskObject& operator=(const TaskObject&) = delete;

    // false skips the run (OnTaskFinish still follows).
    virtual bool OnBeginTask() { return true; }
    virtual void OnTaskRuning() = 0;
    virtual void OnTaskFinish() {}

    // Waits until OnTaskFinish has returned (ms < 0 without limit). Non-zero
    // when finished or when the task is neither queued nor running (also a
    // task the pool refused); 0 on time-out.
    int WaitTaskFinish(int ms);

private:
    friend class ThreadPool;
    enum class State { Idle, Queued, Running, Finished };
    void SetState(State state);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    State m_state = State::Idle;
};

}  // namespace ThreadLib
