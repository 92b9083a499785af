// Base of every worker object: a thread that calls Repetition() back to back
// until its exit flag is set or it is destroyed.
//
// A derived worker must call DestroyThread() in its own destructor. By the time
// ~Thread runs, the derived part is gone and Repetition() is pure again, so the
// DestroyThread() in ~Thread is only a safety net for workers never started.
#pragma once

#include "CRepetition.h"
#include "CThread_Linux.h"

namespace ThreadLib {

class Thread : public CThread_Linux, public CRepetition {
public:
    Thread() = default;
    ~Thread() override;

    // Kept for the workers that name them; the loop calls only Repetition().
    virtual bool Init() { return true; }
    virtual void Run() {}
    void Repetition() override = 0;
    virtual void ExitRun() {}
    virtual void Exit() {}

protected:
    void RunProc() override;
};

}  // namespace ThreadLib
