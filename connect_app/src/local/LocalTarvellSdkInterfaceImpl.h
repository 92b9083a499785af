// The SDK interface for devices on the LAN only: no platform, no gateway;
// sessions come from the commands' own LAN address and login.
#pragma once

#include "TarvellSdkInterface.h"

class LocalTarvellSdkInterfaceImpl : public TarvellSdkInterface {
public:
    LocalTarvellSdkInterfaceImpl() = default;
    ~LocalTarvellSdkInterfaceImpl() override;

    int SdkInit(ConnectionHandler* handler) override;
    int LoginPlatform(const char*, const char*, int) override { return 0; }
    int ConnectToDevices(const char*) override { return 0; }
    int SendCommAsyncRequest(const char* device_id, const char* json) override;
    int SendCommAsyncRequest(const char*, unsigned, const char*) override { return 0; }
    int GetDevStreamInfo(const char*, int) override { return 0; }
    void NetworkChanged() override {}
    void GetLocalDevices(std::string& out) override;
};
