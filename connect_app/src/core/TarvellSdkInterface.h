// The cloud SDK as its user sees it: one process-wide SDK object reached
// through this interface; frames and pushes come back through the
// ConnectionHandler given to SdkInit.
#pragma once

#include <string>

class ConnectionHandler;

class TarvellSdkInterface {
public:
    virtual ~TarvellSdkInterface() = default;
    virtual int SdkInit(ConnectionHandler* handler) = 0;
    virtual int LoginPlatform(const char* user, const char* host, int port) = 0;
    virtual int ConnectToDevices(const char* json) = 0;
    virtual int SendCommAsyncRequest(const char* device_id, const char* json) = 0;
    virtual int SendCommAsyncRequest(const char* device_id, unsigned type, const char* text) = 0;
    virtual int GetDevStreamInfo(const char* device_id, int channel) = 0;
    virtual void NetworkChanged() = 0;
    virtual void GetLocalDevices(std::string& out) = 0;

    // The SDK object, created on first use. Callers do not call the factory
    // functions concurrently.
    static TarvellSdkInterface* GetSdkImpl();
    // The LAN-only implementation; when an SDK object exists already, that
    // one is returned.
    static TarvellSdkInterface* GetLocalSdkImpl();
    static void DestroySdkImpl();

    static TarvellSdkInterface* _sdk_instance;
};
