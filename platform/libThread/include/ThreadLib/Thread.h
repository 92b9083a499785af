// Base of every worker object: a thread that calls Repetition() back to back
// until its exit flag is set or it is destroyed.
#pragma once

#include "CRepetition.h"
#include "CThread_Linux.h"

namespace ThreadLib {

class Thread : public CThread_Linux, public CRepetition {
public:
    Thread() = default;
    ~Thread() override;

    virtual bool Init() { return true; }
    virtual void Run() {}
    void Repetition() override = 0;
    virtual void ExitRun() {}
    virtual void Exit() {}

protected:
    void RunProc() override;
};

}  // namespace ThreadLib
