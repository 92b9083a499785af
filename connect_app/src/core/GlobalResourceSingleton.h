// The cloud SDK's shared state and its one thread: the cloud ground
// "quillmar", where every session, request, timer and connection lives. The
// maps are touched only there; public operations called from other threads
// hand their step to the ground and wait for it.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "TransReqRsp.h"
#include "ground_event_ms.h"
#include "sigslot/has_slots.h"
#include "sigslot/signal2.h"

class AppDevSession;
class ConnectionHandler;
struct event;

class GlobalResourceSingleton : public sigslot::has_slots {
public:
    // Creates the object (and its ground thread) on first use.
    static GlobalResourceSingleton* GetInstance();
    // The object when it exists; never creates it.
    static GlobalResourceSingleton* Instance();
    static void DestroyInstance();

    // 0, 1, ..., 65535, then 0 again.
    unsigned GetMessageId();

    GroundMs* Ground() const { return _ground; }
    // Runs the work on the ground and waits (at once when already there).
    void RunOnGround(const std::function<void()>& work);

    void SetHandler(ConnectionHandler* handler);
    ConnectionHandler* Handler() const;
    // Hands a push to the handler; dropped while none is set.
    void PushMessage(const std::string& json);

    void SetPlatformUser(const std::string& user);
    std::string PlatformUser() const;
    void SetAppLoginId(uint32_t id) { _app_loginid = id; }
    uint32_t AppLoginId() const { return _app_loginid; }

    void SetDevServer(const std::string& addr, uint32_t port);
    void SetRelayServer(const std::string& addr, uint32_t port);
    void SetP2PServer(const std::string& addr, uint32_t port);
    std::pair<std::string, uint32_t> DevServer() const;
    std::pair<std::string, uint32_t> RelayServer() const;
    std::pair<std::string, uint32_t> P2PServer() const;
    void SetIPv6(bool on) { _ipv6 = on; }
    bool IsIPv6() const { return _ipv6; }

    // Sessions.
    int InsertAppDevSession(const char* json);
    int InsertAppDevSession(unsigned loginid, AppDevSession* session);
    AppDevSession* GetAppDevSession(const std::string& device_id);
    AppDevSession* GetAppDevSession(unsigned loginid);
    void DeleteAllAppDevSession();
    void DeleteDeadAppDevSession();
    int SendCommAsyncRequest(const char* device_id, const char* json);
    size_t SessionCount();

    // Requests. The PDU is sent through the send signal while inserting.
    uint64_t InsertRequestMap(unsigned peer_id, int msg_id, void* pdu, unsigned length, TransReqCallback callback,
                              void* user, unsigned timeout_us, BasicObject* owner = nullptr);
    int DeleteRequestFromMap(unsigned long long key);
    void DeleteAllRequestFromMap();
    int NotifyRequestFromMap(unsigned peer_id, unsigned msg_id, void* answer, unsigned long length);
    static void RequestTimeout(int fd, short what, void* record);
    bool HasRequest(unsigned long long key);
    size_t RequestCount();

    // A UDP socket the reliable-UDP transport may still use for up to 30 s
    // after its last connection was freed: closed by the sweep once that
    // time has passed (or when the object is destroyed).
    void RetireUdpSocket(int fd);

    // (the PDU, the result the slot writes: 0 sent, -1 refused)
    sigslot::signal2<const talk_base::ByteBuffer*, int&> _send_signal;

private:
    GlobalResourceSingleton();
    ~GlobalResourceSingleton() override;

    int InsertAppDevSessionInt(const char* json);
    int SendCommAsyncRequestInt(const char* device_id, const char* json);
    void InsertRequestInt(TransReqRsp* record);
    int DeleteRequestMapInt(uint64_t key);
    void DeleteAllRequestInt();
    void DeleteAllAppDevSessionInt();
    void DeleteDeadAppDevSessionInt();
    void EraseRequest(std::map<uint64_t, TransReqRsp*>::iterator it);
    void CloseRetiredSockets(bool all);
    static void SessionManagerProc(int fd, short what, void* self);

    std::string _platform_user;
    uint32_t _app_loginid = 0;
    unsigned _message_id = 0;
    GroundMs* _ground = nullptr;
    ConnectionHandler* _handler = nullptr;
    struct event* _session_timer = nullptr;
    std::map<std::string, AppDevSession*> _dev_sessions;
    std::map<unsigned, AppDevSession*> _loginid_sessions;
    std::map<uint64_t, TransReqRsp*> _request_map;
    std::string _dev_server_addr;
    uint32_t _dev_server_port = 0;
    std::string _relay_server_addr;
    uint32_t _relay_server_port = 0;
    std::string _p2p_server_addr;
    uint32_t _p2p_server_port = 0;
    bool _ipv6 = false;
    // (socket, second it was retired, monotonic)
    std::vector<std::pair<int, int64_t>> _retired_sockets;
};
