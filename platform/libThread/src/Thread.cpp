#include <ThreadLib/Thread.h>

namespace ThreadLib {

Thread::~Thread()
{
    DestroyThread();
}

void Thread::RunProc()
{
    while (!StopRequested() && !IsExit())
        Repetition();
}

}  // namespace ThreadLib
