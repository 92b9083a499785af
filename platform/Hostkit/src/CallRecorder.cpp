/*
 * Keeps one process-wide list of calls; a single mutex guards appending, copying out and clearing.
 */
#include <Hostkit/CallRecorder.h>

#include <mutex>

namespace hostkit {

namespace {

std::mutex& RecorderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<RecordedCall>& RecordedCalls()
{
    static std::vector<RecordedCall> calls;
    return calls;
}

} // namespace

void CallRecorder::Record(const char* name, int id)
{
    std::lock_guard<std::mutex> lock(RecorderMutex());
    RecordedCalls().push_back(RecordedCall{name, id});
}

std::vector<RecordedCall> CallRecorder::Calls()
{
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // The copy is made before the lock is released, so later recording cannot disturb the caller's
    // list.
    return RecordedCalls();
}

void CallRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(RecorderMutex());
    RecordedCalls().clear();
}

} // namespace hostkit
