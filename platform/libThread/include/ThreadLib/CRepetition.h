// The repeating step of a worker thread and the flag that ends it.
#pragma once

#include <atomic>

namespace ThreadLib {

class CRepetition {
public:
    CRepetition() = default;
    virtual ~CRepetition() = default;
    CRepetition(const CRepetition&) = delete;
    CRepetition& operator=(const CRepetition&) = delete;

    // The worker's step; the thread calls it back to back. Steps pause
    // themselves when idle.
    virtual void Repetition() = 0;

    // true, called from inside Repetition, ends the loop once the step
    // returns. Callers set false before starting the thread.
    void SetExit(bool exitLoop) { m_exit.store(exitLoop); }
    bool IsExit() const { return m_exit.load(); }

private:
    std::atomic<bool> m_exit{false};
};

}  // namespace ThreadLib
