/*
 * Loops over Repetition(), running each pass's deferred work before the stop flags are reread.
 */
#include <ThreadLib/Thread.h>

#include <ThreadLib/PassEnd.h>

namespace ThreadLib {

Thread::~Thread()
{
    DestroyThread();
}

void Thread::RunProc()
{
    while (!StopRequested() && !IsExit()) {
        PassEnd pass;
        Repetition();
    }
}

}  // namespace ThreadLib
