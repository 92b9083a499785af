// The LAN-only SDK's shared state and its one thread, the ground
// "newnimbrel": the device sessions by id, the sweep of dead sessions every
// second and the handler that gets every push and frame. The sessions are
// touched only on the ground; public operations wait for it.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>

#include "ground_event_ms.h"

class ConnectionHandler;
class LocalAppDevSession;
struct event;

class LocalGlobalResourceSingleton {
public:
    static LocalGlobalResourceSingleton* GetInstance();
    static LocalGlobalResourceSingleton* Instance();
    static void DestroyInstance();

    GroundMs* Ground() const { return _ground; }
    void RunOnGround(const std::function<void()>& work);
    void SetHandler(ConnectionHandler* handler) { _handler = handler; }
    ConnectionHandler* Handler() const { return _handler; }
    void PushMessage(const std::string& json);
    // The login id of the latest link login of any session (streams take
    // their own session's).
    void SetAppLoginId(uint32_t id) { _app_loginid = id; }
    uint32_t AppLoginId() const { return _app_loginid; }

    int SendCommAsyncRequest(const char* device_id, const char* json);
    void InsertAppDevSession(const char* json);
    LocalAppDevSession* GetAppDevSession(const std::string& device_id);
    void DeleteAllAppDevSession();
    void DeleteDeadAppDevSession();
    size_t SessionCount();
    void Win32ResourceInit() {}

private:
    LocalGlobalResourceSingleton();
    ~LocalGlobalResourceSingleton();
    void InsertAppDevSessionInt(const char* json);
    static void SweepProc(int fd, short what, void* self);

    uint32_t _app_loginid = 0;
    GroundMs* _ground = nullptr;
    ConnectionHandler* _handler = nullptr;
    struct event* _sweep = nullptr;
    std::map<std::string, LocalAppDevSession*> _sessions;
};
