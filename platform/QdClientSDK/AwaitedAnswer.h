// The answer of a request whose caller gave no result callback and learns
// the outcome from the call's own result: the SDK's callback takes the
// server's result code and the calling thread waits for it.
#pragma once

#include <qd/QdClientSDK.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qdsdk {

class AwaitedAnswer {
public:
    // The callback to register, with this object as its user pointer.
    static int take(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);

    // True once an answer came within the time; its result code in *code.
    bool waitFor(std::chrono::milliseconds time, int* code);

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_done = false;
    int m_code = -1;
};

} // namespace qdsdk
