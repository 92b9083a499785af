// One configuration request of a connection whose answer comes through a
// result callback. The answer is handed on as the plug-in gives it, on the
// plug-in's thread; once the request is answered or its connection closed,
// nothing more is delivered.
#pragma once

#include "CallbackSlot.h"

#include <qd/QdClientSDK.h>

#include <atomic>
#include <memory>

namespace qdsdk {

class Connection;

class Request {
public:
    Request(std::shared_ptr<Connection> connection, QdSdkResultCallback callback, void* user);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void setHandle(int handle) { m_handle = handle; }
    void deliver(__tagQdDeviceOperResult result, __tagQdCallbackData* data);
    void close() { m_callback.clear(); }

private:
    std::weak_ptr<Connection> m_connection;
    CallbackSlot<QdSdkResultCallback> m_callback;
    int m_handle = 0;
    std::atomic<bool> m_answered{false};
};

int relayRequestResult(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);

} // namespace qdsdk
