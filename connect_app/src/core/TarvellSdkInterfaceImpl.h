// The cloud implementation of the SDK interface.
#pragma once

#include <string>

#include "TarvellSdkInterface.h"
#include "ground_event_ms.h"

class RqLongnetConnection;

class TarvellSdkInterfaceImpl : public TarvellSdkInterface {
public:
    TarvellSdkInterfaceImpl() = default;
    ~TarvellSdkInterfaceImpl() override;

    int SdkInit(ConnectionHandler* handler) override;
    int LoginPlatform(const char* user, const char* host, int port) override;
    int ConnectToDevices(const char* json) override;
    int SendCommAsyncRequest(const char* device_id, const char* json) override;
    int SendCommAsyncRequest(const char* device_id, unsigned type, const char* text) override;
    int GetDevStreamInfo(const char* device_id, int channel) override;
    void NetworkChanged() override;
    void GetLocalDevices(std::string& out) override;

    // The gateway connection's state (0 logged in), -1 without one.
    int PlatformStatus() const;

private:
    bool Refused() const;

    RqLongnetConnection* _platform_conn = nullptr;
    std::string _region_addr;
    int _region_port = 0;
};

// Deletes the connection on the ground's thread and waits for it.
int ReleasePlatformConn(GroundMs* ground, RqLongnetConnection* conn);
