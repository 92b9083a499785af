/*
 * Hands a request's result code to the caller waiting for it: take stores the code and the done
 * flag under the mutex, and waitFor sleeps until that flag is set or time runs out.
 */
#include "AwaitedAnswer.h"

namespace qdsdk {

int AwaitedAnswer::take(__tagQdDeviceOperResult result, __tagQdCallbackData*, void* user)
{
    auto* self = static_cast<AwaitedAnswer*>(user);
    if (self == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_code = result.result;
    self->m_done = true;
    self->m_answered.notify_all();
    return 0;
}

bool AwaitedAnswer::waitFor(std::chrono::milliseconds time, int* code)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_answered.wait_for(lock, time, [this] { return m_done; }))
        return false;
    if (code != nullptr)
        *code = m_code;
    return true;
}

} // namespace qdsdk
