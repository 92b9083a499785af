// The client's connection to its server: login, the load of what the server
// serves (as events 203-215, then 201 or 202) and the server's events
// afterwards, delivered on the library's own thread to the one callback.
#pragma once

#include "ClientData.h"

#include <CallbackSlot.h>
#include <TaskQueue.h>
#include <qd/QdClientSDK.h>
#include <sharedata/CClient.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sharedata {

class ServerReply;

class ClientSession {
public:
    explicit ClientSession(ClientData& data);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    int login(const __tagQdDeviceParam& server);
    int logout();
    int setCallback(CClientEventCallback callback, void* user);
    int load();
    int connection() const;
    int searchRecord(__tagQdChannelParam* channel, __tagQdSearchRecordParam* search, CClientRecordCallback callback,
                     void* user);

private:
    static int onServerEvent(__tagQdEventInfo* event, int count, int third, void* user);
    void runLoad(int generation);
    // The configuration database as the user's own account; false when it
    // did not open.
    bool useOwnAccount(int generation, const std::string& userGuid);
    bool ask(int generation, int step, const std::function<int(int, QdSdkResultCallback, void*)>& send,
             const std::function<void(const __tagQdDeviceOperResult&, const __tagQdCallbackData*)>& take);
    void emit(int type, const void* payload, size_t size, int third);
    bool current(int generation) const { return m_generation.load() == generation; }

    ClientData& m_data;
    mutable std::mutex m_mutex;
    int m_connection = -1;
    __tagQdDeviceParam m_login{};
    int m_event = -1;
    std::atomic<int> m_generation{0};
    std::atomic<bool> m_loaded{false};
    qdsdk::CallbackSlot<CClientEventCallback> m_callback;
    qdsdk::TaskQueue m_delivery;
    qdsdk::TaskQueue m_loader;
    // Replies outlive their wait: an answer after a time-out finds its
    // reply still there, until the connection has closed.
    std::vector<std::shared_ptr<ServerReply>> m_replies;
};

} // namespace sharedata
