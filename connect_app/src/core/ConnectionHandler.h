// The SDK's callbacks towards its user (the cloud access facade). The SDK
// never deletes a handler. Every call arrives on the cloud ground's thread.
#pragma once

struct FramePacket;

class ConnectionHandler {
public:
    // Once per complete media frame; the frame and texts are valid only
    // during the call. The result is ignored.
    virtual int ProcessFrame(FramePacket* frame, const char* device_id, int channel) = 0;
    virtual int NetworkHasChanged() = 0;
    // Every JSON push of the SDK.
    virtual void LocalPushMessageOpt(const char* json) = 0;
    virtual int IosNetwokStatus() { return 0; }

protected:
    ~ConnectionHandler() = default;
};
