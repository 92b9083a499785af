// The live stream of one channel of a gate-type-2 device: chooses the media
// path, asks the device to play through the gateway and, once it has
// accepted, opens the media connection of that path. Lives on the cloud
// ground; its sub-session deletes it.
#pragma once

#include "BasicStream.h"

class BasicConnection;

class LiveVideoStream : public BasicStream {
public:
    LiveVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid);
    ~LiveVideoStream() override;

    int play_video_stream(int channel, int stream_id) override;
    int stop_video_stream() override;

    static int PlayRequestSucCallback(char timed_out, void* answer, unsigned long length, void* user);

    BasicConnection* Connection() const { return _basicconnect; }

private:
    uint32_t _play_msgid = 0;
    BasicConnection* _basicconnect = nullptr;
};
